// The allocator seam and its fault injection.
#include "support/mem.h"

#include <cstdlib>

namespace {
long g_count = 0;
long g_fail_from = -1;  // requests with number >= this fail; -1: none
long g_fail_only = -1;  // the request with exactly this number fails; -1: none

bool should_fail()
{
    long n = ++g_count;
    if (g_fail_only >= 0 && n == g_fail_only)
        return true;
    return g_fail_from >= 0 && n >= g_fail_from;
}
}  // namespace

void *mem_alloc(std::size_t size)
{
    if (should_fail())
        return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

void *mem_calloc(std::size_t count, std::size_t size)
{
    if (should_fail())
        return nullptr;
    return std::calloc(count == 0 ? 1 : count, size == 0 ? 1 : size);
}

void *mem_realloc(void *block, std::size_t size)
{
    if (should_fail())
        return nullptr;
    return std::realloc(block, size == 0 ? 1 : size);
}

void mem_free(void *block) { std::free(block); }

void mem_fail_after(long n)
{
    g_fail_only = -1;
    g_fail_from = n < 0 ? -1 : g_count + n + 1;
}

void mem_fail_nth(long n)
{
    g_fail_from = -1;
    g_fail_only = n <= 0 ? -1 : g_count + n;
}

void mem_fail_off()
{
    g_fail_from = -1;
    g_fail_only = -1;
}

long mem_alloc_count() { return g_count; }
