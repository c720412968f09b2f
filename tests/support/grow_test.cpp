// The growable array: growth keeps what it holds, a failed growth changes
// nothing, and a size too large to allocate is refused.
#include "support/grow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "testlib/mem_fault.h"

namespace {

// Exercises the growable array with a small record whose contents follow from its index, so that
// any element can be checked after the storage has moved. The tests fill arrays by push and
// append, reserve room ahead, make the allocator fail on demand and ask for impossible sizes.
// After each step they compare contents, size and capacity, and the allocation count where none
// may happen. Arrays that hold storage are released by hand at the end.
struct Record {
    std::uint32_t key;
    std::uint16_t tag;
};

// Key and tag differ for the same index, so mixed-up fields show: record 3 has key 22 and tag 3.
Record record(std::size_t i) { return Record{static_cast<std::uint32_t>(i * 7 + 1), static_cast<std::uint16_t>(i)}; }

// A failed ASSERT here leaves this helper only; the calling test goes on.
void expect_records(const Grow<Record> &g, std::size_t count)
{
    ASSERT_EQ(g.size, count);
    ASSERT_GE(g.cap, count);
    for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(g[i].key, record(i).key) << "record " << i;
        ASSERT_EQ(g[i].tag, record(i).tag) << "record " << i;
    }
}

TEST(Grow, PushAndAppendGrowAndKeepTheContents)
{
    // Sizes on both sides of the first allocation and of later doublings;
    // append goes in runs of `run`, longer than the room left at times.
    const struct {
        std::size_t count;
        std::size_t run;  // 0: one push at a time
    } cases[] = {{1, 0}, {16, 0}, {17, 0}, {1000, 0}, {5, 5}, {17, 17}, {100, 3}, {1000, 40}, {300, 100}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " records, runs of " << c.run);
        std::vector<Record> source;
        for (std::size_t i = 0; i < c.count; ++i)
            source.push_back(record(i));
        Grow<Record> g;
        for (std::size_t at = 0; at < c.count;) {
            if (c.run == 0) {
                ASSERT_TRUE(g.push(source[at]));
                ++at;
            } else {
                // The last run may be short: 100 records in runs of 3 end with a single one.
                std::size_t n = std::min(c.run, c.count - at);
                ASSERT_TRUE(g.append(source.data() + at, n));
                at += n;
            }
        }
        expect_records(g, c.count);
        g.release();
        EXPECT_EQ(g.data, nullptr);
        EXPECT_EQ(g.size, 0u);
        EXPECT_EQ(g.cap, 0u);
    }
}

TEST(Grow, ReserveMakesRoomSoThatFillingItAllocatesNothing)
{
    Grow<Record> g;
    for (std::size_t i = 0; i < 3; ++i)
        ASSERT_TRUE(g.push(record(i)));
    ASSERT_TRUE(g.reserve(500));
    EXPECT_GE(g.cap, 500u);
    expect_records(g, 3);

    // Counted after the reserve, so the pushes up to 500 and the empty append must all fit in the
    // room already made.
    long before = mem_alloc_count();
    EXPECT_TRUE(g.reserve(10));  // less than there is room for
    EXPECT_TRUE(g.reserve(0));
    for (std::size_t i = 3; i < 500; ++i)
        ASSERT_TRUE(g.push(record(i)));
    EXPECT_TRUE(g.append(nullptr, 0));
    EXPECT_EQ(mem_alloc_count(), before);
    expect_records(g, 500);
    g.release();

    Grow<Record> empty;
    EXPECT_TRUE(empty.reserve(0));
    EXPECT_TRUE(empty.append(nullptr, 0));
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(mem_alloc_count(), before);
}

TEST(Grow, AFailedGrowthLeavesTheArrayAsItWas)
{
    const Record more[3] = {record(100), record(101), record(102)};
    const struct {
        const char *what;
        bool (*grow)(Grow<Record> &, const Record *);
    } ops[] = {
        {"push", [](Grow<Record> &g, const Record *r) { return g.push(*r); }},
        {"append", [](Grow<Record> &g, const Record *r) { return g.append(r, 3); }},
        {"reserve", [](Grow<Record> &g, const Record *) { return g.reserve(g.cap + 1); }},
    };
    for (const auto &op : ops) {
        // Sizes at which the array is exactly full, so that one more record has to allocate; 0
        // covers the very first allocation.
        for (std::size_t filled : {std::size_t{0}, std::size_t{16}, std::size_t{64}}) {
            SCOPED_TRACE(testing::Message() << op.what << " on " << filled << " records, all the room there is");
            Grow<Record> g;
            for (std::size_t i = 0; i < filled; ++i)
                ASSERT_TRUE(g.push(record(i)));
            ASSERT_EQ(g.cap, filled);
            const Record *data = g.data;

            // Makes the next allocation fail. It is switched off again before the checks, as the
            // retry below needs a working allocator.
            mem_fail_nth(1);
            EXPECT_FALSE(op.grow(g, more));
            mem_fail_off();
            // The old block must still be in place, with its records readable, not freed or
            // replaced.
            EXPECT_EQ(g.data, data);
            EXPECT_EQ(g.cap, filled);
            expect_records(g, filled);

            EXPECT_TRUE(op.grow(g, more));  // and it grows once memory is there
            EXPECT_GT(g.cap, filled);
            g.release();
        }
    }
}

TEST(Grow, ASizeBeyondWhatCanBeAllocatedIsRefused)
{
    Grow<Record> g;
    ASSERT_TRUE(g.push(record(0)));
    // The largest count whose size in bytes still fits in size_t. With 8-byte records, one more
    // multiplies out to exactly 0 after wrapping, which an allocator could grant.
    constexpr std::size_t most = std::numeric_limits<std::size_t>::max() / sizeof(Record);
    long before = mem_alloc_count();
    for (std::size_t want : {most + 1, most * 2, std::numeric_limits<std::size_t>::max()}) {
        EXPECT_FALSE(g.reserve(want)) << want;
        expect_records(g, 1);
        // 16 is the room made by the first push; a refused reserve must not raise it.
        EXPECT_EQ(g.cap, 16u);
    }
    EXPECT_EQ(mem_alloc_count(), before) << "the wrapped byte count never reaches the allocator";
    g.release();
}

}  // namespace
