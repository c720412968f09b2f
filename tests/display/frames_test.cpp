// Frames and lines, and the saved-rectangle stack with its memory failures.
#include <cerrno>
#include <string>

#include "display_fixture.h"

namespace {

// Eight distinct frame characters: A top-left, B top, C top-right, D right,
// E bottom-right, F bottom, G bottom-left, H left.
struct Letters {
    // Eight characters in clockwise order and a closing zero, which the tests check again after
    // scr_frame.
    char set[9] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 0};
};

// Common start of the tests here. A scroll by 0 lines clears the whole rectangle to blanks with
// attribute 0x07, and the call also starts the driver. The saved-rectangle stack is empty
// afterwards.
void blank_screen()
{
    display_reset();
    drv_scroll(0, 0, 24, 79, 0, 0x07);
}

std::vector<std::string> screen_cells() { return headless_screen(); }

// Position and shape as the emulated machine holds them, read without going through the driver.
struct Cursor {
    int row, col, lines;
};
Cursor cursor_now()
{
    Cursor c;
    headless_cursor(&c.row, &c.col);
    c.lines = headless_cursor_shape();
    return c;
}

}  // namespace

TEST(Frames, DoubleFrameLeavesTheNinthByteZero)
{
    blank_screen();
    // The literal fills eight bytes and its terminator the ninth, so the array has no room to
    // spare.
    char set[9] = "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA";
    scr_frame(set, 2, 10, 5, 30, 0x1F);
    EXPECT_EQ(set[8], 0);
    // Columns 10 to 30 are 21 cells; the two corners leave 19 for the side.
    const std::string top = "\xC9" + std::string(19, '\xCD') + "\xBB";
    const std::string middle = "\xBA" + std::string(19, ' ') + "\xBA";
    const std::string bottom = "\xC8" + std::string(19, '\xCD') + "\xBC";
    EXPECT_EQ(headless_row(2).substr(10, 21), top);
    EXPECT_EQ(headless_row(3).substr(10, 21), middle);
    EXPECT_EQ(headless_row(4).substr(10, 21), middle);
    EXPECT_EQ(headless_row(5).substr(10, 21), bottom);
    EXPECT_EQ(headless_attr(2, 10), 0x1F);
    EXPECT_EQ(headless_attr(5, 30), 0x1F);
    EXPECT_EQ(headless_attr(3, 11), 0x07) << "the inside is not touched";
    // The rows just above and below must stay blank, which catches a frame drawn one row too far.
    EXPECT_EQ(headless_row(1), std::string(80, ' '));
    EXPECT_EQ(headless_row(6), std::string(80, ' '));
}

