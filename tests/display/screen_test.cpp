// Screen cell primitives: runs, padding, clipping, translation, readers, and
// the scratch buffer running out of memory.
#include <cerrno>
#include <string>

#include "display/pc_driver.h"
#include "display_fixture.h"

namespace {

// A started VGA screen covered with '.' on 07h, and the counting driver installed.
void dotted_screen()
{
    display_reset();
    install_counting_driver();
    Cell dots[80];
    for (Cell &c : dots)
        c = cell_make('.', 0x07);
    // The dots go through the PC driver's own entry inside the counting driver, so they are not
    // counted and a test starts with an empty list of writes.
    for (std::int16_t r = 0; r < 25; ++r)
        counting.pc.drv_write_cells(r, 0, dots, 80);
}

std::string attrs_of(int row, int col, int n)
{
    return headless_attrs(row).substr(static_cast<std::size_t>(col), static_cast<std::size_t>(n));
}

}  // namespace

// The width is first cut to the cells left in the row: at column 70, a width of 20 becomes 10
// cells, three of text and seven of padding. The returned pointer is the first character not
// written, so "ABC" at column 78 returns text + 2. A trailing '.' in an expected row shows that
// the cell after the run was left alone.
TEST(ScreenWriteText, RunsArePaddedClippedAndWrittenOnce)
{
    struct Case {
        const char *what;
        std::int16_t row, col;
        std::string text;  // may hold a 0 byte
        std::int16_t width;
        char stop;
        int stopped_at;         // offset of the returned pointer
        std::string row_after;  // the row from col on, as many cells as shown
        int written;            // cells in the one drv_write_cells call; 0: no call
    };
    const Case cases[] = {
        {"pads to the width", 2, 70, "ABC", 20, 0, 3, "ABC       ", 10},
        {"cuts the text at the width", 0, 0, "ABCDEF", 3, 0, 3, "ABC.", 3},
        {"stops at a newline", 4, 1, "AB\nCD", 5, '\n', 2, "AB   .", 5},
        {"a 0 byte ends the text only as the stop", 5, 0, std::string("A\0B", 3), 3, '\n', 3, std::string("A\0B.", 4),
         3},
        {"run ending on the last column", 6, 77, "XYZ", 3, 0, 3, "XYZ", 3},
        {"run one past the last column", 8, 78, "ABC", 3, 0, 2, "AB", 2},
        {"col = columns", 1, 80, "ABC", 5, 0, 0, "", 0},
        {"row = rows", 25, 0, "ABC", 5, 0, 0, "", 0},
        {"width 0", 3, 0, "ABC", 0, 0, 0, "...", 0},
        {"negative width", 3, 0, "ABC", -4, 0, 0, "...", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dotted_screen();
        const char *text = c.text.c_str();
        EXPECT_EQ(scr_write_text(c.row, c.col, text, 0x1F, c.width, c.stop), text + c.stopped_at);
        // Row 25 does not exist, so there is no screen row to compare; that case is judged by the
        // return value and the missing write.
        if (c.row < 25) {
            EXPECT_EQ(headless_row(c.row).substr(static_cast<std::size_t>(c.col), c.row_after.size()), c.row_after);
            EXPECT_EQ(headless_row(c.row + 1), std::string(80, '.')) << "a run never wraps";
        }
        if (c.written) {
            // Stops the test here if there was no write, because the next line reads the first
            // entry.
            ASSERT_EQ(counting.writes.size(), 1u);
            EXPECT_EQ(counting.writes[0], c.written);
            EXPECT_EQ(attrs_of(c.row, c.col, c.written), std::string(static_cast<std::size_t>(c.written), '\x1F'));
        } else {
            EXPECT_TRUE(counting.writes.empty());
        }
    }
}

TEST(ScreenWriteText, PerCharacterAttributes)
{
    dotted_screen();
    // One attribute more than the text has characters: the one after the last character, 2Fh,
    // colours all the padding.
    const std::uint8_t attrs[] = {0x1E, 0x1F, 0x2F};
    const char *text = "AB";
    EXPECT_EQ(scr_write_text_attrs(3, 4, text, attrs, 5, 0), text + 2);
    EXPECT_EQ(headless_row(3).substr(4, 6), "AB   .");
    EXPECT_EQ(attrs_of(3, 4, 5), "\x1E\x1F\x2F\x2F\x2F");
    EXPECT_EQ(counting.writes, std::vector<int>{5});

    // A text that fills the width reads no attribute past its last character
    // (the heap copy lets AddressSanitizer see an over-read).
    std::vector<std::uint8_t> exact = {0x31, 0x32};
    const char *cde = "CDE";
    // At column 78 only two cells are left, so the width of 9 shrinks to 2, the E is not written
    // and no padding attribute is needed.
    EXPECT_EQ(scr_write_text_attrs(4, 78, cde, exact.data(), 9, 0), cde + 2);
    EXPECT_EQ(headless_row(4).substr(78), "CD");
    EXPECT_EQ(attrs_of(4, 78, 2), "\x31\x32");
    EXPECT_EQ(headless_row(5).substr(0, 1), ".") << "the run never wraps to the next row";
}

TEST(ScreenWriteText, TextAttributeFollowsTheMap)
{
    dotted_screen();
    // Each change of the map returns the previous entry; 07h mapped to itself before.
    EXPECT_EQ(scr_set_map_attr(0x07, 0x70), 0x07);
    EXPECT_EQ(scr_map_attr(0x07), 0x70);
    const std::uint8_t attrs[] = {0x07, 0x1E};
    scr_write_text(0, 0, "ab", 0x07, 2, 0);
    // The padding cell takes the second attribute, 1Eh, which has no changed entry and so passes
    // through the map as it is.
    scr_write_text_attrs(1, 0, "c", attrs, 2, 0);
    scr_put_cell(2, 0, 'd', 0x07);
    EXPECT_EQ(attrs_of(0, 0, 2), "\x70\x70");
    EXPECT_EQ(attrs_of(1, 0, 2), "\x70\x1E");
    EXPECT_EQ(headless_attr(2, 0), 0x70);

    // Returns whether the map was on before, so a second call gives 0. The table itself is kept.
    EXPECT_EQ(scr_map_off(), 1);
    EXPECT_EQ(scr_map_off(), 0);
    // Only later writes are affected: columns 0 and 1 already hold 70h in the buffer and keep it.
    scr_write_text(0, 2, "ef", 0x07, 2, 0);
    scr_put_cell(2, 1, 'g', 0x07);
    EXPECT_EQ(attrs_of(0, 2, 2), "\x07\x07");
    EXPECT_EQ(headless_attr(2, 1), 0x07);
    const std::uint8_t *read = scr_read_attrs(0, 0, 4);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(read), 4), "\x70\x70\x07\x07")
        << "attributes read back as stored";
    EXPECT_EQ(scr_map_on(), 0);
    EXPECT_EQ(scr_map_on(), 1);
    // Restores the entry; the returned 70h shows that switching the map off and on did not alter
    // it.
    EXPECT_EQ(scr_set_map_attr(0x07, 0x07), 0x70);
}

