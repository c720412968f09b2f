// Line store: puts into new, last and inner lines, seeking, growth, adoption,
// and drawing through the screen primitives onto a recording driver.
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/line_store.h"
#include "test_support.h"
#include "testlib/mem_fault.h"

namespace {

// The range stops at text_end, where the terminating NUL stands, so the string holds the newline
// of each line and not the NUL. A store with no lines gives an empty string.
std::string text_of(const LineStore *s) { return std::string(s->text, s->text_end); }

std::vector<int> attrs_of(const LineStore *s)
{
    return std::vector<int>(s->attrs, s->attrs_end + 1);  // including the 0 under the NUL
}

// Shortens the calls by taking the length from strlen and narrowing the int arguments to the
// widths the store uses. Rows and columns become signed 16-bit values, so -1 reaches the store as
// -1 and 32767 is the highest value that can be passed unchanged.
int put(LineStore *s, int row, int col, const char *text, int attr, int gap = 0x07)
{
    return img_lines_put(s, static_cast<std::int16_t>(row), static_cast<std::int16_t>(col), text,
                         static_cast<std::int16_t>(std::strlen(text)), static_cast<std::uint8_t>(attr),
                         static_cast<std::uint8_t>(gap));
}

class LineStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A put is refused while errno holds ENOMEM, so a value left by an earlier test would make
        // the first put here fail.
        errno = 0;
        store = img_lines_create(512);
        ASSERT_NE(store, nullptr);
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test early, possibly with failure injection still armed.
        // Switching it off first keeps the injected failure out of the tests that follow.
        mem_fail_off();
        // TearDown also runs when the ASSERT in SetUp failed, and then there is no store to
        // destroy.
        if (store)
            img_lines_destroy(store);
    }
    LineStore *store = nullptr;
};

TEST_F(LineStoreTest, NewStoreIsEmpty)
{
    EXPECT_EQ(store->capacity, 512);
    EXPECT_EQ(store->line_count, 0);
    EXPECT_EQ(store->text_end, store->text);
    EXPECT_EQ(store->text[0], '\0');
    EXPECT_EQ(store->attrs[0], 0);
    EXPECT_EQ(img_lines_is_valid(store), 1);
    EXPECT_EQ(img_lines_is_valid(nullptr), 0);
}

// One store goes through the whole sequence, so each expectation builds on the puts before it and
// a step cannot be moved or dropped alone. The attribute array has one entry for each text byte,
// newlines included. The entry under a newline is the tail attribute of its line.
TEST_F(LineStoreTest, PutsIntoNewLastAndInnerLines)
{
    // Two characters give three attribute entries, because the newline of a new last line takes
    // the attribute of the put. The closing 0 lies under the NUL.
    ASSERT_EQ(put(store, 0, 0, "AB", 0x1F), 1);
    EXPECT_EQ(text_of(store), "AB\n");
    EXPECT_EQ(attrs_of(store), (std::vector<int>{0x1F, 0x1F, 0x1F, 0}));
    EXPECT_EQ(store->line_count, 1);

    // A new line two rows further: the old last line and the empty one take the gap.
    ASSERT_EQ(put(store, 2, 3, "C", 0x17, 0x70), 1);
    EXPECT_EQ(text_of(store), "AB\n\n   C\n");
    EXPECT_EQ(attrs_of(store), (std::vector<int>{0x1F, 0x1F, 0x70, 0x70, 0x70, 0x70, 0x70, 0x17, 0x17, 0}));
    EXPECT_EQ(store->line_count, 3);

    // Over the start of line 0, running past its end: the rest moves right.
    ASSERT_EQ(put(store, 0, 1, "XY", 0x4E), 1);
    EXPECT_EQ(text_of(store), "AXY\n\n   C\n");
    EXPECT_EQ(attrs_of(store), (std::vector<int>{0x1F, 0x4E, 0x4E, 0x70, 0x70, 0x70, 0x70, 0x70, 0x17, 0x17, 0}));

    // Past the end of an inner line: blanks in the gap attribute, tail unchanged.
    ASSERT_EQ(put(store, 0, 5, "Z", 0x2A, 0x30), 1);
    EXPECT_EQ(text_of(store), "AXY  Z\n\n   C\n");
    EXPECT_EQ(store->attrs[3], 0x30);
    EXPECT_EQ(store->attrs[5], 0x2A);
    EXPECT_EQ(store->attrs[6], 0x70);

    // Inside a line without reaching its end: overwrite only.
    ASSERT_EQ(put(store, 2, 0, "ab", 0x11), 1);
    EXPECT_EQ(text_of(store), "AXY  Z\n\nab C\n");

    // Past the end of the last line: its tail becomes the new attribute.
    ASSERT_EQ(put(store, 2, 6, "D", 0x5C, 0x60), 1);
    EXPECT_EQ(text_of(store), "AXY  Z\n\nab C  D\n");
    EXPECT_EQ(store->attrs_end[-1], 0x5C);
    EXPECT_EQ(store->attrs_end[-2], 0x5C);
    EXPECT_EQ(store->attrs_end[-3], 0x60);

    // Into the empty inner line.
    ASSERT_EQ(put(store, 1, 2, "e", 0x22, 0x33), 1);
    EXPECT_EQ(text_of(store), "AXY  Z\n  e\nab C  D\n");
    EXPECT_EQ(store->line_count, 3);
    EXPECT_EQ(*store->text_end, '\0');
}

