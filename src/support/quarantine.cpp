// The quarantine of released records. Every address it knows (held or
// released) is also in a small hash set, so that the check every operation
// makes on its record costs a probe or two, not a walk over all of them.
#include "support/quarantine.h"

#include "support/mem.h"

namespace {

int home_slot(const void *p)
{
    auto v = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
    return static_cast<int>((v * 0x9E3779B97F4A7C15ull) >> 54);  // top 10 bits: 0 .. 1023
}

int find_slot(const Quarantine *q, const void *p)
{
    for (int i = home_slot(p);; i = (i + 1) % Quarantine::SLOTS) {
        if (q->known[i] == p)
            return i;
        if (!q->known[i])
            return -1;
    }
}

void set_add(Quarantine *q, const void *p)
{
    if (find_slot(q, p) >= 0)
        return;
    int i = home_slot(p);
    while (q->known[i])
        i = (i + 1) % Quarantine::SLOTS;
    q->known[i] = p;
}

// Removal with backward shift, so that probe chains stay unbroken.
void set_remove(Quarantine *q, const void *p)
{
    int hole = find_slot(q, p);
    if (hole < 0)
        return;
    q->known[hole] = nullptr;
    for (int i = (hole + 1) % Quarantine::SLOTS; q->known[i]; i = (i + 1) % Quarantine::SLOTS) {
        int home = home_slot(q->known[i]);
        // The entry may move into the hole unless its home lies cyclically in (hole, i].
        bool stays = hole < i ? (home > hole && home <= i) : (home > hole || home <= i);
        if (!stays) {
            q->known[hole] = q->known[i];
            q->known[i] = nullptr;
            hole = i;
        }
    }
}

}  // namespace

void quarantine_add(Quarantine *q, void *record)
{
    void *oldest = q->held[q->held_next];
    if (oldest) {
        mem_free(oldest);
        const void *forgotten = q->released[q->released_next];
        if (forgotten)
            set_remove(q, forgotten);
        q->released[q->released_next] = oldest;
        q->released_next = (q->released_next + 1) % Quarantine::RELEASED;
    }
    q->held[q->held_next] = record;
    q->held_next = (q->held_next + 1) % Quarantine::HELD;
    set_add(q, record);
}

int quarantine_knows(const Quarantine *q, const void *record) { return find_slot(q, record) >= 0; }

void quarantine_reuse(Quarantine *q, const void *record)
{
    if (find_slot(q, record) < 0)
        return;
    set_remove(q, record);
    for (const void *&r : q->released)
        if (r == record)
            r = nullptr;
}
