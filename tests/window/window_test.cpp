// Window records: placement and clipping at open, attributes, margins and
// moving, sizing, saving and restoring the screen under a window, loading
// text, closing, and the fatal codes.
#include <cstring>
#include <functional>

#include "window_fixture.h"

namespace {

using WindowRecordTest = WindowTest;

// The corners are inclusive screen coordinates, so an image of 3 rows by 10 columns that opens at
// (0, 0) ends at bottom 2, right 9.
struct OpenCase {
    int rows, cols;
    std::int16_t bottom, right;
};

TEST_F(WindowRecordTest, OpenSizesTheViewportToTheImageClippedToTheScreen)
{
    const OpenCase cases[] = {
        {3, 10, 2, 9},      // smaller than the screen: the image's size at the corner
        {25, 80, 24, 79},   // exactly the screen
        {27, 100, 24, 79},  // larger: clipped
    };
    for (const OpenCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.cols));
        Window *w = open(keep(make_lines_image(c.rows, c.cols)));
        EXPECT_EQ(w->top, 0);
        EXPECT_EQ(w->left, 0);
        EXPECT_EQ(w->bottom, c.bottom);
        EXPECT_EQ(w->right, c.right);
        // Lines built by make_lines_image hold no fields, and -1 in both members is how a window
        // says that it has no current field and no current slot.
        EXPECT_EQ(w->cur_field, -1);
        EXPECT_EQ(w->cur_slot, -1);
        EXPECT_EQ(w->scroll_row, 0);
        EXPECT_EQ(w->flags, 0);
        EXPECT_EQ(w->result, -1);
        EXPECT_EQ(w->help_context, 0);
        EXPECT_EQ(w->back_attr, 0x07);
        EXPECT_EQ(w->field_attr, 0x07);
        EXPECT_EQ(w->current_attr, 0x70);
        EXPECT_EQ(w->border, nullptr);
        EXPECT_EQ(win_is_valid(w), 1);
    }
}

// A slot's screen column counts the fixed text before it: the field starts at column 5 and "ab"
// takes two columns, so the cursor lands on column 7. A field without slots can still be the
// current one, and then cur_slot is -1 while cur_field is 0.
TEST_F(WindowRecordTest, OpenPutsTheCursorOnTheFirstFieldsFirstSlot)
{
    Image *image = keep(img_create());
    img_printf(image, "@p[2,5]@f[ab##]@p[3,0]@f[label]", nullptr, nullptr, nullptr, nullptr);
    img_finish(image);
    Window *w = open(image);
    EXPECT_EQ(w->field_count, 2);
    EXPECT_EQ(w->cur_field, 0);
    EXPECT_EQ(w->cur_slot, 0);
    EXPECT_EQ(w->cursor_row, 2);
    EXPECT_EQ(w->cursor_col, 7);

    Image *labels = keep(img_create());
    img_printf(labels, "@p[1,4]@f[label]", nullptr, nullptr);
    img_finish(labels);
    Window *l = open(labels);
    EXPECT_EQ(l->cur_field, 0);
    EXPECT_EQ(l->cur_slot, -1);
}

TEST_F(WindowRecordTest, OpenFailsCleanlyWithoutMemory)
{
    Image *image = keep(make_lines_image(2, 5));
    // The fault is armed only after the image is built, so the allocation that fails is the first
    // one win_open makes. The test calls win_open directly because the fixture's open() expects a
    // window and would queue the null pointer for closing at teardown.
    mem_fail_nth(1);
    EXPECT_EQ(win_open(image), nullptr);
    mem_fail_off();
}

TEST_F(WindowRecordTest, SetAttributesStoresTheThreeBytesInOrder)
{
    Window *w = open(keep(make_lines_image(2, 5)));
    // The arguments run field, background, current. Three different values make any swap between
    // them show up.
    win_set_attributes(w, 0x1E, 0x17, 0x71);
    EXPECT_EQ(w->field_attr, 0x1E);
    EXPECT_EQ(w->back_attr, 0x17);
    EXPECT_EQ(w->current_attr, 0x71);
}