TEST_F(LineStoreTest, SeekFromEveryLineToEveryLine)
{
    std::vector<std::size_t> starts;
    // Line lengths run 0, 1, 2, 3 and start again. Rows 0, 4 and 8 get no put of their own and
    // come into being as empty lines when the next row is written, so the seeks also have to cross
    // lines that are a bare newline.
    for (int r = 0; r < 12; ++r) {
        std::string line(static_cast<std::size_t>(r % 4), static_cast<char>('a' + r));
        if (!line.empty()) {
            ASSERT_EQ(put(store, r, 0, line.c_str(), 0x10 + r), 1);
        }
    }
    ASSERT_EQ(put(store, 12, 0, "end", 0x07), 1);
    // Finds the line starts independently of the store's own cursor. Each step goes one past a
    // newline, and since the last line ends in one too, the pointer stops exactly at text_end.
    for (const char *p = store->text; p < store->text_end; p = std::strchr(p, '\n') + 1)
        starts.push_back(static_cast<std::size_t>(p - store->text));
    ASSERT_EQ(starts.size(), 13u);
    for (int from = 0; from < 13; ++from) {
        for (int to = 0; to < 13; ++to) {
            // The first seek fixes where the second one starts from. The 169 pairs cover moves
            // forward, backward and to the line the cursor is already on.
            ASSERT_EQ(img_lines_seek(store, static_cast<std::int16_t>(from)), 1);
            ASSERT_EQ(img_lines_seek(store, static_cast<std::int16_t>(to)), 1);
            EXPECT_EQ(store->cur_line, to);
            EXPECT_EQ(static_cast<std::size_t>(store->cur_text - store->text), starts[static_cast<std::size_t>(to)])
                << "from " << from << " to " << to;
            // Text and attributes are walked side by side, so both cursors must have the same
            // offset from their buffers.
            EXPECT_EQ(store->cur_attrs - store->attrs, store->cur_text - store->text);
            EXPECT_EQ(img_lines_length(store), to == 12 ? 3 : to % 4);
        }
    }
    EXPECT_EQ(img_lines_seek(store, 13), 0);
    EXPECT_EQ(store->cur_line, 12);  // unchanged by a seek past the end
}

