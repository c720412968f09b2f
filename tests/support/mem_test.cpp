// The allocator seam over its table of operations.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "testlib/mem_fault.h"

namespace {

// A logging table notes each size asked for and counts frees while the C library does the real
// work. The MemTable fixture installs it around each of its tests and puts the former table back,
// so the tests can tell what the mem_ functions pass down. The MemFault test uses no fixture: it
// works on the fault table already in force and makes chosen requests fail.
std::vector<std::size_t> g_asked;  // size of every alloc and realloc request
int g_frees = 0;

void *log_alloc(std::size_t size)
{
    g_asked.push_back(size);
    void *block = std::malloc(size);
    std::memset(block, 0xA5, size);  // so that zeroing shows
    return block;
}
void *log_realloc(void *block, std::size_t size)
{
    g_asked.push_back(size);
    return std::realloc(block, size);
}
void log_free(void *block)
{
    ++g_frees;
    std::free(block);
}
const MemOps LOGGING = {.alloc = log_alloc, .realloc = log_realloc, .free = log_free};

class MemTable : public ::testing::Test {
protected:
    // The log is global and outlives a test, so it is emptied before the table goes in.
    void SetUp() override
    {
        g_asked.clear();
        g_frees = 0;
        previous = mem_install(&LOGGING);
    }
    void TearDown() override { mem_install(previous); }
    const MemOps *previous = nullptr;
};

}  // namespace

TEST_F(MemTable, EveryCallGoesThroughTheInstalledTable)
{
    EXPECT_EQ(previous, &mem_fault_ops) << "the test library's table is in force from the start";
    // Sizes of 0 must arrive as 1, here and in the realloc below.
    void *a = mem_alloc(0);
    // The table has no calloc, so this arrives as an alloc of 15 bytes filled with 0xA5; the zeros
    // have to come from mem_calloc itself.
    auto *c = static_cast<unsigned char *>(mem_calloc(3, 5));
    a = mem_realloc(a, 0);
    ASSERT_NE(c, nullptr);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(c[i], 0) << i;
    mem_free(a);
    mem_free(c);
    EXPECT_EQ(g_asked, (std::vector<std::size_t>{1, 15, 1})) << "no size of 0 reaches the table";
    EXPECT_EQ(g_frees, 2);
}

TEST_F(MemTable, CallocTooLargeFailsBeforeTheTable)
{
    errno = 0;
    // The product does not fit in size_t; multiplied unchecked, it would wrap to a smaller size.
    EXPECT_EQ(mem_calloc(SIZE_MAX / 2, 3), nullptr);
    EXPECT_EQ(errno, ENOMEM);
    EXPECT_TRUE(g_asked.empty());
}

TEST_F(MemTable, InstallReturnsTheTableItReplacesAndNullMeansTheSystemOne)
{
    EXPECT_EQ(mem_install(nullptr), &LOGGING);
    EXPECT_EQ(mem_install(&LOGGING), &mem_system_ops);
    mem_free(mem_alloc(8));
    EXPECT_EQ(g_asked.size(), 1u);
}

TEST(MemFault, CountsRequestsAndFailsTheChosenOnes)
{
    // The count runs on from earlier requests, so only the difference means anything.
    long before = mem_alloc_count();
    void *a = mem_alloc(4);
    void *b = mem_calloc(2, 2);
    a = mem_realloc(a, 8);
    mem_free(b);
    EXPECT_EQ(mem_alloc_count() - before, 3) << "free is not a request";

    // Counting starts afresh here: the first request passes, the realloc is the second and fails,
    // the third passes. The failed realloc leaves block a valid, so it is still freed below.
    mem_fail_nth(2);
    void *first = mem_alloc(1);
    errno = 0;
    EXPECT_EQ(mem_realloc(a, 16), nullptr);
    EXPECT_EQ(errno, 0) << "an injected failure leaves errno alone";
    void *third = mem_alloc(1);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(third, nullptr);

    // Unlike the single failure above, every request after the first now fails until
    // mem_fail_off().
    mem_fail_after(1);
    void *ok = mem_alloc(1);
    EXPECT_NE(ok, nullptr);
    EXPECT_EQ(mem_alloc(1), nullptr);
    EXPECT_EQ(mem_calloc(1, 1), nullptr);
    mem_fail_off();
    void *again = mem_alloc(1);
    EXPECT_NE(again, nullptr);
    for (void *p : {a, first, third, ok, again})
        mem_free(p);
}
