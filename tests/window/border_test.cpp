// Border procedures: attaching and replacing borders, messages, the line
// writer, and the four procedures as they draw on the screen.
#include <cstring>

#include "image/text.h"
#include "window_fixture.h"

namespace {

// Tests how borders attach to windows, answer messages and draw. Apart from the line writer's
// test, each opens a window on a small image of lines, gives it a border and checks the window's
// fields, the cells of the headless screen, or a log: border_log for messages to logging_border,
// rec for driver calls after install_recorder. Allocation failures are armed just before the call
// under test and switched off right after it, because mem_fail_nth counts from its own call.
class BorderTest : public WindowTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first; the log is then emptied so that entry 0 is the test's own
        // first message.
        WindowTest::SetUp();
        reset_border_log();
    }
};

TEST_F(BorderTest, SetBorderReplacesTheOldBorderAndNullRemovesIt)
{
    Window *w = open(keep(make_lines_image(3, 8)));
    WindowBorder *b = win_set_border(w, logging_border);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(w->border, b);
    EXPECT_EQ(b->proc, logging_border);
    EXPECT_EQ(b->data, nullptr);
    EXPECT_EQ(w->top, 1);  // moved off the screen edge by the margins
    EXPECT_EQ(w->left, 1);
    EXPECT_NE(win_set_border(w, win_double_frame), nullptr);
    // logging_border hears of its attachment and then of its removal; the double frame that takes
    // its place logs nothing.
    ASSERT_EQ(border_log.size(), 2u);
    EXPECT_EQ(border_log[0].message, BP_INIT);
    EXPECT_EQ(border_log[1].message, BP_DESTROY);
    // Null is the normal answer to a removal here, not a sign of failure.
    EXPECT_EQ(win_set_border(w, nullptr), nullptr);
    EXPECT_EQ(w->border, nullptr);
    EXPECT_EQ(w->top, 1);  // removing the border does not move the viewport back
}

TEST_F(BorderTest, AttachTakesTheBackgroundAttribute)
{
    Window *w = open(keep(make_lines_image(3, 8)));
    // The three attributes differ, so 0x4E in the border can only have come from the second one.
    win_set_attributes(w, 0x07, 0x4E, 0x70);
    EXPECT_EQ(win_set_border(w, win_double_frame)->attr, 0x4E);
}

TEST_F(BorderTest, ARefusedInitLeavesTheWindowWithoutABorderAndUnchanged)
{
    Window *w = open(keep(make_lines_image(3, 8)));
    log_init_result = 0;
    EXPECT_EQ(win_set_border(w, logging_border), nullptr);
    EXPECT_EQ(w->border, nullptr);
    // The viewport keeps the 3 by 8 size of the image at the screen's corner. Margins applied in
    // spite of the refusal would have moved it.
    EXPECT_EQ(w->top, 0);
    EXPECT_EQ(w->left, 0);
    EXPECT_EQ(w->bottom, 2);
    EXPECT_EQ(w->right, 7);
}

TEST_F(BorderTest, NoMemoryForTheRecordMeansNoBorder)
{
    Window *w = open(keep(make_lines_image(3, 8)));
    // The record is the first allocation of the attachment, so the procedure is never called and
    // not even BP_INIT is logged.
    mem_fail_nth(1);
    EXPECT_EQ(win_set_border(w, logging_border), nullptr);
    mem_fail_off();
    EXPECT_EQ(w->border, nullptr);
    EXPECT_TRUE(border_log.empty());
}

TEST_F(BorderTest, BorderMessageReachesTheProcedureOrReportsNoBorder)
{
    Window *w = open(keep(make_lines_image(3, 8)));
    // -1 says that there is no procedure to ask, which keeps it apart from the answers 0 and 1
    // that procedures give.
    EXPECT_EQ(win_border_message(w, BP_SET_TITLE, 0, "T"), -1);
    EXPECT_TRUE(border_log.empty());
    win_set_border(w, logging_border);
    EXPECT_EQ(win_border_message(w, BP_SET_TITLE, 5, "T"), 1);
    // Entry 0 is the BP_INIT of the attachment, so the title message is entry 1.
    ASSERT_EQ(border_log.size(), 2u);
    EXPECT_EQ(border_log[1].message, BP_SET_TITLE);
    EXPECT_EQ(border_log[1].value, 5);
    EXPECT_EQ(border_log[1].text, "T");
    // Detaching a border that the window does not have is a fatal error with code 200, while
    // sending it a message only reports -1.
    EXPECT_FATAL(win_detach_border(open(keep(make_lines_image(1, 1)))), 200);
}

