// The quarantine of released records.
#include "support/quarantine.h"

#include "support/mem.h"

void quarantine_add(Quarantine *q, void *record)
{
    void *oldest = q->held[q->held_next];
    if (oldest) {
        mem_free(oldest);
        q->released[q->released_next] = oldest;
        q->released_next = (q->released_next + 1) % Quarantine::RELEASED;
    }
    q->held[q->held_next] = record;
    q->held_next = (q->held_next + 1) % Quarantine::HELD;
}

int quarantine_knows(const Quarantine *q, const void *record)
{
    for (const void *h : q->held)
        if (h == record)
            return 1;
    for (const void *r : q->released)
        if (r == record)
            return 1;
    return 0;
}

void quarantine_reuse(Quarantine *q, const void *record)
{
    for (const void *&r : q->released)
        if (r == record)
            r = nullptr;
}
