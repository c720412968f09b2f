// Growable pointer table.
#include "support/ptr_table.h"

#include <cerrno>

#include "support/mem.h"

PtrTable *ptab_create(std::uint16_t n)
{
    if (n < 1)
        n = 1;
    auto *t = static_cast<PtrTable *>(mem_alloc(sizeof(PtrTable)));
    if (!t)
        return nullptr;
    t->slots = static_cast<void **>(mem_calloc(n, sizeof(void *)));
    // A record without slots is never handed out, so the other functions can use slots unchecked.
    if (!t->slots) {
        mem_free(t);
        return nullptr;
    }
    t->count = n;
    return t;
}

void ptab_destroy(PtrTable *table)
{
    if (!table)
        return;
    mem_free(table->slots);
    mem_free(table);
}

int ptab_set(PtrTable *table, std::uint16_t i, void *p)
{
    if (i < table->count) {
        table->slots[i] = p;
        return 1;
    }
    // Index 10 gives 20 slots. From 32768 on, doubling would pass what the 16-bit count can hold,
    // hence the cap. As i is at least count here, the table never shrinks.
    std::uint32_t wanted = i >= 32767 ? 65535u : 2u * i;
    if (wanted <= i)  // index 65535 cannot be held by a 16-bit count
        wanted = i + 1u > 65535u ? 65535u : i + 1u;
    if (wanted <= i) {
        errno = ENOMEM;
        return 0;
    }
    // The result stays in its own variable until it is known to be good, so a failure leaves
    // table->slots pointing at the old array.
    void **grown = static_cast<void **>(mem_realloc(table->slots, wanted * sizeof(void *)));
    if (!grown) {
        errno = ENOMEM;
        return 0;
    }
    // Memory gained from realloc is not cleared. This must run while count still holds the old
    // size, which marks where the new slots begin.
    for (std::uint32_t k = table->count; k < wanted; ++k)
        grown[k] = nullptr;
    table->slots = grown;
    table->count = static_cast<std::uint16_t>(wanted);
    table->slots[i] = p;
    return 1;
}
