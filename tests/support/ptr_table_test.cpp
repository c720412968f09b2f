// Growth rules of the pointer table.
#include <cerrno>

#include <gtest/gtest.h>

#include "support/ptr_table.h"
#include "testlib/mem_fault.h"

namespace {

// The addresses of these ints serve as recognisable slot values, and nothing reads the ints
// themselves. The tests fill a table, force it to grow or make an allocation fail, then look at
// count and slots directly.
int g_marks[40];
void *mark(int i) { return &g_marks[i]; }

TEST(PtrTable, CreateGivesNullSlots)
{
    PtrTable *t = ptab_create(4);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->count, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(t->slots[i], nullptr);
    ptab_destroy(t);
}

TEST(PtrTable, GrowsToTwiceTheOverflowingIndex)
{
    // Index 9 grows the table to 18 slots. The count stops at 65535, and index 32767 already gets
    // that rather than 65534.
    struct Case {
        int start;
        int index;
        int grown;
    } cases[] = {{4, 4, 8}, {4, 9, 18}, {10, 15, 30}, {1, 1, 2}, {10, 32767, 65535}, {10, 40000, 65535}};
    for (const Case &c : cases) {
        PtrTable *t = ptab_create(static_cast<std::uint16_t>(c.start));
        ASSERT_NE(t, nullptr);
        for (int i = 0; i < c.start; ++i)
            t->slots[i] = mark(i);
        // Mark 39 is in none of the old slots, which hold at most marks 0 to 9.
        ASSERT_EQ(ptab_set(t, static_cast<std::uint16_t>(c.index), mark(39)), 1);
        EXPECT_EQ(t->count, c.grown) << c.start << " slots, index " << c.index;
        for (int i = 0; i < c.start; ++i)
            EXPECT_EQ(t->slots[i], mark(i));
        for (int i = c.start; i < c.grown; ++i)
            if (i != c.index) {
                ASSERT_EQ(t->slots[i], nullptr) << "slot " << i;
            }
        EXPECT_EQ(t->slots[c.index], mark(39));
        ptab_destroy(t);
    }
}

TEST(PtrTable, FailedGrowthLeavesTheTableAsItWas)
{
    PtrTable *t = ptab_create(4);
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < 4; ++i)
        t->slots[i] = mark(i);
    errno = 0;
    // Set after ptab_create, so the first request to fail is the growth itself.
    mem_fail_nth(1);
    EXPECT_EQ(ptab_set(t, 6, mark(6)), 0);
    mem_fail_off();
    // An injected failure leaves errno alone, so ENOMEM has to come from ptab_set.
    EXPECT_EQ(errno, ENOMEM);
    EXPECT_EQ(t->count, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(t->slots[i], mark(i));
    ptab_destroy(t);
}

TEST(PtrTable, CreateOutOfMemory)
{
    // Creation makes at least two requests; failing either must give null.
    for (int nth = 1; nth <= 2; ++nth) {
        mem_fail_nth(nth);
        PtrTable *t = ptab_create(4);
        mem_fail_off();
        EXPECT_EQ(t, nullptr) << "allocation " << nth;
    }
}

}  // namespace