TEST_F(LineStoreTest, GrowsInStepsOrToTheNeed)
{
    std::string run(599, 'x');
    ASSERT_EQ(put(store, 0, 0, run.c_str(), 0x07), 1);  // needs 600 bytes
    // 512 bytes are too few for 600, and one step of 1024 is enough: 512 + 1024 = 1536.
    EXPECT_EQ(store->capacity, 1536);

    LineStore *other = img_lines_create(512);
    ASSERT_NE(other, nullptr);
    std::string big(1999, 'y');
    ASSERT_EQ(put(other, 0, 0, big.c_str(), 0x07), 1);  // needs 2000, more than 512 + 1024
    // One step would reach only 1536, so the capacity is set from the need instead, plus one byte:
    // 2000 + 1 = 2001.
    EXPECT_EQ(other->capacity, 2001);
    EXPECT_EQ(text_of(other), big + "\n");
    img_lines_destroy(other);
}

TEST_F(LineStoreTest, FailedGrowthLeavesTheStoreUsable)
{
    ASSERT_EQ(put(store, 0, 0, "keep", 0x1F), 1);
    std::string run(700, 'x');
    for (int nth = 1; nth <= 2; ++nth) {  // the text buffer or the attribute buffer fails
        // With errno cleared, the refusal below comes from the allocation failing in this pass and
        // not from an ENOMEM set in the pass before.
        errno = 0;
        mem_fail_nth(nth);
        EXPECT_EQ(put(store, 1, 0, run.c_str(), 0x07), 0) << "allocation " << nth;
        mem_fail_off();
        EXPECT_EQ(text_of(store), "keep\n");
        // The capacity must stay at 512 even when the first buffer was enlarged and the second was
        // not, because it speaks for both buffers.
        EXPECT_EQ(store->capacity, 512);
        EXPECT_EQ(store->line_count, 1);
    }
    ASSERT_EQ(put(store, 1, 0, run.c_str(), 0x07), 1);
    EXPECT_EQ(text_of(store), "keep\n" + run + "\n");
}

TEST_F(LineStoreTest, NoPutWhileErrnoHoldsEnomem)
{
    errno = ENOMEM;
    EXPECT_EQ(put(store, 0, 0, "AB", 0x07), 0);
    EXPECT_EQ(store->line_count, 0);
    errno = 0;
    EXPECT_EQ(put(store, 0, 0, "AB", 0x07), 1);
}

TEST_F(LineStoreTest, AdoptedBlocksReplaceTheBuffers)
{
    ASSERT_EQ(put(store, 0, 0, "old", 0x07), 1);
    const char block[] = "ab\ncde\n";
    // sizeof counts the NUL, so both blocks are 8 bytes for 7 bytes of text. They come from
    // mem_alloc because the store takes them over and later reallocates them itself.
    auto *text = static_cast<char *>(mem_alloc(sizeof block));
    auto *attrs = static_cast<std::uint8_t *>(mem_alloc(sizeof block));
    std::memcpy(text, block, sizeof block);
    std::memset(attrs, 0x3E, sizeof block);
    char *old_text = nullptr;
    std::uint8_t *old_attrs = nullptr;
    char *before = store->text;
    // 7 is the text length without the NUL and 2 the number of newlines. The length also becomes
    // the capacity. The previous buffers come back through the two out-pointers, as the same
    // blocks and not as copies, and the caller then has to free them.
    img_lines_adopt(store, text, attrs, &old_text, &old_attrs, 7, 2);
    EXPECT_EQ(old_text, before);
    EXPECT_STREQ(old_text, "old\n");
    mem_free(old_text);
    mem_free(old_attrs);
    EXPECT_EQ(store->capacity, 7);
    EXPECT_EQ(store->line_count, 2);
    EXPECT_EQ(store->cur_line, 0);
    EXPECT_EQ(text_of(store), "ab\ncde\n");

    // Even an overwrite inside a line makes room first, since the block is full.
    ASSERT_EQ(put(store, 0, 0, "A", 0x07), 1);
    EXPECT_GT(store->capacity, 7);
    ASSERT_EQ(put(store, 1, 3, "X", 0x07), 1);
    EXPECT_EQ(text_of(store), "Ab\ncdeX\n");
}

