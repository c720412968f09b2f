// Allocation faults for tests. The test library installs a table of memory
// operations when the program starts that counts every allocation request
// (alloc, calloc, realloc; not free) and fails the ones these controls choose
// by returning nullptr, errno untouched; the others go to malloc and realloc.
#pragma once
#include "support/mem.h"

// The next n allocations succeed and every one after them fails (n < 0
// turns failures off); mem_fail_after(0) fails every allocation.
void mem_fail_after(long n);
// Only the nth allocation from now fails (1 = the next one).
void mem_fail_nth(long n);
void mem_fail_off();
// Number of allocation requests made so far.
long mem_alloc_count();

// The injecting table itself, for a test that installs a table of its own and
// wants to put this one back.
extern const MemOps mem_fault_ops;
