// The window view: showing, field attributes and clipping, the cursor, making
// a field current, scrolling with hardware scrolls, revealing and paging.
#include <functional>

#include "window_fixture.h"

namespace {

// Hooks that log entering and leaving; leaving is allowed while allow_leave.
std::string hook_log;
bool allow_leave = true;
void log_enter(Window *w) { hook_log += "E" + std::to_string(w->cur_field) + " "; }
std::int16_t log_leave(Window *w)
{
    hook_log += "L" + std::to_string(w->cur_field) + " ";
    // Logged first and refused afterwards, so a test can count the questions even when the answer
    // is no.
    return allow_leave ? 1 : 0;
}
// clang-format off
const FieldHooks LOGGING_HOOKS = {
    .on_enter = log_enter,
    .on_leave = log_leave,
    .on_key = nullptr,
    .on_load = nullptr,
    .on_store = nullptr,
};
// clang-format on

class ViewTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        hook_log.clear();
        allow_leave = true;
    }
    void TearDown() override
    {
        // Tests leave the recorder installed, so the default driver is put back before the base
        // class cleans up.
        drv_current = &default_driver;
        WindowTest::TearDown();
    }
    // rows lines of text with, when fields, a field "F<row>#" at column 4 of every row.
    Image *form(int rows, bool fields)
    {
        Image *image = keep(img_create());
        for (int r = 0; r < rows; ++r) {
            img_printf(image, "@p[%d,0]R%02d", r, r);
            if (fields)
                img_printf(image, "@p[%d,4]@f[F%02d##]", r, nullptr, &LOGGING_HOOKS, r);
            img_printf(image, "@p[%d,11]......", r);
        }
        img_finish(image);
        return image;
    }
};

TEST_F(ViewTest, ShowWithNoFlagsOnlyBracketsAnUpdate)
{
    Window *w = open(form(5, true));
    install_recorder();
    win_show(w, 0, 0, 0, 0);
    EXPECT_EQ(rec.begins, 1);
    EXPECT_EQ(rec.ends, 1);
    // The two calls are the begin and the end counted above. With the flags off, no cell is
    // written and the cursor is not touched.
    EXPECT_EQ(rec.calls, 2);
}

TEST_F(ViewTest, ShowDrawsLinesAndFieldsInTheViewport)
{
    Window *w = open(form(30, true));
    win_set_attributes(w, 0x1E, 0x07, 0x70);
    win_move(w, 2, 10);
    win_show(w, 1, 1, 1, 1);
    EXPECT_EQ(screen_text(2, 10, 17), "R00 F00    ......");
    // The viewport starts at screen row 2, so the last row of the screen, 24, shows image row 22.
    // The remaining rows of the image lie below it and are cut off.
    EXPECT_EQ(screen_text(24, 10, 4), "R22 ");
    // Field 0 is current, but the window is not being edited, so it has the normal field
    // attribute. Its first column is 10 + 4.
    EXPECT_EQ(headless_attr(2, 14), 0x1E);
    EXPECT_EQ(headless_attr(2, 10), 0x07);
}

// One combination of the three conditions that decide a field's attribute, with the attribute
// expected for it.
struct AttrCase {
    bool editing, current, own;
    std::uint8_t attr;
};

TEST_F(ViewTest, FieldAttributeFollowsEditingCurrentAndOwnAttributes)
{
    // clang-format off
    const AttrCase cases[] = {
        {true, true, false, 0x70}, {true, true, true, 0x2B},   {true, false, false, 0x1E},
        {true, false, true, 0x1A}, {false, true, false, 0x1E}, {false, true, true, 0x1A},
    };
    // clang-format on
    for (const AttrCase &c : cases) {
        // Being current matters only while editing: {false, true, false} gives the normal 0x1E.
        // Own attributes replace both window values, 0x1A for the normal one and 0x2B for the
        // current one.
        SCOPED_TRACE(std::to_string(c.editing) + std::to_string(c.current) + std::to_string(c.own));
        Window *w = open(form(3, true));
        win_set_attributes(w, 0x1E, 0x07, 0x70);
        Field *f = img_field(w->image, 1);
        if (c.own) {
            f->flags |= FLD_OWN_ATTRS;
            f->own_attr = 0x1A;
            f->own_current_attr = 0x2B;
        }
        // Field 1 is the one painted, so making field 0 current covers the case where it is not
        // current.
        w->cur_field = c.current ? 1 : 0;
        if (c.editing)
            w->flags |= WIN_EDITING;
        win_paint_field(w, 1);
        EXPECT_EQ(headless_attr(1, 4), c.attr);
        // The attribute computed must be the same as the one that reached the screen.
        EXPECT_EQ(win_field_attr(w, 1), c.attr);
        f->flags = 0;
    }
}

