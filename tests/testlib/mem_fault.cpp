// The injecting table of memory operations, installed at program start.
#include "testlib/mem_fault.h"

#include "testlib/fault.h"

namespace {

FaultPlan g_plan;

void *fault_alloc(std::size_t size) { return g_plan.next() ? nullptr : mem_system_ops.alloc(size); }

void *fault_realloc(void *block, std::size_t size)
{
    return g_plan.next() ? nullptr : mem_system_ops.realloc(block, size);
}

void fault_free(void *block) { mem_system_ops.free(block); }

}  // namespace

const MemOps mem_fault_ops = {
    .alloc = fault_alloc,
    .realloc = fault_realloc,
    .free = fault_free,
};

namespace {
// Before main, so that the counts cover everything a test does.
struct Installer {
    Installer() { mem_install(&mem_fault_ops); }
} g_installer;
}  // namespace

void mem_fail_after(long n) { g_plan.fail_after(n); }
void mem_fail_nth(long n) { g_plan.fail_nth(n); }
void mem_fail_off() { g_plan.off(); }
long mem_alloc_count() { return g_plan.calls; }