TEST_F(LineStoreTest, AdoptedBlockGrowsOnceToALargePut)
{
    const char block[] = "ab\ncde\n";
    auto *text = static_cast<char *>(mem_alloc(sizeof block));
    auto *attrs = static_cast<std::uint8_t *>(mem_alloc(sizeof block));
    std::memcpy(text, block, sizeof block);
    std::memset(attrs, 0x3E, sizeof block);
    img_lines_adopt(store, text, attrs, nullptr, nullptr, 7, 2);
    std::string run(2000, 'w');
    long before = mem_alloc_count();
    ASSERT_EQ(put(store, 2, 0, run.c_str(), 0x07), 1);  // needs 7 + 2000 + 1 bytes
    // The need is 2008 bytes, while one step from 7 would reach only 1031. Growing step by step
    // would reallocate each buffer more than once and show up here as a count above 2.
    EXPECT_EQ(mem_alloc_count() - before, 2);           // one reallocation of each buffer
    EXPECT_EQ(store->capacity, 2009);
    EXPECT_EQ(text_of(store), "ab\ncde\n" + run + "\n");
}

TEST(LineStoreCreate, OutOfMemoryGivesNull)
{
    // Creation takes at least three allocations, and a failure of the first, second or third must
    // each give null. The test stays outside the fixture, which would create a store of its own
    // first.
    for (int nth = 1; nth <= 3; ++nth) {
        mem_fail_nth(nth);
        LineStore *s = img_lines_create(64);
        mem_fail_off();
        EXPECT_EQ(s, nullptr) << "allocation " << nth;
    }
}

class LineStoreDrawTest : public LineStoreTest {
protected:
    void SetUp() override
    {
        // The base class creates the store that the two puts below write to. They leave three
        // lines: "AB" with tail 0x70, an empty line with tail 0x70, and three blanks and C with
        // tail 0x17.
        LineStoreTest::SetUp();
        rec_install();
        ASSERT_EQ(put(store, 0, 0, "AB", 0x1F), 1);
        ASSERT_EQ(put(store, 2, 3, "C", 0x17, 0x70), 1);
    }
};

TEST_F(LineStoreDrawTest, LinesThenTailAttributes)
{
    img_lines_draw(store, 0, 4, 2, 10, 6, 0);
    EXPECT_EQ(rec_row(1).substr(8, 10), "..........");
    EXPECT_EQ(rec_row(2).substr(9, 8), ".AB    .");
    EXPECT_EQ(rec_row(3).substr(9, 8), ".      .");
    EXPECT_EQ(rec_row(4).substr(9, 8), ".   C  .");
    EXPECT_EQ(rec_row(5).substr(9, 8), ".      .");
    EXPECT_EQ(rec_row(6).substr(9, 8), ".      .");
    EXPECT_EQ(rec_row(7).substr(9, 8), "........");
    const int expected[5][6] = {
        {0x1F, 0x1F, 0x70, 0x70, 0x70, 0x70},  // line 0, its tail became the gap
        {0x70, 0x70, 0x70, 0x70, 0x70, 0x70},  // the empty line
        {0x70, 0x70, 0x70, 0x17, 0x17, 0x17},  // blanks in the gap, C, its tail
        {0x17, 0x17, 0x17, 0x17, 0x17, 0x17},  // past the end: the last line's tail
        {0x17, 0x17, 0x17, 0x17, 0x17, 0x17},
    };
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(rec_attr(2 + r, 10 + c), expected[r][c]) << "row " << r << " column " << c;
}

TEST_F(LineStoreDrawTest, SkipLeavesOutColumnsButNeverPassesTheNewline)
{
    img_lines_draw(store, 0, 2, 0, 0, 4, 3);
    EXPECT_EQ(rec_row(0).substr(0, 5), "    .");
    EXPECT_EQ(rec_attr(0, 0), 0x70);  // the skip passed the line: its tail shows
    EXPECT_EQ(rec_row(2).substr(0, 5), "C   .");
    EXPECT_EQ(rec_attr(2, 0), 0x17);
}