// Here row and col are what win_move is asked for, while top and left are where the viewport ends
// up. With a frame the two differ by the margins: a request for (18, 68) puts the viewport at (19,
// 69).
struct MoveCase {
    const char *name;
    bool framed;  // double frame, margins (-1, -1, 1, 1)
    std::int16_t row, col;
    int result;
    std::int16_t top, left;
};

// A result of 0 does not mean that the window stayed put: it still takes the requested position at
// its full size. For the plain window, column 70 gives right edge 79 and fits, while column 71
// gives 80 and reports 0. The frame adds one cell on each side, so the framed window at (18, 68)
// spans rows 18 to 24 and columns 68 to 79, exactly up to the screen's edges.
TEST_F(WindowRecordTest, MoveKeepsTheSizeAndReportsWhetherTheFrameFits)
{
    // The image is 5 rows by 10 columns.
    const MoveCase cases[] = {
        {"plain inside", false, 3, 4, 1, 3, 4},
        {"plain at the last column", false, 20, 70, 1, 20, 70},
        {"plain past the right edge", false, 0, 71, 0, 0, 71},
        {"plain past the bottom", false, 21, 0, 0, 21, 0},
        {"framed at the corner", true, 0, 0, 1, 1, 1},
        {"framed touching the edges", true, 18, 68, 1, 19, 69},
        {"framed one column too far", true, 0, 69, 0, 1, 70},
        {"framed one row too far", true, 19, 0, 0, 20, 1},
    };
    for (const MoveCase &c : cases) {
        SCOPED_TRACE(c.name);
        Window *w = open(keep(make_lines_image(5, 10)));
        // The border must be set before the move, since win_move places the outer corner of the
        // frame, not the viewport, on the requested cell.
        if (c.framed) {
            ASSERT_NE(win_set_border(w, win_double_frame), nullptr);
        }
        EXPECT_EQ(win_move(w, c.row, c.col), c.result);
        EXPECT_EQ(w->top, c.top);
        EXPECT_EQ(w->left, c.left);
        EXPECT_EQ(w->bottom, c.top + 4);
        EXPECT_EQ(w->right, c.left + 9);
        std::int16_t t, l, b, r;
        win_get_frame_rect(w, &t, &l, &b, &r);
        EXPECT_EQ(t, c.framed ? c.row : c.top);
        EXPECT_EQ(l, c.framed ? c.col : c.left);
        EXPECT_EQ(win_frame_width(w), c.framed ? 12 : 10);
        EXPECT_EQ(win_frame_height(w), c.framed ? 7 : 5);
    }
}

// The edit cursor is kept in screen coordinates, so a move has to shift it. The slot lies at row
// 1, column 3 of the image (column 2 plus the "x"), which gives (11, 23) for a window at (10, 20).
TEST_F(WindowRecordTest, MoveRecomputesTheEditCursor)
{
    Image *image = keep(img_create());
    img_printf(image, "@p[1,2]@f[x#]", nullptr, nullptr);
    img_finish(image);
    Window *w = open(image);
    win_move(w, 10, 20);
    EXPECT_EQ(w->cursor_row, 11);
    EXPECT_EQ(w->cursor_col, 23);
}

TEST_F(WindowRecordTest, HeightAndWidthNotifyTheBorderFirstAndDoNotClip)
{
    reset_border_log();
    // The margins are read when the border procedure gets BP_INIT, so they must be set before
    // win_set_border. With all four at zero the frame and the viewport coincide, and win_move puts
    // top and left at exactly 20 and 70.
    log_margins[0] = log_margins[1] = log_margins[2] = log_margins[3] = 0;
    Window *w = open(keep(make_lines_image(5, 10)));
    win_set_border(w, logging_border);
    win_move(w, 20, 70);
    win_set_height(w, 12);
    win_set_width(w, 30);
    // The far edges are start plus size minus one: 20 + 12 - 1 = 31 and 70 + 30 - 1 = 99, both
    // beyond the last row 24 and the last column 79.
    EXPECT_EQ(w->bottom, 31);
    EXPECT_EQ(w->right, 99);
    // The first entry comes from setting the border; the move adds none, so the two size messages
    // follow directly.
    ASSERT_EQ(border_log.size(), 3u);
    EXPECT_EQ(border_log[1].message, BP_SET_HEIGHT);
    EXPECT_EQ(border_log[1].value, 12);
    EXPECT_EQ(border_log[2].message, BP_SET_WIDTH);
    EXPECT_EQ(border_log[2].value, 30);
}

