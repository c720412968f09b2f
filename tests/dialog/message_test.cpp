// The message box: wrapping and placement, the "Press ESC" row, waiting for
// Esc alone, the screen given back, and memory failures that show nothing.
#include <gtest/gtest.h>

#include "dialog/message.h"
#include "dialog/place.h"
#include "dialog/status.h"
#include "dialog_fixture.h"
#include "window/border.h"

namespace {

using MessageTest = DialogTest;

TEST_F(MessageTest, CentredBoxWrapsAtTwentyColumns)
{
    headless_keys({KEY_ESC});
    dlg_message("aaaa bbbb cccc dddd e", DLG_AUTO, DLG_AUTO, DLG_AUTO, DLG_AUTO, 0x1F, win_double_frame);

    ASSERT_EQ(tap.shots.size(), 1u);
    const Shot &s = tap.shots[0];
    // Viewport 19 x 3, frame 21 x 5: centred at (12 - 2, 40 - 10).
    std::vector<std::string> expected = pattern_rows();
    overlay_double_box(expected, 10, 30, {"aaaa bbbb cccc dddd", pad("e", 19), pad("    Press ESC", 19)});
    EXPECT_EQ(s.rows, expected);
    EXPECT_TRUE(attrs_all(s, 10, 30, 14, 50, 0x1F));
    EXPECT_TRUE(cursor_hidden(s));
    EXPECT_TRUE(screen_is_pattern());
}

struct PressEscCase {
    const char *text;
    std::int16_t width;
    std::vector<std::string> lines;  // the viewport, row by row
};

TEST_F(MessageTest, TextRowsAndPressEscColumn)
{
    const PressEscCase cases[] = {
        {"Hi", DLG_AUTO, {"Hi       ", "Press ESC"}},
        {"short", 40, {pad("short", 40), pad("Press ESC", 40)}},
        {"A text of thirty characters ok",
         40,
         {pad("A text of thirty characters ok", 40), pad(rep(10, ' ') + "Press ESC", 40)}},
        {"wrapped at forty columns, not at twenty.",
         40,
         {pad("wrapped at forty columns, not at twenty.", 40), pad(rep(15, ' ') + "Press ESC", 40)}},
        {"ends in newline\n", DLG_AUTO, {"ends in newline", rep(15, ' '), "  Press ESC    "}},
        {"two\nlines", DLG_AUTO, {"two      ", "lines    ", "Press ESC"}},
        {"50@@ off", DLG_AUTO, {"50@ off  ", "Press ESC"}},
        {"", DLG_AUTO, {rep(9, ' '), "Press ESC"}},
        {nullptr, DLG_AUTO, {rep(9, ' '), "Press ESC"}},
        {"a longer message that goes on", 10, {"a longer  ", "message   ", "that goes ", "on        ", "Press ESC "}},
    };
    for (const PressEscCase &c : cases) {
        SCOPED_TRACE(c.text ? c.text : "no text");
        dialog_reset();
        headless_keys({KEY_ESC});
        dlg_message(c.text, 0, 0, DLG_AUTO, c.width, 0x70, win_double_frame);
        ASSERT_EQ(tap.shots.size(), 1u);
        std::vector<std::string> expected = pattern_rows();
        overlay_double_box(expected, 0, 0, c.lines);
        EXPECT_EQ(tap.shots[0].rows, expected);
        EXPECT_TRUE(screen_is_pattern());
    }
}

// A height too small for the text cuts the text, marked, never "Press ESC".
TEST_F(MessageTest, HeightCutsTheTextNotPressEsc)
{
    headless_keys({KEY_ESC});
    dlg_message("one\ntwo\nthree", 2, 5, 2, DLG_AUTO, 0x70, win_double_frame);
    ASSERT_EQ(tap.shots.size(), 1u);
    std::vector<std::string> expected = pattern_rows();
    overlay_double_box(expected, 2, 5, {"one~     ", "Press ESC"});
    EXPECT_EQ(tap.shots[0].rows, expected);
}

// However long the text, "Press ESC" is on the screen: a text of more rows
// than the box shows is cut, marked, before it.
TEST_F(MessageTest, LongTextKeepsPressEscOnTheScreen)
{
    for (std::size_t length : {30u, 200u, 255u}) {
        dialog_reset();
        std::string text = "OPEN ERROR on " + std::string(length, 'X') + "\r\n";
        headless_keys({KEY_ESC});
        dlg_message(text.c_str(), DLG_AUTO, DLG_AUTO, DLG_AUTO, DLG_AUTO, 0x17, win_double_frame);
        SCOPED_TRACE(testing::Message() << "name of " << length);
        ASSERT_EQ(tap.shots.size(), 1u);
        bool press_esc = false;
        bool cut = false;
        for (const std::string &row : tap.shots[0].rows) {
            press_esc = press_esc || row.find("Press ESC") != std::string::npos;
            cut = cut || row.find("X~") != std::string::npos;
        }
        EXPECT_TRUE(press_esc);
        EXPECT_EQ(cut, length > 100);
    }
}

TEST_F(MessageTest, OnlyEscClosesTheBox)
{
    headless_keys({KEY_ENTER, 'x', KEY_DOWN, KEY_F1, KEY_CTRL_ENTER, KEY_ESC});
    dlg_message("Wait for it", DLG_AUTO, DLG_AUTO, DLG_AUTO, DLG_AUTO, 0x1F, win_double_frame);

    ASSERT_EQ(tap.shots.size(), 6u);
    for (const Shot &s : tap.shots)
        EXPECT_EQ(s.rows, tap.shots[0].rows);
    EXPECT_NE(tap.shots[0].rows, pattern_rows());
    EXPECT_EQ(headless_keys_left(), 0);
    EXPECT_TRUE(screen_is_pattern());
}

TEST_F(MessageTest, GivesBackTheCursor)
{
    drv_set_cursor(7, 9);
    drv_set_cursor_shape(CURSOR_BLOCK);
    Shot before = take_shot();
    headless_keys({KEY_ESC});
    dlg_message("Cursor", DLG_AUTO, DLG_AUTO, DLG_AUTO, DLG_AUTO, 0x1F, win_exploding_frame);
    Shot after = take_shot();
    EXPECT_EQ(after.cursor_row, 7);
    EXPECT_EQ(after.cursor_col, 9);
    EXPECT_EQ(after.cursor_shape, before.cursor_shape);
}

TEST_F(MessageTest, ExplodingFrameEndsAsTheShadowFrame)
{
    headless_keys({KEY_ESC});
    dlg_message("Boom", 3, 4, DLG_AUTO, DLG_AUTO, 0x4F, win_exploding_frame);
    ASSERT_EQ(tap.shots.size(), 1u);
    std::vector<std::string> expected = pattern_rows();
    overlay(expected, 3, 4, "\xDA" + rep(9, '\xC4') + "\xB7");
    overlay(expected, 4, 4,
            "\xB3"
            "Boom     "
            "\xBA");
    overlay(expected, 5, 4,
            "\xB3"
            "Press ESC"
            "\xBA");
    overlay(expected, 6, 4, "\xD4" + rep(9, '\xCD') + "\xBC");
    EXPECT_EQ(tap.shots[0].rows, expected);
    EXPECT_TRUE(attrs_all(tap.shots[0], 3, 4, 6, 14, 0x4F));
}

TEST_F(MessageTest, StatusPopupComesBackAfterTheBox)
{
    dlg_status("WORKING", 10, 30, DLG_AUTO, DLG_AUTO, 0x1F, win_double_frame);
    Shot with_status = take_shot();
    headless_keys({KEY_ESC});
    dlg_message("Over the status pop-up", 9, 28, DLG_AUTO, DLG_AUTO, 0x4F, win_double_frame);
    ASSERT_EQ(tap.shots.size(), 1u);
    EXPECT_NE(tap.shots[0].rows, with_status.rows);
    Shot after = take_shot();
    EXPECT_EQ(after.rows, with_status.rows);
    EXPECT_EQ(after.attrs, with_status.attrs);
    dlg_status(nullptr, 0, 0, 0, 0, 0, nullptr);
    EXPECT_TRUE(screen_is_pattern());
}

// Every allocation that fails, alone or with all after it, leaves the screen
// as it was: either nothing is shown, no key is read and the no-memory
// procedure is called, or the whole box waits for Esc and restores the screen.
TEST_F(MessageTest, MemoryFailuresShowNothing)
{
    dialog_reset();
    long start = mem_alloc_count();
    headless_keys({KEY_ESC});
    dlg_message("Out of memory test text", DLG_AUTO, DLG_AUTO, DLG_AUTO, DLG_AUTO, 0x1F, win_double_frame);
    long needed = mem_alloc_count() - start;
    ASSERT_GT(needed, 3);
    std::vector<std::string> complete = tap.shots.at(0).rows;

    int shown_nothing = 0;
    for (int mode = 0; mode < 2; ++mode)
        for (long n = 0; n < needed + 1; ++n) {
            dialog_reset();
            headless_keys({KEY_ESC});
            std::string plan = fail_plan(mode, n);
            dlg_message("Out of memory test text", DLG_AUTO, DLG_AUTO, DLG_AUTO, DLG_AUTO, 0x1F, win_double_frame);
            mem_fail_off();
            SCOPED_TRACE(plan);
            EXPECT_TRUE(screen_is_pattern());
            EXPECT_EQ(saved_depth, 0);
            if (tap.shots.empty()) {
                EXPECT_EQ(headless_keys_left(), 1);
                EXPECT_EQ(no_memory_calls, 1);
                ++shown_nothing;
            } else {
                EXPECT_EQ(headless_keys_left(), 0);
                EXPECT_EQ(tap.shots[0].rows, complete);
                EXPECT_EQ(no_memory_calls, 0);
            }
        }
    EXPECT_GT(shown_nothing, 2);
}

}  // namespace