TEST_F(ViewTest, FieldsAreClippedToTheViewport)
{
    Image *image = keep(img_create());
    // The x at column 30 widens the image beyond the field, so there are columns to scroll over
    // after the field has ended.
    img_printf(image, "@p[0,2]@f[ABCDEF]@p[0,30]x", nullptr, nullptr);
    img_finish(image);
    struct Case {
        const char *name;
        std::int16_t scroll_col, width;
        const char *shown;  // screen columns 8 .. 17
    };
    // clang-format off
    const Case cases[] = {
        {"whole", 0, 20, "....ABCDEF"},
        {"half off the left edge", 4, 20, "..CDEF...."},
        {"ends one column left of the viewport", 8, 20, ".........."},
        {"cut at the right edge", 0, 4, "....AB...."},
    };
    // clang-format on
    for (const Case &c : cases) {
        // The field covers image columns 2 to 7 and the window starts at screen column 10. With
        // scroll_col 4, the C at image column 4 lands on screen column 10 and A and B are cut off.
        // With a width of 4, only screen columns 10 to 13 are left, which hold two dots, A and B.
        SCOPED_TRACE(c.name);
        // The row is filled with dots first, so a cell painted outside the viewport would replace
        // a dot and show up in the comparison.
        scr_write_text(0, 0, "....................", 0x07, 20, 0);
        Window *w = open(image);
        win_move(w, 0, 10);
        win_set_width(w, c.width);
        w->scroll_col = c.scroll_col;
        // Only the fields are drawn. Drawing the lines as well would wipe out the dots inside the
        // viewport.
        win_show(w, 0, 0, 0, 1);
        EXPECT_EQ(screen_text(0, 8, 10), std::string(c.shown));
    }
}