TEST_F(WindowRecordTest, SaveAndRestoreUnderPutTheScreenBack)
{
    Image *backdrop = keep(make_lines_image(25, 80));
    Window *back = open(backdrop);
    win_show(back, 1, 1, 1, 1);
    std::vector<std::string> before = headless_screen();
    // The cursor is put at a known cell before the save because win_restore_under is expected to
    // bring back its position as well as the cells.
    drv_set_cursor(4, 9);

    Image *popup = keep(img_create());
    img_printf(popup, "@c[\x1F]POP-UP TEXT\nSECOND");
    img_finish(popup);
    Window *w = open(popup);
    win_set_border(w, win_double_frame);
    win_move(w, 5, 30);
    // The save comes after the border and the move, so that it covers the final frame, and before
    // win_show, which overwrites those cells.
    ASSERT_EQ(win_save_under(w), 1);
    win_show(w, 1, 1, 1, 1);
    EXPECT_EQ(screen_text(6, 31, 11), "POP-UP TEXT");
    EXPECT_EQ(headless_char(5, 30), 0xC9);

    win_restore_under(w);
    EXPECT_EQ(headless_screen(), before);
    int row, col;
    headless_cursor(&row, &col);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(col, 9);
    EXPECT_EQ(saved_depth, 0);
}

// Only the part of the frame that is on the screen is saved: columns 74 to 79 make a width of 6,
// and rows 21 to 24 a height of 4.
TEST_F(WindowRecordTest, SaveUnderClipsTheFrameAtTheScreenEdges)
{
    Window *w = open(keep(make_lines_image(5, 10)));
    win_set_border(w, win_double_frame);
    win_move(w, 21, 74);  // frame (21, 74) - (27, 85)
    ASSERT_EQ(win_save_under(w), 1);
    // The saved rectangles form a stack whose newest block is at saved_depth - 1. The depth must
    // be read before win_restore_under, which pops the block.
    const SavedRect *block = static_cast<const SavedRect *>(saved_stack->slots[saved_depth - 1]);
    EXPECT_EQ(block->width, 6);
    EXPECT_EQ(block->height, 4);
    win_restore_under(w);
    EXPECT_EQ(saved_depth, 0);
}

TEST_F(WindowRecordTest, LoadTextReplacesTheLinesAndResizesTheViewport)
{
    reset_border_log();
    Window *w = open(keep(make_lines_image(5, 10)));
    win_set_border(w, logging_border);
    win_move(w, 2, 2);
    // Nonzero scroll offsets are planted so that the checks below prove that loading resets them.
    w->scroll_row = 3;
    w->scroll_col = 1;
    const char source[] = "ab\ncde\n";
    char *text = static_cast<char *>(mem_alloc(sizeof source));
    std::memcpy(text, source, sizeof source);
    // The attributes run parallel to the text, one byte for each character including the
    // terminating null.
    std::uint8_t *attrs = static_cast<std::uint8_t *>(mem_calloc(sizeof source, 1));
    char *old_text = nullptr;
    std::uint8_t *old_attrs = nullptr;
    // The window's previous buffers come back through the last two arguments, and the caller has
    // to free them. The new pair is not freed here after the call.
    win_load_text(w, text, attrs, &old_text, &old_attrs);
    EXPECT_NE(old_text, nullptr);
    EXPECT_NE(old_attrs, nullptr);
    mem_free(old_text);
    mem_free(old_attrs);
    EXPECT_EQ(w->scroll_row, 0);
    EXPECT_EQ(w->scroll_col, 0);
    // Two lines end one row below the top. The width is 4, one more than the three characters of
    // the longest line "cde", so right is left + 3.
    EXPECT_EQ(w->bottom, w->top + 1);
    EXPECT_EQ(w->right, w->left + 3);
    ASSERT_EQ(border_log.size(), 3u);
    EXPECT_EQ(border_log[1].message, BP_SET_HEIGHT);
    EXPECT_EQ(border_log[1].value, 2);
    EXPECT_EQ(border_log[2].message, BP_SET_WIDTH);
    EXPECT_EQ(border_log[2].value, 4);
}