TEST(ScreenCells, PutAndGetSkipCellsOffTheScreen)
{
    struct Case {
        std::int16_t row, col;
        bool on_screen;
    };
    // The pairs sit just outside each edge and on the two extreme corners. Without a column check,
    // (0, 80) would fall on the cell at (1, 0) of the same buffer.
    const Case cases[] = {{-1, 5, false},          {0, -1, false}, {0, 80, false}, {25, 0, false},
                          {-32768, -32768, false}, {24, 79, true}, {0, 0, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.row << ", " << c.col << ")");
        dotted_screen();
        scr_put_cell(c.row, c.col, '#', 0x4E);
        EXPECT_EQ(counting.writes.size(), c.on_screen ? 1u : 0u);
        // A cell off the screen reads as character 0, so a caller cannot tell it from a real 0
        // byte on the screen.
        EXPECT_EQ(scr_get_char(c.row, c.col), c.on_screen ? '#' : 0);
        if (c.on_screen) {
            EXPECT_EQ(headless_attr(c.row, c.col), 0x4E);
        }
    }
}

TEST(ScreenAttrs, ReadAndRewriteAttributesOnly)
{
    dotted_screen();
    scr_write_text(7, 76, "WXYZ", 0x1F, 4, 0);
    const std::uint8_t attrs[] = {0x21, 0x22, 0x23, 0x24, 0x25, 0x26};
    // Drops the write made by the text above, so only the attribute call is counted.
    counting.writes.clear();
    // Six attributes from column 77 are cut to the three cells left in the row. The cells are
    // read, given their new attributes and written back in one run, which is how the characters
    // survive.
    scr_write_attrs(7, 77, attrs, 6);
    EXPECT_EQ(headless_row(7).substr(76), "WXYZ");
    EXPECT_EQ(attrs_of(7, 76, 4), "\x1F\x21\x22\x23");
    EXPECT_EQ(counting.reads, std::vector<int>{3});
    EXPECT_EQ(counting.writes, std::vector<int>{3});

    // Ten cells from column 75 are cut to five: one untouched dot, the W, and the three rewritten
    // cells.
    const std::uint8_t *read = scr_read_attrs(7, 75, 10);
    ASSERT_NE(read, nullptr);
    // The result is the shared scratch row itself, not a copy, so it has to be used before another
    // call fills that row.
    EXPECT_EQ(static_cast<const void *>(read), static_cast<const void *>(scratch_row));
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(read), 5), "\x07\x1F\x21\x22\x23");

    // An empty run returns null and not an empty array: row past the end, column past the end, and
    // count 0.
    EXPECT_EQ(scr_read_attrs(25, 0, 3), nullptr);
    EXPECT_EQ(scr_read_attrs(0, 80, 3), nullptr);
    EXPECT_EQ(scr_read_attrs(0, 0, 0), nullptr);
    counting.writes.clear();
    scr_write_attrs(0, 80, attrs, 3);
    scr_write_attrs(3, 0, attrs, 0);
    EXPECT_TRUE(counting.writes.empty());
}