TEST_F(LineStoreDrawTest, MoreRowsThanLines)
{
    img_lines_draw(store, 0, 9, 0, 0, 3, 0);
    for (int r = 3; r <= 9; ++r) {
        EXPECT_EQ(rec_row(r).substr(0, 4), "   .") << "row " << r;
        EXPECT_EQ(rec_attr(r, 0), 0x17);
    }
    EXPECT_EQ(rec_row(10).substr(0, 4), "....");
}

TEST_F(LineStoreDrawTest, FirstLinePastTheEnd)
{
    img_lines_draw(store, 5, 6, 0, 0, 3, 0);
    EXPECT_EQ(rec_row(0).substr(0, 4), "   .");
    // With no line to show, the rows take the tail of the last line. Drawing creates no lines, so
    // the count stays at 3.
    EXPECT_EQ(rec_attr(0, 0), 0x17);
    EXPECT_EQ(store->line_count, 3);
}

TEST_F(LineStoreDrawTest, EmptyStoreDrawsPlainBlanks)
{
    LineStore *empty = img_lines_create(16);
    ASSERT_NE(empty, nullptr);
    img_lines_draw(empty, 0, 1, 20, 0, 2, 0);
    EXPECT_EQ(rec_row(20).substr(0, 3), "  .");
    // There is no last line to take a tail from, and the single attribute entry is the 0 under the
    // NUL. The blanks come out in 0x07 instead.
    EXPECT_EQ(rec_attr(21, 1), 0x07);
    img_lines_destroy(empty);
}

TEST_F(LineStoreDrawTest, ClippedAtTheScreenEdge)
{
    // Six columns from column 78 would end at column 83. Only columns 78 and 79 exist, and they
    // take A and B.
    img_lines_draw(store, 0, 0, 24, 78, 6, 0);
    EXPECT_EQ(rec_row(24).substr(76, 4), "..AB");
}

using LineStoreDeathTest = LineStoreTest;

TEST_F(LineStoreDeathTest, FatalCodes)
{
    // Static storage starts out as zeros, so the negative line count is the one field set by hand
    // to make the store invalid.
    static LineStore broken;
    broken.line_count = -1;
    // 32767 is the longest text a signed 16-bit length can express. Put at column 32767 it needs
    // 32767 blanks, 32767 characters and a newline, 65535 bytes, and the extra byte of capacity
    // takes it past 16 bits.
    std::string huge(32767, 'h');
    struct Case {
        const char *what;
        // The calls are wrapped so that they run inside EXPECT_FATAL and not while the table is
        // being built.
        std::function<void()> run;
        int code;
    } cases[] = {
        {"put at row -1", [&] { put(store, -1, 0, "x", 7); }, 175},
        {"put at column -1", [&] { put(store, 0, -1, "x", 7); }, 175},
        {"put on an invalid store", [&] { put(&broken, 0, 0, "x", 7); }, 176},
        {"destroy an invalid store", [&] { img_lines_destroy(&broken); }, 170},
        {"draw an invalid store", [&] { img_lines_draw(nullptr, 0, 0, 0, 0, 1, 0); }, 172},
        {"adopt into an invalid store", [&] { img_lines_adopt(&broken, nullptr, nullptr, nullptr, nullptr, 0, 0); },
         178},
        {"a result past 65535 bytes", [&] { put(store, 0, 32767, huge.c_str(), 7); }, 177},
        {"a row the line count cannot reach", [&] { put(store, 32767, 0, "x", 7); }, 177},
    };
    rec_install();
    for (const Case &c : cases)
        EXPECT_FATAL(c.run(), c.code, 0) << c.what;
}

TEST(LineStoreFull, GrowingAFullStoreIsFatal)
{
    rec_install();
    LineStore *s = img_lines_create(65535);
    ASSERT_NE(s, nullptr);
    EXPECT_FATAL(img_lines_grow(s, 65535), 177, 0);
    img_lines_destroy(s);
}

}  // namespace