TEST_F(WindowRecordTest, ClosingSendsDestroyAndLeavesTheImageAndScreen)
{
    reset_border_log();
    Image *image = keep(make_lines_image(2, 6));
    Window *w = open(image);
    win_set_border(w, logging_border);
    win_show(w, 1, 1, 1, 1);
    // The fixture's close() also takes the window off the teardown list; a second win_close on it
    // would be fatal with code 124.
    close(w);
    // The log holds one message each from setting the border, showing the window and closing it.
    ASSERT_EQ(border_log.size(), 3u);
    EXPECT_EQ(border_log[2].message, BP_DESTROY);
    EXPECT_EQ(img_is_valid(image), 1);
    EXPECT_EQ(screen_text(1, 1, 6), "L0cdef");  // inside the logging frame
}

// Operations that check the window, with the code each raises for an invalid one.
struct CheckedOp {
    const char *name;
    std::int16_t code;
    std::function<void(Window *)> call;
};

// The list is built on the first call and shared by the tests below. Each operation has a code of
// its own, so a code identifies the caller. The other arguments are chosen to be acceptable, such
// as a height of 3, because a bad one has a separate fatal code.
const std::vector<CheckedOp> &checked_ops()
{
    static const std::vector<CheckedOp> ops = {
        {"win_close", 101, [](Window *w) { win_close(w); }},
        {"win_set_attributes", 141, [](Window *w) { win_set_attributes(w, 1, 2, 3); }},
        {"win_set_height", 144, [](Window *w) { win_set_height(w, 3); }},
        {"win_move", 146, [](Window *w) { win_move(w, 1, 1); }},
        {"win_set_width", 149, [](Window *w) { win_set_width(w, 3); }},
        {"win_save_under", 26, [](Window *w) { win_save_under(w); }},
        {"win_restore_under", 25, [](Window *w) { win_restore_under(w); }},
        {"win_set_border", 134, [](Window *w) { win_set_border(w, nullptr); }},
        {"win_border_message", 202, [](Window *w) { win_border_message(w, BP_DRAW, 0, nullptr); }},
        {"win_show", 29, [](Window *w) { win_show(w, 1, 1, 1, 1); }},
        {"win_scroll", 30, [](Window *w) { win_scroll(w, 1, 0); }},
        {"win_set_field", 117, [](Window *w) { win_set_field(w, 0); }},
        {"win_reveal_field", 136, [](Window *w) { win_reveal_field(w, 0); }},
        {"win_page_down", 126, [](Window *w) { win_page_down(w); }},
        {"win_page_up", 128, [](Window *w) { win_page_up(w); }},
        {"win_scroll_right", 137, [](Window *w) { win_scroll_right(w, 1); }},
        {"win_scroll_down", 138, [](Window *w) { win_scroll_down(w, 1); }},
        {"win_scroll_left", 139, [](Window *w) { win_scroll_left(w, 1); }},
        {"win_scroll_up", 140, [](Window *w) { win_scroll_up(w, 1); }},
        {"win_edit", 108, [](Window *w) { win_edit(w); }},
        {"win_first_field", 106, [](Window *w) { win_first_field(w); }},
        {"win_last_field", 107, [](Window *w) { win_last_field(w); }},
        {"win_next_field", 119, [](Window *w) { win_next_field(w); }},
        {"win_prev_field", 103, [](Window *w) { win_prev_field(w); }},
        {"win_goto_field", 114, [](Window *w) { win_goto_field(w, 0); }},
        {"win_move_field", 122, [](Window *w) { win_move_field(w, 0); }},
        {"win_set_slot", 23, [](Window *w) { win_set_slot(w, 0); }},
        {"win_echo_char", 24, [](Window *w) { win_echo_char(w, 'x'); }},
        {"win_prev_slot", 102, [](Window *w) { win_prev_slot(w); }},
        {"win_goto_slot", 112, [](Window *w) { win_goto_slot(w, 0); }},
        {"win_next_slot", 118, [](Window *w) { win_next_slot(w); }},
        {"win_overtype_char", 123, [](Window *w) { win_overtype_char(w, 'x'); }},
        {"win_insert_char", 130, [](Window *w) { win_insert_char(w, 'x'); }},
        {"win_delete_char", 132, [](Window *w) { win_delete_char(w); }},
    };
    return ops;
}

