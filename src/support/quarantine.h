// Records released by their owner but held back (and then remembered by
// address), so that a later use of one is recognised without reading freed
// memory.
#pragma once
#include <cstdint>

struct Quarantine {
    static constexpr int HELD = 64;       // records kept allocated, marked
    static constexpr int RELEASED = 256;  // addresses of records released after that
    static constexpr int SLOTS = 1024;    // hash set of every address known here
    void *held[HELD];
    int held_next;
    const void *released[RELEASED];
    int released_next;
    const void *known[SLOTS];  // open addressing with linear probing; null = free
};

// Takes over a record its owner has marked as gone; the oldest held record is
// released (through the allocator seam) and its address remembered.
void quarantine_add(Quarantine *q, void *record);
// 1 when the record is held or was released from here and not handed out since.
int quarantine_knows(const Quarantine *q, const void *record);
// A new record was allocated at this address: forget it as released.
void quarantine_reuse(Quarantine *q, const void *record);
