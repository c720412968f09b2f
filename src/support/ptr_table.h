// PtrTable: a growable array of pointers. Images keep their fields in one (and
// use one as a growable array of small integers); the saved-rectangle stack of
// the display layer keeps its blocks in one.
#pragma once
#include <cstdint>

struct PtrTable {
    void **slots;         // count slots; a slot never set is null
    std::uint16_t count;  // number of slots
};

// New table of n (>= 1) null slots, or null when memory runs out.
PtrTable *ptab_create(std::uint16_t n);
// Releases the slot array and the record (not what the slots point to).
void ptab_destroy(PtrTable *table);
// Stores p at index i >= count, growing the table to 2 x i slots (65535 from
// i = 32767 on). 1 stored; 0 out of memory (errno = ENOMEM, table unchanged).
int ptab_set(PtrTable *table, std::uint16_t i, void *p);