TEST_F(WindowRecordTest, EveryCheckingOperationRaisesItsCodeForAnInvalidWindow)
{
    Image *image = keep(img_create());
    img_printf(image, "@f[##]", nullptr, nullptr);
    img_finish(image);
    for (const CheckedOp &op : checked_ops()) {
        SCOPED_TRACE(op.name);
        // The damage is done to a copy on the stack, so the opened window stays valid for
        // teardown. EXPECT_FATAL runs the call in a child process, which lets the loop go on after
        // each fatal exit.
        Window bad = *open(image);
        bad.cur_field = 7;  // outside the image's one field
        EXPECT_EQ(win_is_valid(&bad), 0);
        EXPECT_FATAL(op.call(&bad), op.code);
        EXPECT_FATAL(op.call(nullptr), op.code);
    }
}

// A closed window raises 124 whatever the operation, in place of the operation's own code. Even
// win_is_valid ends the process here, although it returns 0 for a damaged record. The windows come
// from win_open directly, so teardown does not close them again.
TEST_F(WindowRecordTest, EveryCheckingOperationOnAClosedWindowRaises124)
{
    Image *image = keep(img_create());
    img_printf(image, "@f[##]", nullptr, nullptr);
    img_finish(image);
    Window *with_fields = win_open(image);
    Window *without = win_open(keep(make_lines_image(2, 4)));
    win_close(with_fields);
    win_close(without);
    for (const CheckedOp &op : checked_ops()) {
        SCOPED_TRACE(op.name);
        EXPECT_FATAL(op.call(with_fields), 124);
    }
    EXPECT_FATAL(win_is_valid(without), 124);
    EXPECT_FATAL(win_move(without, 0, 0), 124);
}

TEST_F(WindowRecordTest, AWindowClosedLongAgoIsStillRecognisedWithoutReadingFreedMemory)
{
    Image *image = keep(make_lines_image(2, 4));
    Window *first = win_open(image);
    win_close(first);
    // Enough further closes to push the first record out of the quarantine.
    for (int i = 0; i < 200; ++i)
        win_close(win_open(image));
    EXPECT_FATAL(win_show(first, 1, 1, 1, 1), 124);
    char *old_text = nullptr;
    std::uint8_t *old_attrs = nullptr;
    // The null text and attributes are never reached: the check for a closed window has to come
    // first for 124 to be raised.
    EXPECT_FATAL(win_load_text(first, nullptr, nullptr, &old_text, &old_attrs), 124);
}

// The window is valid here, so these codes belong to the arguments: a height of 0 gives 145, where
// an invalid window gives 144. A negative position is fatal, unlike one too far right or down, for
// which win_move returns 0.
TEST_F(WindowRecordTest, BadArgumentsAreFatal)
{
    Window *w = open(keep(make_lines_image(5, 10)));
    EXPECT_FATAL(win_set_height(w, 0), 145);
    EXPECT_FATAL(win_set_height(w, -3), 145);
    EXPECT_FATAL(win_set_width(w, 0), 150);
    EXPECT_FATAL(win_move(w, -1, 0), 148);
    EXPECT_FATAL(win_move(w, 0, -1), 148);
    EXPECT_FATAL(win_restore_under(w), 163);  // nothing saved
}

}  // namespace