namespace {

using MessageMarkupTest = DialogTest;

// A file name full of '@' (doubled, as the generator composes it) wraps in the
// middle of an "@@" pair, and a long one runs past a single conversion.
TEST_F(MessageMarkupTest, EscapedAtSignsAndLongTextsPaintWhole)
{
    struct Case {
        std::string text;
        std::size_t at_signs;  // '@' characters the box must show
    };
    const Case cases[] = {
        {rep(60, '@'), 30},  // hard break after 19 characters: inside a pair
        {"x" + rep(40, '@') + " is too large", 20},
        {rep(510, '@') + " is too large, ignored", 255},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.size());
        dialog_reset();
        headless_keys({KEY_ESC});
        dlg_message(c.text.c_str(), DLG_AUTO, DLG_AUTO, DLG_AUTO, DLG_AUTO, 0x17, win_double_frame);
        ASSERT_EQ(tap.shots.size(), 1u);
        std::size_t shown = 0;
        for (const std::string &row : tap.shots[0].rows)
            for (char ch : row)
                shown += ch == '@';
        // The box holds at most 10 rows of 20 columns; what is shown is whole pairs.
        EXPECT_LE(shown, c.at_signs);
        EXPECT_GT(shown, 0u);
        EXPECT_TRUE(screen_is_pattern());
    }
}

}  // namespace