TEST(ScreenScratch, GrowsWithTheScreenWidthOnly)
{
    display_reset();
    // Starts in 40 columns so that the move to 80 forces the buffer to grow.
    drv_set_mode(1);
    scr_write_text(0, 0, "a", 0x07, 1, 0);
    EXPECT_EQ(scratch_cells, 40);
    drv_set_mode(3);
    // Taken after the 40-cell buffer exists, so exactly one more allocation is expected for the
    // 80-cell one.
    long allocations = mem_alloc_count();
    // The size follows the screen, not the request: a run of one cell still makes the buffer 80
    // cells long.
    scr_write_text(0, 0, "a", 0x07, 1, 0);
    EXPECT_EQ(scratch_cells, 80);
    EXPECT_EQ(mem_alloc_count(), allocations + 1);
    scr_write_text(1, 0, "b", 0x07, 80, 0);
    scr_write_attrs(2, 0, reinterpret_cast<const std::uint8_t *>("\x10\x20"), 2);
    EXPECT_EQ(mem_alloc_count(), allocations + 1) << "one buffer per screen width, not per call";
    drv_set_mode(1);
    scr_write_text(0, 0, "a", 0x07, 1, 0);
    EXPECT_EQ(scratch_cells, 80) << "never shrunk";
}

TEST(ScreenScratch, OutOfMemoryWritesNothing)
{
    struct Case {
        const char *what;
        // Plain function pointers, so the lambdas capture nothing and share their results through
        // the static variables below.
        void (*call)();
        bool (*result_ok)();
    };
    static const char *text = "HELLO";
    static const char *returned;
    static const std::uint8_t *read;
    static const std::uint8_t attrs[] = {0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F};
    const Case cases[] = {
        {"scr_write_text", [] { returned = scr_write_text(0, 0, text, 0x1F, 5, 0); }, [] { return returned == text; }},
        {"scr_write_text_attrs", [] { returned = scr_write_text_attrs(0, 0, text, attrs, 5, 0); },
         [] { return returned == text; }},
        {"scr_read_attrs", [] { read = scr_read_attrs(0, 0, 5); }, [] { return read == nullptr; }},
        {"scr_write_attrs", [] { scr_write_attrs(0, 0, attrs, 5); }, [] { return true; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dotted_screen();
        scr_write_text(1, 0, "x", 0x07, 1, 0);  // a buffer exists: the failure comes from growing it
        mem_free(scratch_row);
        // The pointer and the size have to be cleared together: a size left at 80 would tell the
        // next call that it has a buffer.
        scratch_row = nullptr;
        scratch_cells = 0;
        counting.writes.clear();
        counting.reads.clear();
        errno = 0;
        // Only the allocation made by the call under test fails. The failure is switched off
        // straight after it, before the checks and the retry.
        mem_fail_nth(1);
        c.call();
        mem_fail_off();
        // A text writer that fails returns its text pointer unmoved, the same as for a run with no
        // cells, so errno is what tells the two apart.
        EXPECT_TRUE(c.result_ok());
        EXPECT_EQ(errno, ENOMEM);
        EXPECT_EQ(scratch_row, nullptr);
        EXPECT_EQ(scratch_cells, 0);
        EXPECT_TRUE(counting.writes.empty());
        EXPECT_TRUE(counting.reads.empty());
        EXPECT_EQ(headless_row(0).substr(0, 5), ".....");
        EXPECT_EQ(attrs_of(0, 0, 5), std::string(5, '\x07'));

        EXPECT_EQ(scr_write_text(0, 0, text, 0x1F, 5, 0), text + 5) << "the next call grows the buffer";
        EXPECT_EQ(headless_row(0).substr(0, 5), "HELLO");
    }
}