TEST_F(ViewTest, FieldRowsEndAtTheLastImageRowANumberCanHold)
{
    Window *w = open(form(3, true));
    win_set_height(w, 2);
    // Row numbers are 16 bits wide and 32767 is the largest. A loop that compares after counting
    // one further would wrap to a negative row and go on.
    w->scroll_row = 32766;  // the viewport shows image rows 32766 and 32767
    // The drawing runs in a child process. If it hangs, the alarm kills the child, its exit code
    // is not 0 and the check fails without blocking the other tests.
    EXPECT_EXIT(
        {
            alarm(5);  // a walk that wraps past row 32767 never ends
            win_show(w, 0, 0, 0, 1);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ViewTest, PaintingAFieldOutsideTheViewportIsFatal)
{
    Window *w = open(form(30, true));
    win_set_height(w, 5);
    // The viewport shows rows 0 to 4. Field 7 exists but lies below it, which has a code of its
    // own, distinct from that of an invalid index.
    EXPECT_FATAL(win_paint_field(w, 7), 21);
    EXPECT_FATAL(win_paint_field(w, -1), 20);
    // The 30 fields end at index 29. Refreshing checks the index, but a valid field that is out of
    // view is no error to it, unlike to win_paint_field.
    EXPECT_FATAL(win_refresh_field(w, 30), 27);
    EXPECT_FATAL(win_refresh_field(w, -1), 27);
    Window *plain = open(form(3, false));
    EXPECT_FATAL(win_refresh_field(plain, 0), 28);
    EXPECT_FATAL(win_set_field(plain, 0), 115);
    EXPECT_FATAL(win_set_field(w, -1), 116);
    Window bad = *plain;  // invalid, and over an image without fields: the fields come first
    // The copy claims one field while its image has none, and its current field is out of range
    // too. Code 115 shows which check comes first.
    bad.field_count = 1;
    bad.cur_field = 7;
    EXPECT_FATAL(win_set_field(&bad, 0), 115);
    EXPECT_FATAL(win_set_field(nullptr, 0), 117);
}

TEST_F(ViewTest, RefreshingAHiddenFieldDrawsNothingAndLeavesTheCursor)
{
    Window *w = open(form(30, true));
    win_set_height(w, 5);
    w->flags |= WIN_EDITING;
    install_recorder();
    win_refresh_field(w, 9);
    // Zero calls means that not even an empty update is opened for a field outside the viewport,
    // and that the cursor keeps its place though the window is being edited.
    EXPECT_EQ(rec.calls, 0);
}

TEST_F(ViewTest, SetFieldRepaintsBothFieldsAndMovesTheCursorWithoutHooks)
{
    Window *w = open(form(5, true));
    win_set_attributes(w, 0x1E, 0x07, 0x70);
    win_show(w, 0, 0, 1, 1);
    w->flags |= WIN_EDITING;
    win_set_field(w, 0);
    EXPECT_EQ(headless_attr(0, 4), 0x70);
    // A slot other than 0, so that the reset to slot 0 by the next win_set_field can be seen.
    w->cur_slot = 1;
    win_set_field(w, 3);
    EXPECT_EQ(w->cur_field, 3);
    EXPECT_EQ(w->cur_slot, 0);
    EXPECT_EQ(headless_attr(0, 4), 0x1E);
    EXPECT_EQ(headless_attr(3, 4), 0x70);
    int row, col;
    headless_cursor(&row, &col);
    EXPECT_EQ(row, 3);
    // The field starts at column 4 and "F03" takes three columns, so slot 0 is at column 7.
    EXPECT_EQ(col, 7);
    // The editing flag is set, and still no hook runs: win_set_field moves without asking, so
    // hooks are left to the functions above it.
    EXPECT_EQ(hook_log, "");
}

// One scroll step with the driver scroll and the redrawn rows expected from it.
struct ScrollCase {
    const char *name;
    std::int16_t rows, cols;
    int hardware_lines;             // lines of the one drv_scroll, or 99 for none
    int redraw_first, redraw_last;  // screen rows redrawn
};

TEST_F(ViewTest, ScrollMovesTheScreenAndRedrawsOnlyUncoveredRows)
{
    // A 10-row viewport on screen rows 2 .. 11, starting at image row 15.
    // clang-format off
    const ScrollCase cases[] = {
        {"down 3", 3, 0, 3, 9, 11},
        {"up 3", -3, 0, -3, 2, 4},
        {"down 10 clears", 10, 0, 0, 2, 11},
        {"up 12 clears", -12, 0, 0, 2, 11},
        {"diagonal", 1, 1, 99, 2, 11},
        {"sideways", 0, 2, 99, 2, 11},
    };
    // clang-format on
    for (const ScrollCase &c : cases) {
        // Scrolling down 3 moves the picture by three lines and uncovers rows 9 to 11 at the
        // bottom. From 10 rows on nothing of the old picture remains, so the driver scrolls by 0
        // lines, which clears the area, and ten rows are redrawn. A change of column rules out the
        // driver scroll, and the viewport is redrawn instead.
        SCOPED_TRACE(c.name);
        // The case before left its recorder installed, and the new window must be built and shown
        // without it.
        drv_current = &default_driver;
        Window *w = open(form(40, true));
        win_set_attributes(w, 0x07, 0x17, 0x70);
        win_move(w, 2, 5);
        win_set_height(w, 10);
        w->scroll_row = 15;
        win_show(w, 0, 0, 1, 1);
        install_recorder();
        win_scroll(w, c.rows, c.cols);
        if (c.hardware_lines == 99) {
            EXPECT_TRUE(rec.scrolls.empty());
        } else {
            ASSERT_EQ(rec.scrolls.size(), 1u);
            const ScrollCall &s = rec.scrolls[0];
            EXPECT_EQ(s.top, 2);
            EXPECT_EQ(s.left, 5);
            EXPECT_EQ(s.bottom, 11);
            EXPECT_EQ(s.right, w->right);
            EXPECT_EQ(s.lines, c.hardware_lines);
            // Uncovered lines are filled in the attribute of plain text, not in that of the
            // fields, hence a value of its own for the text.
            EXPECT_EQ(s.attr, 0x17);
        }
        std::vector<int> expected;
        for (int r = c.redraw_first; r <= c.redraw_last; ++r)
            expected.push_back(r);
        std::vector<int> written = rows_written();
        // The order in which rows are drawn is not part of the check, only which ones.
        std::sort(written.begin(), written.end());
        EXPECT_EQ(written, expected);
        EXPECT_EQ(rec.begins, 1);
        EXPECT_EQ(rec.ends, 1);
        // The screen shows what a full redraw would.
        for (int r = 2; r <= 11; ++r) {
            char label[8];
            // Uses scroll_row as it is after the scroll. After the diagonal step it is 16, so
            // screen row 2 must show "R16" without its first column, which is "16".
            std::snprintf(label, sizeof label, "R%02d", r - 2 + w->scroll_row);
            EXPECT_EQ(screen_text(r, 5, 3 - c.cols), std::string(label).substr(static_cast<std::size_t>(c.cols)))
                << "row " << r;
        }
    }
}

TEST_F(ViewTest, ScrollingAOneRowStepOfA19RowViewerCostsOneScrollAndOneRow)
{
    Window *w = open(keep(make_lines_image(200, 78)));
    win_set_border(w, win_titled_frame);
    win_set_height(w, 19);
    win_move(w, 2, 0);
    win_show(w, 0, 1, 1, 1);
    install_recorder();
    win_scroll(w, 1, 0);
    EXPECT_EQ(rec.scrolls.size(), 1u);
    // One row of text across the viewport, plus the two single arrow cells of the frame.
    std::vector<int> text_rows;
    int cells = 0;
    for (std::size_t i = 0; i < rec.write_rows.size(); ++i) {
        cells += rec.write_counts[i];
        // The width of a write tells the two kinds apart: a text row is many cells wide, an arrow
        // of the frame just one.
        if (rec.write_counts[i] > 1)
            text_rows.push_back(rec.write_rows[i]);
        else
            EXPECT_EQ(rec.write_cols[i], w->left - 2);
    }
    // A step of one line uncovers only the bottom row of the viewport. The other 18 rows are moved
    // by the driver scroll.
    EXPECT_EQ(text_rows, std::vector<int>{w->bottom});
    EXPECT_EQ(rec.write_rows.size(), 3u);
    std::printf(
        "scroll by one line of a 19-row viewer: %zu drv_scroll, %zu drv_write_cells (%d cells), "
        "%zu text row redrawn\n",
        rec.scrolls.size(), rec.write_rows.size(), cells, text_rows.size());
}

TEST_F(ViewTest, TheCursorIsHiddenWhileItsSlotIsScrolledAway)
{
    Window *w = open(form(40, true));
    win_set_height(w, 10);
    w->flags |= WIN_EDITING;
    win_set_field(w, 0);
    int row, col;
    headless_cursor(&row, &col);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 7);
    // Field 0 stays current when its row goes out of view. Only the cursor is parked, at row 25,
    // one below the last row of the screen.
    win_scroll(w, 1, 0);
    headless_cursor(&row, &col);
    EXPECT_EQ(row, 25);
    EXPECT_EQ(col, 0);
    win_scroll(w, -1, 0);
    headless_cursor(&row, &col);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 7);
    // The slot is at image column 7, so a viewport that begins at column 8 just misses it.
    win_scroll(w, 0, 8);  // sideways, the slot's column leaves the viewport
    headless_cursor(&row, &col);
    EXPECT_EQ(row, 25);
}

