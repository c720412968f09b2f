// Placing the emulated screen in the terminal, and the cursor shapes.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "display/driver.h"
#include "platform/pc/pc.h"
#include "platform/terminal/term_screen.h"

namespace {

// Checks how a 25x80 emulated screen is fitted into a terminal of another size, what notice
// replaces it when the terminal is too small, and which cursor the terminal should show. The
// layout and notice tests pass plain numbers. The cursor tests go through the emulated PC: power
// on an adapter, reset the driver, set position and shape, then translate the resulting video
// state together with a layout. That PC state is shared by the tests, so they set it up before use
// and reset it at the end.
TEST(ScreenLayout, CentredWhenLargerCutWhenSmaller)
{
    const struct {
        int term_rows, term_cols, top, left, rows, cols;
    } cases[] = {
        {25, 80, 0, 0, 25, 80}, {30, 100, 2, 10, 25, 80}, {24, 80, 0, 0, 24, 80},    {20, 70, 0, 0, 20, 70},
        {26, 81, 0, 0, 25, 80}, {27, 83, 1, 1, 25, 80},   {60, 200, 17, 60, 25, 80}, {1, 1, 0, 0, 1, 1},
        {40, 60, 7, 0, 25, 60}, {0, 0, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        // Each axis is handled by itself. Spare room is halved and rounded down: 30 rows leave 5,
        // so top is 2, and 83 columns leave 3, so left is 1. Where there is no room to spare the
        // offset is 0 and the size is cut, so 40 rows by 60 columns gives top 7, left 0 and 25x60.
        TermLayout l = term_screen_layout(c.term_rows, c.term_cols, 25, 80);
        SCOPED_TRACE(testing::Message() << c.term_cols << "x" << c.term_rows);
        EXPECT_EQ(l.top, c.top);
        EXPECT_EQ(l.left, c.left);
        EXPECT_EQ(l.rows, c.rows);
        EXPECT_EQ(l.columns, c.cols);
    }
}

// Every row but the PC's last, and the whole width: a smaller terminal gets the notice.
TEST(ScreenLayout, NoticeBelowTheSmallestSize)
{
    const struct {
        int term_rows, term_cols;
        const char *notice;  // null: none
    } cases[] = {
        {25, 80, nullptr},
        {24, 80, nullptr},
        {30, 100, nullptr},
        {23, 80, "BRAXOL needs 80x24; this terminal is 80x23"},
        {24, 79, "BRAXOL needs 80x24; this terminal is 79x24"},
        {20, 60, "BRAXOL needs 80x24; this terminal is 60x20"},
        {12, 42, "BRAXOL needs 80x24; this terminal is 42x12"},
        {12, 41, "BRAXOL needs 80x24; this is 41x12"},
        {12, 32, "needs 80x24; this is 32x12"},
        {12, 25, "needs 80x24, have 25x12"},
        {12, 20, "needs 80x24; 20x12"},
        {12, 17, "too small: 17x12"},
        {100, 10, "10x100"},
        {1, 1, "1x1"},  // nothing fits: the shortest, for the edge to cut
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.term_cols << "x" << c.term_rows);
        // Filled beforehand so that the last check can tell that the buffer is left alone when
        // there is no notice.
        char text[64] = "unchanged";
        // The longest wording that fits is expected. The full sentence for 42x12 is exactly 42
        // characters, so at 41 columns the next shorter one takes over.
        EXPECT_EQ(term_screen_notice(c.term_rows, c.term_cols, 25, 80, text, sizeof text), c.notice != nullptr);
        EXPECT_STREQ(text, c.notice != nullptr ? c.notice : "unchanged");
    }
}

// From 20 columns up the notice fits the width and names the terminal's
// whole size; its numbers are never cut, and a wider terminal never gets a
// shorter notice.
TEST(ScreenLayout, NoticeFitsEveryWidthFrom20)
{
    for (int rows : {1, 12, 23, 100, 1000}) {
        // Starts again for each height, because the digits of the row count change the length too;
        // lengths compare only between widths at one height.
        std::size_t last_length = 0;
        for (int columns = 20; columns <= 80; ++columns) {
            // 80 columns with 24 rows or more is large enough, so there is no notice to examine.
            if (columns == 80 && rows >= 24)
                continue;
            SCOPED_TRACE(testing::Message() << columns << "x" << rows);
            char text[128];
            ASSERT_TRUE(term_screen_notice(rows, columns, 25, 80, text, sizeof text));
            std::string notice = text;
            EXPECT_LE(notice.size(), static_cast<std::size_t>(columns)) << notice;
            EXPECT_GE(notice.size(), last_length) << notice;
            last_length = notice.size();
            std::string have = std::to_string(columns) + "x" + std::to_string(rows);
            std::size_t at = notice.find(have);
            ASSERT_NE(at, std::string::npos) << notice;
            // A plain find is not enough: with 1 row, "20x1" would also be found inside "20x12".
            // The size must not be followed by a further digit, nor, in the next check, preceded
            // by one.
            EXPECT_TRUE(at + have.size() == notice.size() || !std::isdigit(notice[at + have.size()])) << notice;
            EXPECT_TRUE(at == 0 || !std::isdigit(notice[at - 1])) << notice;
            // Every number in it whole: the size needed or the terminal's.
            for (std::size_t i = 0; i < notice.size();) {
                if (!std::isdigit(notice[i])) {
                    ++i;
                    continue;
                }
                std::size_t end = i;
                while (end < notice.size() && std::isdigit(notice[end]))
                    ++end;
                int number = std::stoi(notice.substr(i, end - i));
                // Catches a number that lost digits anywhere in the text, such as 100 rows shown
                // as 10.
                EXPECT_TRUE(number == 80 || number == 24 || number == columns || number == rows)
                    << number << " in " << notice;
                i = end;
            }
        }
    }
}

// The shapes the driver sets on each adapter come out as the matching terminal shapes.
TEST(ScreenCursor, DriverShapesOnEveryAdapter)
{
    const struct {
        std::int16_t code;
        TermCursor shape;
    } shapes[] = {
        {CURSOR_HIDDEN, TermCursor::HIDDEN},         {CURSOR_BLOCK, TermCursor::BLOCK},
        {CURSOR_LOWER_HALF, TermCursor::LOWER_HALF}, {CURSOR_BOTTOM_LINE, TermCursor::UNDERLINE},
        {CURSOR_MIDDLE, TermCursor::MIDDLE},         {CURSOR_UNDERLINE, TermCursor::UNDERLINE},
    };
    const PcAdapter adapters[] = {PcAdapter::VGA, PcAdapter::EGA, PcAdapter::CGA, PcAdapter::MONO};
    // Terminal and screen are the same size here, so nothing is cut off and a HIDDEN result can
    // come only from the shape.
    TermLayout full = term_screen_layout(25, 80, 25, 80);
    for (PcAdapter adapter : adapters) {
        pc_power_on(adapter);
        drv_reset();
        for (const auto &s : shapes) {
            drv_set_cursor(3, 4);
            drv_set_cursor_shape(s.code);
            // Read again after each change, since the translation works from this state and not
            // from the driver.
            PcVideoState video = pc_video_state();
            EXPECT_EQ(term_screen_cursor(&video, &full), s.shape)
                << "adapter " << static_cast<int>(adapter) << " shape " << s.code;
        }
    }
    // The loop ends on MONO; this puts VGA back for whatever runs next in the same process.
    pc_power_on(PcAdapter::VGA);
    drv_reset();
}

TEST(ScreenCursor, HiddenOutsideWhatTheTerminalShows)
{
    pc_power_on(PcAdapter::VGA);
    drv_reset();
    drv_set_cursor_shape(CURSOR_UNDERLINE);
    // 24 by 70 shows rows 0 to 23 and columns 0 to 69, so (23,69) is the last visible cell, and
    // row 24 or column 70 is just past the edge. Row 25 lies outside the emulated screen itself.
    TermLayout cut = term_screen_layout(24, 70, 25, 80);
    const struct {
        std::int16_t row, col;
        TermCursor shape;
    } cases[] = {
        {0, 0, TermCursor::UNDERLINE}, {23, 69, TermCursor::UNDERLINE}, {24, 0, TermCursor::HIDDEN},
        {0, 70, TermCursor::HIDDEN},   {25, 0, TermCursor::HIDDEN},
    };
    for (const auto &c : cases) {
        drv_set_cursor(c.row, c.col);
        PcVideoState video = pc_video_state();
        EXPECT_EQ(term_screen_cursor(&video, &cut), c.shape) << c.row << "," << c.col;
    }
    drv_reset();
}

TEST(ScreenCursor, StylesTellTheShapesApart)
{
    EXPECT_EQ(term_screen_cursor_style(TermCursor::HIDDEN), 0);
    int block = term_screen_cursor_style(TermCursor::BLOCK);
    int half = term_screen_cursor_style(TermCursor::LOWER_HALF);
    int line = term_screen_cursor_style(TermCursor::UNDERLINE);
    // DECSCUSR styles run from 1 to 6 besides the default 0, which here goes with the hidden
    // cursor, so a visible shape must not use it.
    for (int s : {block, half, line}) {
        EXPECT_GE(s, 1);
        EXPECT_LE(s, 6);
    }
    EXPECT_NE(block, half);
    EXPECT_NE(block, line);
    EXPECT_NE(half, line);
}

}  // namespace