// Overlapping sides show the drawing order. On a single row the bottom side covers the top one,
// leaving G, F and E. In a single column the left side covers the right one, leaving A, H and G.
// Parts off the screen are clipped cell by cell: with left = -3 and right = 5, the bottom row
// shows five F cells and the corner E.
TEST(Frames, DegenerateAndClippedFrames)
{
    struct Case {
        const char *what;
        std::int16_t top, left, bottom, right;
        std::vector<std::pair<int, std::string>> rows;  // row, text from column 0
    };
    // clang-format off
    const Case cases[] = {
        {"one row: the bottom side is drawn last", 3, 2, 3, 6, {{3, "  GFFFE"}}},
        {"one column", 1, 4, 4, 4, {{0, std::string(80, ' ')}, {1, "    A"}, {2, "    H"}, {3, "    H"}, {4, "    G"}}},
        {"one cell: the left side is drawn last", 2, 2, 2, 2, {{2, "  G "}}},
        {"off the top left", -2, -3, 3, 5, {{0, "     D"}, {2, "     D"}, {3, "FFFFFE"}, {4, std::string(80, ' ')}}},
        {"off the bottom right", 22, 77, 30, 90, {{21, std::string(80, ' ')}, {22, std::string(77, ' ') + "ABB"},
                                                  {24, std::string(77, ' ') + "H  "}}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        blank_screen();
        Letters l;
        scr_frame(l.set, c.top, c.left, c.bottom, c.right, 0x07);
        EXPECT_EQ(l.set[8], 0);
        // Only the given prefix of each row is compared, so a trailing blank in the text also
        // checks the cell to the right of the frame.
        for (const auto &[row, text] : c.rows)
            EXPECT_EQ(headless_row(row).substr(0, text.size()), text) << "row " << row;
    }
}

// The three characters are the start, the middle and the end of the line, and they follow the
// direction of drawing: a leftward line has its S at the right. Without room for all three the
// middle goes first, then the end. A line that is neither horizontal nor vertical draws nothing.
TEST(Frames, LinesInEveryDirection)
{
    struct Case {
        const char *what;
        std::int16_t r1, c1, r2, c2;
        int cells;          // cells written
        std::string shown;  // along the line from (r1, c1)
    };
    // clang-format off
    const Case cases[] = {
        {"rightward", 4, 10, 4, 14, 5, "SMMME"},
        {"leftward", 4, 14, 4, 10, 5, "SMMME"},
        {"downward", 2, 3, 6, 3, 5, "SMMME"},
        {"upward", 6, 3, 2, 3, 5, "SMMME"},
        {"two cells", 4, 10, 4, 11, 2, "SE"},
        {"one cell", 4, 10, 4, 10, 1, "S"},
        {"diagonal", 1, 1, 5, 5, 0, ""},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        blank_screen();
        // Comes after blank_screen, whose reset would put the default driver back in place of the
        // counting one.
        install_counting_driver();
        scr_line("SME", c.r1, c.c1, c.r2, c.c2, 0x0E);
        EXPECT_EQ(counting.writes.size(), static_cast<std::size_t>(c.cells));
        std::string along;
        int steps = static_cast<int>(c.shown.size());
        // The difference of two comparisons is the sign of the step. For 14 to 10 it is 0 - 1 =
        // -1, and for equal ends it is 0.
        int dr = (c.r2 > c.r1) - (c.r2 < c.r1), dc = (c.c2 > c.c1) - (c.c2 < c.c1);
        for (int i = 0; i < steps; ++i)
            along.push_back(static_cast<char>(headless_char(c.r1 + i * dr, c.c1 + i * dc)));
        EXPECT_EQ(along, c.shown);
    }
}

TEST(SavedRects, SaveOverwriteRestore)
{
    blank_screen();
    fill_screen_pattern();
    const std::vector<std::string> before = screen_cells();
    std::vector<std::string> attrs_before;
    for (int r = 0; r < 25; ++r)
        attrs_before.push_back(headless_attrs(r));
    // An unusual position and shape, so that getting them back can only come from the saved block.
    drv_set_cursor(12, 7);
    drv_set_cursor_shape(CURSOR_LOWER_HALF);
    const Cursor saved_cursor = cursor_now();
    install_counting_driver();

    ASSERT_EQ(scr_save_rect(3, 5, 10, 40), 1);
    EXPECT_EQ(saved_depth, 1);
    // Rows 3 to 10 make 8 reads, and columns 5 to 40 make 36 cells in each.
    EXPECT_EQ(counting.reads, std::vector<int>(8, 36)) << "one read per row";

    // Changes characters, attributes and both cursor properties, so each must be put back by the
    // restore.
    drv_scroll(3, 5, 10, 40, 0, 0x70);
    drv_set_cursor(0, 0);
    drv_set_cursor_shape(CURSOR_HIDDEN);
    counting.writes.clear();
    scr_restore_rect(3, 5, 10, 40);
    EXPECT_EQ(saved_depth, 0);
    EXPECT_EQ(counting.writes, std::vector<int>(8, 36)) << "one write per row";
    EXPECT_EQ(screen_cells(), before);
    // screen_cells holds characters only, so the attributes need a comparison of their own.
    for (int r = 0; r < 25; ++r)
        EXPECT_EQ(headless_attrs(r), attrs_before[static_cast<std::size_t>(r)]) << "row " << r;
    const Cursor now = cursor_now();
    EXPECT_EQ(now.row, saved_cursor.row);
    EXPECT_EQ(now.col, saved_cursor.col);
    EXPECT_EQ(now.lines, saved_cursor.lines);
    EXPECT_EQ(drv_get_cursor_shape(), CURSOR_LOWER_HALF);
}

// An empty rectangle still pushes a block, so a save and its restore stay paired whatever the
// coordinates. The screen ends at row 24 and column 79, so a start at 25 or 80 leaves nothing. A
// negative top or left also empties the save; it is not clipped as a frame would be.
TEST(SavedRects, EmptyRectanglesKeepOnlyTheCursor)
{
    struct Case {
        const char *what;
        std::int16_t top, left, bottom, right;
    };
    // clang-format off
    const Case cases[] = {
        {"left > right", 2, 10, 5, 9},
        {"top > bottom", 6, 0, 5, 10},
        {"left past the screen", 0, 80, 3, 85},
        {"top past the screen", 25, 0, 26, 10},
        {"negative left", 0, -1, 3, 10},
        {"negative top", -1, 0, 3, 10},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        blank_screen();
        drv_set_cursor(4, 44);
        drv_set_cursor_shape(CURSOR_BLOCK);
        install_counting_driver();
        ASSERT_EQ(scr_save_rect(c.top, c.left, c.bottom, c.right), 1);
        EXPECT_EQ(saved_depth, 1);
        // The stack was empty before, so the new block sits in slot 0.
        auto *block = static_cast<SavedRect *>(saved_stack->slots[0]);
        EXPECT_EQ(block->height, 0);
        EXPECT_EQ(block->width, 0);
        EXPECT_TRUE(counting.reads.empty());
        // Moved away and reshaped, so the values found after the restore must come from the block.
        drv_set_cursor(0, 0);
        drv_set_cursor_shape(CURSOR_UNDERLINE);
        scr_restore_rect(c.top, c.left, c.bottom, c.right);
        EXPECT_TRUE(counting.writes.empty());
        EXPECT_EQ(saved_depth, 0);
        EXPECT_EQ(cursor_now().row, 4);
        EXPECT_EQ(cursor_now().col, 44);
        EXPECT_EQ(drv_get_cursor_shape(), CURSOR_BLOCK);
    }
}

// The block's top-left cell goes to the top-left of the restore's rectangle, and the smaller of
// the two sizes wins in each direction. A 2 by 3 block restored into 4 by 5 cells gives two writes
// of 3; restored into 1 by 2 cells it gives one write of 2.
TEST(SavedRects, RestoreClipsToTheSavedBlock)
{
    struct Case {
        const char *what;
        std::int16_t top, left, bottom, right;  // the restore's rectangle
        std::vector<int> writes;
        std::vector<std::string> rows;  // rows 0-4, columns 0-5 after the restore
    };
    // The block saved is rows 1-2, columns 1-3 of a screen whose row r reads
    // "rrrrrr"; after the save the screen is cleared.
    // clang-format off
    const Case cases[] = {
        {"larger rectangle", 1, 1, 4, 5, {3, 3}, {"      ", " 111  ", " 222  ", "      ", "      "}},
        {"smaller rectangle: the top-left part", 1, 1, 1, 2, {2}, {"      ", " 11   ", "      ", "      ", "      "}},
        {"moved rectangle", 3, 0, 4, 2, {3, 3}, {"      ", "      ", "      ", "111   ", "222   "}},
        {"empty rectangle", 1, 3, 2, 1, {}, {"      ", "      ", "      ", "      ", "      "}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        blank_screen();
        for (int r = 0; r < 5; ++r)
            scr_write_text(static_cast<std::int16_t>(r), 0, std::string(6, static_cast<char>('0' + r)).c_str(), 0x07, 6,
                           0);
        ASSERT_EQ(scr_save_rect(1, 1, 2, 3), 1);
        drv_scroll(0, 0, 24, 79, 0, 0x07);
        // Installed only now, with fresh counters, so the list holds the writes of the restore
        // alone.
        install_counting_driver();
        scr_restore_rect(c.top, c.left, c.bottom, c.right);
        EXPECT_EQ(counting.writes, c.writes);
        for (int r = 0; r < 5; ++r)
            EXPECT_EQ(headless_row(r).substr(0, 6), c.rows[static_cast<std::size_t>(r)]) << "row " << r;
    }
}

// The two rectangles overlap at rows 5 to 12 and columns 20 to 50, so the inner block holds part
// of the outer pop-up. Restoring in the other order would bring that part back onto the clean
// screen.
TEST(SavedRects, NestedSavesRestoredInReverse)
{
    blank_screen();
    fill_screen_pattern();
    const std::vector<std::string> before = screen_cells();
    ASSERT_EQ(scr_save_rect(2, 2, 12, 50), 1);
    Letters outer;
    scr_frame(outer.set, 2, 2, 12, 50, 0x1F);
    // Fills only the inside of the frame, which is one cell in from each side.
    drv_scroll(3, 3, 11, 49, 0, 0x1F);
    ASSERT_EQ(scr_save_rect(5, 20, 20, 70), 1);
    drv_scroll(5, 20, 20, 70, 0, 0x4F);
    EXPECT_EQ(saved_depth, 2);
    scr_restore_rect(5, 20, 20, 70);
    EXPECT_EQ(headless_char(3, 3), ' ') << "the outer pop-up is back";
    EXPECT_EQ(headless_char(2, 2), 'A');
    scr_restore_rect(2, 2, 12, 50);
    EXPECT_EQ(screen_cells(), before);
    EXPECT_EQ(saved_depth, 0);
}

// Room for 3 slots is made with the first save and doubles when a push finds it full: the fourth
// save makes 6 and the seventh makes 12.
TEST(SavedRects, StackGrowsBeyondThreeAndDropAllEmptiesIt)
{
    blank_screen();
    for (int i = 0; i < 7; ++i)
        ASSERT_EQ(scr_save_rect(0, 0, 1, 1), 1) << i;
    EXPECT_EQ(saved_depth, 7);
    EXPECT_EQ(saved_stack->count, 12) << "3, then 2 x 3 at index 3, then 2 x 6 at index 6";
    scr_drop_saved();
    EXPECT_EQ(saved_depth, 6);
    scr_drop_all_saved();
    EXPECT_EQ(saved_stack, nullptr);
    EXPECT_EQ(saved_depth, 0);
    // With no stack left, dropping everything again does nothing.
    scr_drop_all_saved();
    ASSERT_EQ(scr_save_rect(0, 0, 0, 0), 1);
    // The stack was created anew at its first size; the earlier growth is not remembered.
    EXPECT_EQ(saved_stack->count, 3);
}

TEST(SavedRects, SwapAndDuplicate)
{
    blank_screen();
    scr_write_text(0, 0, "first", 0x07, 5, 0);
    ASSERT_EQ(scr_save_rect(0, 0, 0, 4), 1);
    // Five cells are written from a text of three, and the rest become blanks, which is why the
    // last check expects two trailing spaces.
    scr_write_text(0, 0, "2nd", 0x07, 5, 0);
    ASSERT_EQ(scr_save_rect(0, 0, 0, 4), 1);
    // From the top the stack now reads first, 2nd. The duplicate pushes a copy of the top, making
    // it first, first, 2nd, and the three restores take them in that order.
    scr_swap_saved();
    ASSERT_EQ(scr_dup_saved(), 1);
    EXPECT_EQ(saved_depth, 3);
    // Overwritten before the first two restores, so that text left over from an earlier step
    // cannot satisfy the checks.
    scr_write_text(0, 0, "xxxxx", 0x07, 5, 0);
    scr_restore_rect(0, 0, 0, 4);
    EXPECT_EQ(headless_row(0).substr(0, 5), "first");
    scr_write_text(0, 0, "xxxxx", 0x07, 5, 0);
    scr_restore_rect(0, 0, 0, 4);
    EXPECT_EQ(headless_row(0).substr(0, 5), "first") << "the copy";
    scr_restore_rect(0, 0, 0, 4);
    EXPECT_EQ(headless_row(0).substr(0, 5), "2nd  ");
    EXPECT_EQ(saved_depth, 0);
}

// The failing number follows the order of allocations. On an empty stack the table comes first.
// With 3 blocks the table is full, so the new block is allocation 1 and the growth is allocation
// 2. A failure at either point must leave depth and capacity as they were.
TEST(SavedRects, OutOfMemoryPushesNothing)
{
    struct Case {
        const char *what;
        int depth_before;  // blocks saved first (3 fill the table's first room)
        bool dup;          // scr_dup_saved instead of scr_save_rect
        long failing;      // which allocation from the call on fails
        bool sets_errno;
    };
    // clang-format off
    const Case cases[] = {
        {"creating the stack", 0, false, 1, false},
        {"the block", 1, false, 1, true},
        {"growing the stack", 3, false, 2, true},
        {"the copy", 1, true, 1, true},
        {"growing the stack for the copy", 3, true, 2, true},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        blank_screen();
        for (int i = 0; i < c.depth_before; ++i)
            ASSERT_EQ(scr_save_rect(0, 0, 2, 2), 1);
        // Installed after the preparing saves, whose reads would otherwise be counted.
        install_counting_driver();
        std::uint16_t capacity = saved_stack ? saved_stack->count : 0;
        // Cleared so that an ENOMEM from an earlier case cannot pass the check.
        errno = 0;
        mem_fail_nth(c.failing);
        int result = c.dup ? scr_dup_saved() : scr_save_rect(0, 0, 2, 2);
        // Switched off before the next save, which must get its memory.
        mem_fail_off();
        EXPECT_EQ(result, 0);
        EXPECT_EQ(saved_depth, c.depth_before);
        // All the memory is obtained before the first cell is read.
        EXPECT_TRUE(counting.reads.empty()) << "the screen was not read";
        // Where the stack itself could not be created, errno is left unchecked.
        if (c.sets_errno) {
            EXPECT_EQ(errno, ENOMEM);
        }
        if (saved_stack) {
            EXPECT_EQ(saved_stack->count, capacity);
        }
        ASSERT_EQ(scr_save_rect(0, 0, 2, 2), 1) << "the next save works";
        EXPECT_EQ(saved_depth, c.depth_before + 1);
    }
}