TEST_F(ViewTest, RevealScrollsJustEnoughToShowAField)
{
    Image *image = keep(img_create());
    img_printf(image, "@p[0,0]@f[A]@p[20,0]@f[B]@p[2,30]@f[CCCCC]@p[3,10]@f[DDDDDDDDDDDDDDDDDDDD]@p[25,50]x", nullptr,
               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The x at (25, 50) gives the image enough rows and columns for the scroll positions below.
    img_finish(image);
    struct Case {
        std::int16_t index, start_row, start_col;
        std::int16_t scroll_row, scroll_col;
    };
    // clang-format off
    const Case cases[] = {
        {1, 0, 0, 11, 0},    // below: its row becomes the bottom row
        {0, 15, 0, 0, 0},    // above: its row becomes the top row
        {2, 0, 0, 0, 15},    // right: its last column reaches the right edge
        {0, 0, 12, 0, 0},    // left: its column becomes the left column
        {3, 0, 0, 0, 10},    // wider than the viewport: first column at the left edge, no further
        {2, 0, 15, 0, 15},   // already visible: nothing moves
    };
    // clang-format on
    for (const Case &c : cases) {
        // B is in row 20 and the view is 10 rows high, so the top row becomes 20 - 9 = 11. C ends
        // at column 34 and the view is 20 wide, so the left column becomes 34 - 19 = 15.
        SCOPED_TRACE(c.index);
        Window *w = open(image);
        win_set_height(w, 10);
        win_set_width(w, 20);
        w->scroll_row = c.start_row;
        w->scroll_col = c.start_col;
        win_reveal_field(w, c.index);
        EXPECT_EQ(w->scroll_row, c.scroll_row);
        EXPECT_EQ(w->scroll_col, c.scroll_col);
    }
}

// One paging or scroll-by-count step from a starting state.
struct NavCase {
    const char *name;
    std::function<std::int16_t(Window *)> op;
    // The first three numbers are the state before the step, the rest its result and the state
    // after it.
    std::int16_t cur_field, scroll_row, scroll_col;
    std::int16_t result, new_scroll_row, new_scroll_col, new_field;
};

TEST_F(ViewTest, PagingAndScrollingChooseTheCurrentFieldByTheView)
{
    // 40 rows with one field per row; viewport 10 rows.
    // clang-format off
    const NavCase vertical[] = {
        {"page down", win_page_down, 0, 0, 0, WIN_CHANGED, 10, 0, 10},
        {"page down keeps a field in view", win_page_down, 12, 0, 0, WIN_CHANGED, 10, 0, 12},
        {"page down near the end", win_page_down, 28, 28, 0, WIN_CHANGED, 30, 0, 30},
        {"page down at the end", win_page_down, 35, 30, 0, WIN_UNCHANGED, 30, 0, 35},
        {"page up", win_page_up, 10, 10, 0, WIN_CHANGED, 0, 0, 0},
        {"page up at the top", win_page_up, 3, 0, 0, WIN_UNCHANGED, 0, 0, 3},
        {"scroll down 3 from the top field", [](Window *w) { return win_scroll_down(w, 3); }, 0, 0, 0,
         WIN_CHANGED, 3, 0, 3},
        {"scroll down 3 keeps a field in view", [](Window *w) { return win_scroll_down(w, 3); }, 5, 0, 0,
         WIN_CHANGED, 3, 0, 5},
        {"scroll down past the end", [](Window *w) { return win_scroll_down(w, 50); }, 25, 25, 0, WIN_CHANGED, 30,
         0, 30},
        {"scroll down negative", [](Window *w) { return win_scroll_down(w, -4); }, 2, 0, 0, WIN_CHANGED, 0, 0, 2},
        {"scroll up 2", [](Window *w) { return win_scroll_up(w, 2); }, 19, 10, 0, WIN_CHANGED, 8, 0, 17},
        {"scroll up at the top", [](Window *w) { return win_scroll_up(w, 2); }, 0, 0, 0, WIN_UNCHANGED, 0, 0, 0},
    };
    // clang-format on
    for (const NavCase &c : vertical) {
        // With 40 rows and a view of 10, scroll_row stops at 30. Paging down from 28 therefore
        // moves two rows, and field 28, now above the view, gives way to field 30. Scrolling up
        // from 10 to 8 shows rows 8 to 17, so field 19 is replaced by 17. A negative count at the
        // top reports a change although the row stays 0.
        SCOPED_TRACE(c.name);
        Window *w = open(form(40, true));
        win_set_height(w, 10);
        w->scroll_row = c.scroll_row;
        w->cur_field = c.cur_field;
        // The scroll position and current field were set directly, so the cursor has to be brought
        // in line with them before the step.
        win_update_cursor(w);
        EXPECT_EQ(c.op(w), c.result);
        EXPECT_EQ(w->scroll_row, c.new_scroll_row);
        EXPECT_EQ(w->cur_field, c.new_field);
    }

    // One row of fields at columns 0, 20, 40, 60; image 80 columns, viewport 20.
    Image *row = keep(img_create());
    // The x at column 79 makes the image 80 columns wide, so with a view of 20 the last scroll
    // position is 60.
    img_printf(row, "@f[AAAA]@p[0,20]@f[BBBB]@p[0,40]@f[CCCC]@p[0,60]@f[DDDD]@p[0,79]x", nullptr, nullptr, nullptr,
               nullptr, nullptr, nullptr, nullptr, nullptr);
    img_finish(row);
    // clang-format off
    const NavCase horizontal[] = {
        {"scroll right 25", [](Window *w) { return win_scroll_right(w, 25); }, 0, 0, 0, WIN_CHANGED, 0, 25, 2},
        {"scroll right at the end", [](Window *w) { return win_scroll_right(w, 5); }, 3, 0, 60, WIN_UNCHANGED, 0,
         60, 3},
        {"scroll left 25", [](Window *w) { return win_scroll_left(w, 25); }, 2, 0, 25, WIN_CHANGED, 0, 0, 0},
        {"scroll left keeps a field in view", [](Window *w) { return win_scroll_left(w, 5); }, 2, 0, 40,
         WIN_CHANGED, 0, 35, 2},
    };
    // clang-format on
    for (const NavCase &c : horizontal) {
        // Scrolling right by 25 shows columns 25 to 44. Fields 0 and 1 are then out on the left,
        // and field 2 at column 40 becomes current. Scrolling left from 40 to 35 keeps column 40
        // in view, so field 2 stays.
        SCOPED_TRACE(c.name);
        Window *w = open(row);
        win_set_width(w, 20);
        w->scroll_col = c.scroll_col;
        w->cur_field = c.cur_field;
        EXPECT_EQ(c.op(w), c.result);
        EXPECT_EQ(w->scroll_col, c.new_scroll_col);
        EXPECT_EQ(w->cur_field, c.new_field);
    }
}

TEST_F(ViewTest, PagingAtTheEndsDrawsNothing)
{
    Window *w = open(form(40, true));
    win_set_height(w, 10);
    install_recorder();
    EXPECT_EQ(win_page_up(w), WIN_UNCHANGED);
    // The last position for 40 rows in a view of 10, from which there is nothing left to page down
    // to.
    w->scroll_row = 30;
    EXPECT_EQ(win_page_down(w), WIN_UNCHANGED);
    EXPECT_EQ(rec.calls, 0);
}

TEST_F(ViewTest, PagingWithoutFieldsScrollsTheView)
{
    Window *w = open(form(25, false));
    win_set_height(w, 10);
    EXPECT_EQ(win_page_down(w), WIN_CHANGED);
    EXPECT_EQ(w->scroll_row, 10);
    EXPECT_EQ(win_page_down(w), WIN_CHANGED);
    // The second page is cut short: 25 rows less the 10 in view leave 15 as the last position, not
    // 20.
    EXPECT_EQ(w->scroll_row, 15);
    EXPECT_EQ(win_scroll_up(w, 4), WIN_CHANGED);
    EXPECT_EQ(w->scroll_row, 11);
    // In a window without fields cur_field is -1, and scrolling must not set it to a field that
    // does not exist.
    EXPECT_EQ(w->cur_field, -1);
}

TEST_F(ViewTest, ScrollDownByANegativeCountRedrawsTheWholeViewport)
{
    Window *w = open(form(40, true));
    win_set_height(w, 10);
    install_recorder();
    // At the top there are no rows to go back to, but the step still counts as a change and draws
    // the ten rows anew, without a driver scroll.
    EXPECT_EQ(win_scroll_down(w, -1), WIN_CHANGED);
    EXPECT_TRUE(rec.scrolls.empty());
    EXPECT_EQ(rows_written().size(), 10u);
}

TEST_F(ViewTest, ARefusingLeaveHookStopsPagingWhileEditing)
{
    Window *w = open(form(40, true));
    win_set_height(w, 10);
    w->flags |= WIN_EDITING;
    allow_leave = false;
    install_recorder();
    EXPECT_EQ(win_page_down(w), WIN_REFUSED);
    EXPECT_EQ(win_scroll_down(w, 5), WIN_REFUSED);
    // The leave hook is asked before anything moves, so a refusal leaves the view, the current
    // field and the screen as they were.
    EXPECT_EQ(w->scroll_row, 0);
    EXPECT_EQ(w->cur_field, 0);
    EXPECT_EQ(rec.calls, 0);
    EXPECT_EQ(hook_log, "L0 L0 ");

    allow_leave = true;
    hook_log.clear();
    EXPECT_EQ(win_page_down(w), WIN_CHANGED);
    EXPECT_EQ(w->cur_field, 10);
    // Field 0 is out of view after paging, so the move runs its leave hook and then the enter hook
    // of field 10.
    EXPECT_EQ(hook_log, "L0 E10 ");

    // Outside the edit loop no hook runs.
    w->flags = 0;
    hook_log.clear();
    // The hook would refuse if it were asked. Paging up succeeds anyway, since outside editing it
    // is not called.
    allow_leave = false;
    EXPECT_EQ(win_page_up(w), WIN_CHANGED);
    EXPECT_EQ(w->cur_field, 0);
    EXPECT_EQ(hook_log, "");
}

}  // namespace