TEST_F(BorderTest, WriteLinesSplitsAtNewlinesAndFillsEachLine)
{
    // Each case writes from row 2, column 5, width 4 onto a screen of dots.
    struct Case {
        const char *name;
        const char *text;
        std::int16_t row;
        const char *rows[4];  // rows 1 .. 4, columns 5 .. 8
    };
    // In the first case CDEFG is cut to the width of 4, and the final newline starts no further
    // line. In the fourth X falls on row -1 and Y on row 0, above the rows compared, so Z is on
    // row 1 and W on row 2.
    const Case cases[] = {
        {"two lines", "AB\nCDEFG\n", 2, {"....", "AB  ", "CDEF", "...."}},
        {"no final newline", "AB\nC", 2, {"....", "AB  ", "C   ", "...."}},
        {"empty line inside", "A\n\nB", 2, {"....", "A   ", "    ", "B   "}},
        {"negative rows skipped but counted", "X\nY\nZ\nW", -1, {"Z   ", "W   ", "....", "...."}},
        {"null text", nullptr, 2, {"....", "....", "....", "...."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh dots for each case: a cell the writer must leave alone still shows a dot, and
        // nothing is carried over from the case before.
        for (int r = 0; r < 6; ++r)
            scr_write_text(static_cast<std::int16_t>(r), 0, "..........", 0x07, 10, 0);
        win_write_lines(c.row, 5, c.text, 0x1F, 4);
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(screen_text(r + 1, 5, 4), c.rows[r]) << "row " << r + 1;
    }
    // Column 8 is the last of the four and lies beyond the text, so this checks that the fill
    // takes the attribute too.
    win_write_lines(2, 5, "AB", 0x1F, 4);
    EXPECT_EQ(headless_attr(2, 8), 0x1F);
}

// The cells of a frame rectangle's outline, clockwise from the top-left corner, as characters.
// The sides skip row skip_row (where a title separator joins them).
void expect_frame(int t, int l, int b, int r, const char *set, Attribute attr, int skip_row = -1)
{
    // set runs clockwise from the top left corner: the even indexes are corners, and 1, 3, 5 and 7
    // are the top, right, bottom and left sides.
    EXPECT_EQ(headless_char(t, l), static_cast<std::uint8_t>(set[0]));
    EXPECT_EQ(headless_char(t, r), static_cast<std::uint8_t>(set[2]));
    EXPECT_EQ(headless_char(b, r), static_cast<std::uint8_t>(set[4]));
    EXPECT_EQ(headless_char(b, l), static_cast<std::uint8_t>(set[6]));
    for (int c = l + 1; c < r; ++c) {
        EXPECT_EQ(headless_char(t, c), static_cast<std::uint8_t>(set[1])) << "top " << c;
        EXPECT_EQ(headless_char(b, c), static_cast<std::uint8_t>(set[5])) << "bottom " << c;
    }
    for (int row = t + 1; row < b; ++row) {
        if (row == skip_row)
            continue;
        EXPECT_EQ(headless_char(row, r), static_cast<std::uint8_t>(set[3])) << "right " << row;
        EXPECT_EQ(headless_char(row, l), static_cast<std::uint8_t>(set[7])) << "left " << row;
    }
    // The attribute is sampled at two opposite corners only.
    EXPECT_EQ(headless_attr(t, l), attr);
    EXPECT_EQ(headless_attr(b, r), attr);
}

// Both sets are in the order expect_frame reads. The double set has the same byte for opposite
// sides; the shadow set has four different ones, so exchanged sides would fail.
const char DOUBLE_SET[] = "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA";
const char SHADOW_SET[] = "\xDA\xC4\xB7\xBA\xBC\xCD\xD4\xB3";

TEST_F(BorderTest, DoubleFrameDrawsAroundTheViewportInItsAttribute)
{
    Window *w = open(keep(make_lines_image(2, 5)));
    win_set_attributes(w, 0x07, 0x1E, 0x70);
    win_set_border(w, win_double_frame);
    // Margins are offsets from the viewport's edges, hence negative at the top and left.
    EXPECT_EQ(w->border->top_margin, -1);
    EXPECT_EQ(w->border->left_margin, -1);
    EXPECT_EQ(w->border->bottom_margin, 1);
    EXPECT_EQ(w->border->right_margin, 1);
    // The position given is the frame's corner. The viewport of 2 rows by 5 columns then starts at
    // (4, 11), and the frame ends at (6, 16).
    win_move(w, 3, 10);
    win_show(w, 1, 1, 1, 1);
    expect_frame(3, 10, 6, 16, DOUBLE_SET, 0x1E);
    EXPECT_EQ(screen_text(4, 11, 5), "L0cde");

    // Only the low byte of the value is kept: 0x142 becomes 0x42.
    EXPECT_EQ(win_border_message(w, BP_SET_ATTR, 0x142, nullptr), 1);
    EXPECT_EQ(w->border->attr, 0x42);
    EXPECT_EQ(headless_attr(3, 10), 0x1E);  // nothing redrawn
    win_show(w, 0, 1, 0, 0);
    expect_frame(3, 10, 6, 16, DOUBLE_SET, 0x42);
}

TEST_F(BorderTest, ExplodingFrameGrowsInFourPausedStepsFromTheCentre)
{
    Window *w = open(keep(make_lines_image(5, 18)));  // frame of 20 columns by 7 rows
    win_set_attributes(w, 0x07, 0x30, 0x70);
    win_set_border(w, win_exploding_frame);
    win_move(w, 5, 10);  // frame (5, 10) - (11, 29)
    // Installed after the move, so that rec holds only the calls made by the show.
    install_recorder();
    win_show(w, 0, 1, 0, 0);

    struct Rect {
        std::int16_t t, l, b, r;
    };
    // Each rectangle is the frame shrunk by its inset: (2, 6) gives 5 + 2, 10 + 6, 11 - 2 and 29 -
    // 6. The third and fourth steps come to the same inset and are still drawn separately.
    const Rect steps[] = {
        {7, 16, 9, 23},   // inset (2, 6)
        {6, 14, 10, 25},  // (1, 4)
        {6, 13, 10, 26},  // (1, 3)
        {6, 13, 10, 26},  // (1, 3)
        {5, 10, 11, 29},  // the whole frame
    };
    ASSERT_EQ(rec.scrolls.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const ScrollCall &s = rec.scrolls[i];
        EXPECT_EQ(s.top, steps[i].t);
        EXPECT_EQ(s.left, steps[i].l);
        EXPECT_EQ(s.bottom, steps[i].b);
        EXPECT_EQ(s.right, steps[i].r);
        // A scroll by 0 lines blanks the whole rectangle, as in the BIOS.
        EXPECT_EQ(s.lines, 0);
        EXPECT_EQ(s.attr, 0x30);
    }
    // A pause (clock readings) follows each of the four steps, none the full frame.
    std::string order;
    // Cell writes are dropped and repeats merged, because the number of clock readings in a pause
    // may vary. S is a scroll and T a clock reading.
    for (char e : rec.events)
        if (e != 'W' && (order.empty() || order.back() != e))
            order += e;
    EXPECT_EQ(order, "STSTSTSTS");
    expect_frame(5, 10, 11, 29, SHADOW_SET, 0x30);
    EXPECT_EQ(headless_char(8, 20), ' ');
    EXPECT_EQ(headless_attr(8, 20), 0x30);
}

TEST_F(BorderTest, StatusLineWritesTheBottomRowUpToTheSecondLastColumn)
{
    Window *w = open(keep(make_lines_image(3, 8)));
    win_set_attributes(w, 0x07, 0x70, 0x70);
    win_set_border(w, win_status_line);
    EXPECT_EQ(w->top, 0);  // no margins
    EXPECT_EQ(win_frame_width(w), 8);
    // A row full of Z makes any cell that is not written visible; column 79 has to keep its Z
    // throughout.
    scr_write_text(24, 0, std::string(80, 'Z').c_str(), 0x07, 80, 0);

    EXPECT_EQ(win_border_message(w, BP_SET_STATUS, 0, "ENTER THE NAME"), 1);
    // 14 characters and 65 blanks make the 79 columns from 0 to 78.
    EXPECT_EQ(headless_row(24), "ENTER THE NAME" + std::string(65, ' ') + "Z");
    EXPECT_EQ(headless_attr(24, 0), 0x70);
    EXPECT_EQ(headless_attr(24, 78), 0x70);
    EXPECT_EQ(headless_attr(24, 79), 0x07);

    std::string longer(100, 'Q');
    win_border_message(w, BP_SET_STATUS, 0, longer.c_str());
    EXPECT_EQ(headless_row(24), std::string(79, 'Q') + "Z");

    win_border_message(w, BP_SET_STATUS, 0, nullptr);
    EXPECT_EQ(headless_row(24), std::string(79, ' ') + "Z");
    EXPECT_EQ(w->border->data, nullptr);
}

TEST_F(BorderTest, StatusLineDrawRewritesTheHeldTextOnly)
{
    Window *w = open(keep(make_lines_image(3, 8)));
    win_set_border(w, win_status_line);
    install_recorder();
    win_show(w, 0, 1, 0, 0);
    EXPECT_TRUE(rec.write_rows.empty());  // no text held
    win_border_message(w, BP_SET_STATUS, 0, "HELD");
    // Spoils the row, so that HELD can only come back from what the border holds.
    scr_write_text(24, 0, "overwritten", 0x07, 11, 0);
    win_show(w, 0, 1, 0, 0);
    EXPECT_EQ(screen_text(24, 0, 6), "HELD  ");
}

TEST_F(BorderTest, StatusLineWithoutMemoryHoldsNoText)
{
    Window *w = open(keep(make_lines_image(3, 8)));
    win_set_border(w, win_status_line);
    win_border_message(w, BP_SET_STATUS, 0, "OLD");
    // The failure hits the new text. The old one is given up as well, so the border ends with no
    // text rather than with OLD.
    mem_fail_nth(1);
    EXPECT_EQ(win_border_message(w, BP_SET_STATUS, 0, "NEW"), 0);
    mem_fail_off();
    EXPECT_EQ(w->border->data, nullptr);
}

TEST_F(BorderTest, TitledFrameReservesThreeColumnsAndDrawsSeparatorAndArrowColumn)
{
    Window *w = open(keep(make_lines_image(3, 10)));
    win_set_border(w, win_titled_frame);
    // The left side takes the frame in column 0, the arrow column in 1 and its separator in 2. The
    // ten text columns are 3 to 12, with the right side in 13.
    EXPECT_EQ(w->top, 1);
    EXPECT_EQ(w->left, 3);
    win_show(w, 0, 1, 1, 0);
    expect_frame(0, 0, 4, 13, SHADOW_SET, 0x07);
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(headless_char(r, 1), ' ');
        EXPECT_EQ(headless_char(r, 2), 0xB3);
    }
    EXPECT_EQ(screen_text(1, 3, 10), "L0cdefghij");
}

TEST_F(BorderTest, TitledFrameTitleRowsAndSeparator)
{
    Window *w = open(keep(make_lines_image(3, 10)));  // frame 14 columns wide: titles of 12
    win_set_border(w, win_titled_frame);
    // SELECT ONE OF would need 13 columns, so OF begins the second row.
    ASSERT_EQ(win_border_message(w, BP_SET_TITLE, 0, "SELECT ONE OF THESE"), 1);
    // Two title rows, the separator and the top of the frame.
    EXPECT_EQ(w->border->top_margin, -4);
    EXPECT_EQ(w->top, 1);  // the title does not move the viewport
    // The new margin takes effect with the next move: the frame's top goes to row 0 and the
    // viewport to row 4.
    win_move(w, 0, 0);
    EXPECT_EQ(w->top, 4);
    win_show(w, 0, 1, 1, 0);
    EXPECT_EQ(screen_text(1, 1, 12), "SELECT ONE  ");
    EXPECT_EQ(screen_text(2, 1, 12), "OF THESE    ");
    EXPECT_EQ(headless_char(3, 0), 0xC3);
    EXPECT_EQ(headless_char(3, 1), 0xC4);
    EXPECT_EQ(headless_char(3, 12), 0xC4);
    EXPECT_EQ(headless_char(3, 13), 0xB6);
    EXPECT_EQ(headless_char(4, 2), 0xB3);
    EXPECT_EQ(screen_text(4, 3, 3), "L0c");
    // Row 3 is skipped because the separator's joints, checked above, replace the plain sides
    // there.
    expect_frame(0, 0, 7, 13, SHADOW_SET, 0x07, 3);

    // Without a title its rows and the separator go, and only the frame's own row remains.
    ASSERT_EQ(win_border_message(w, BP_SET_TITLE, 0, nullptr), 1);
    EXPECT_EQ(w->border->top_margin, -1);
}

TEST_F(BorderTest, TitledFrameBreaksALongWordAsTheWrapperDoes)
{
    Window *w = open(keep(make_lines_image(3, 10)));
    win_set_border(w, win_titled_frame);
    const char *title = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::int16_t lines = 0;
    // The expected break comes from txt_wrap at the same width, so the test does not depend on how
    // it splits a long word.
    char *wrapped = txt_wrap(title, &lines, 12);
    ASSERT_NE(wrapped, nullptr);
    ASSERT_GT(lines, 1);
    win_border_message(w, BP_SET_TITLE, 0, title);
    // The 2 stands for the separator and the top of the frame.
    EXPECT_EQ(w->border->top_margin, -(lines + 2));
    win_move(w, 0, 0);
    win_show(w, 0, 1, 0, 0);
    std::string first(wrapped, std::strcspn(wrapped, "\n"));
    EXPECT_EQ(screen_text(1, 1, static_cast<int>(first.size())), first);
    mem_free(wrapped);
}

TEST_F(BorderTest, TitledFrameArrowsFollowTheScrollPosition)
{
    Window *w = open(keep(make_lines_image(10, 10)));
    win_set_border(w, win_titled_frame);
    win_set_height(w, 4);  // rows 1 .. 4; arrows in column 1
    win_show(w, 0, 1, 1, 0);
    struct Case {
        std::int16_t scroll_to;
        std::uint8_t top_cell, bottom_cell;
    };
    // Ten lines in 4 rows scroll from 0 to 6: nothing is hidden above at 0 or below at 6, and both
    // arrows show at 3. The return to 0 checks that the upper arrow is erased again.
    const Case cases[] = {{0, ' ', 0x1F}, {3, 0x1E, 0x1F}, {6, 0x1E, ' '}, {0, ' ', 0x1F}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scroll_to);
        install_recorder();
        // win_scroll takes a distance, not a target: going from 6 to 0 passes -6.
        win_scroll(w, static_cast<std::int16_t>(c.scroll_to - w->scroll_row), 0);
        EXPECT_EQ(headless_char(1, 1), c.top_cell);
        EXPECT_EQ(headless_char(4, 1), c.bottom_cell);
        // Scrolling touches only the arrow cells of the border, never the frame.
        for (int row : rows_written())
            EXPECT_TRUE(row >= 1 && row <= 4) << row;
        // Takes the recorder out, so that the next round installs its own over the default driver.
        drv_current = &default_driver;
    }
}

TEST_F(BorderTest, TitledFrameWithoutMemoryKeepsNothing)
{
    Window *w = open(keep(make_lines_image(3, 10)));
    mem_fail_nth(2);  // the record succeeds, the private data fails
    EXPECT_EQ(win_set_border(w, win_titled_frame), nullptr);
    mem_fail_off();
    EXPECT_EQ(w->border, nullptr);

    win_set_border(w, win_titled_frame);
    win_border_message(w, BP_SET_TITLE, 0, "FIRST");
    // The record and private data exist by now, so the first allocation is the one for the new
    // title.
    mem_fail_nth(1);
    EXPECT_EQ(win_border_message(w, BP_SET_TITLE, 0, "SECOND"), 0);
    mem_fail_off();
    // FIRST is lost too: one title row would have left the margin at -3.
    EXPECT_EQ(w->border->top_margin, -1);
}

}  // namespace
