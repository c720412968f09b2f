// The text viewer: its frame and place, every key of its table, short and
// empty texts, reuse of its window, dropped type-ahead, help, and memory
// failures. Tests that need the viewer's window not made yet run in a fresh
// process.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "dialog/place.h"
#include "dialog/viewer.h"
#include "dialog_fixture.h"
#include "testlib/screen_picture.h"
#include "window/border.h"

namespace {

using ViewerTest = DialogTest;

constexpr int LINES = 40;
constexpr int LINE_LEN = 100;

// Line i: "Lnn:" then letters that tell every column apart.
std::string line(int i)
{
    char head[8];
    std::snprintf(head, sizeof head, "L%02d:", i);
    std::string s = head;
    for (int k = 4; k < LINE_LEN; ++k)
        s.push_back(static_cast<char>('A' + k % 26));
    return s;
}

std::string long_text()
{
    std::string text;
    for (int i = 0; i < LINES; ++i)
        text += line(i) + (i + 1 < LINES ? "\n" : "");
    return text;
}

// The generator's call: viewport 70 x 19 at (4, 6) under a one-line title.
void view(const std::string &text, const char *title = "TMP1.$$$")
{
    dlg_view_text(title, text.c_str(), DLG_AUTO, DLG_AUTO, 19, 70, 0x13, 6, win_titled_frame);
}

// The titled frame from (1, 3) to (23, 76) around the given viewport rows.
std::vector<std::string> framed(const char *title, const std::vector<std::string> &view_rows, bool up, bool down)
{
    std::vector<std::string> picture = pattern_rows();
    picture_overlay(picture, 1, 3,
                    {
                        "┌────────────────────────────────────────────────────────────────────────╖",
                        "│" + pad(title, 72) + "║",
                        "├────────────────────────────────────────────────────────────────────────╢",
                    });
    for (int r = 0; r < 19; ++r) {
        const char *arrow = " ";
        if (r == 0 && up)
            arrow = "▲";
        if (r == 18 && down)
            arrow = "▼";
        picture_overlay(picture, 4 + r, 3,
                        {std::string("│") + arrow + "│" + pad(view_rows[static_cast<std::size_t>(r)], 70) + "║"});
    }
    picture_overlay(picture, 23, 3, {"╘════════════════════════════════════════════════════════════════════════╝"});
    return picture;
}

// The long text seen from image row top and column col.
std::vector<std::string> long_view(int top, int col)
{
    std::vector<std::string> rows;
    for (int r = 0; r < 19; ++r) {
        std::string l = top + r < LINES ? line(top + r) : "";
        rows.push_back(col < static_cast<int>(l.size()) ? l.substr(static_cast<std::size_t>(col)) : "");
    }
    return rows;
}

TEST_F(ViewerTest, FramedAndCentred)
{
    headless_keys({KEY_ESC});
    view(long_text());
    ASSERT_EQ(tap.shots.size(), 1u);
    const Shot &s = tap.shots[0];
    // The titled frame from (1, 3) to (23, 76), the text from its first
    // line and column, and an arrow: more below.
    std::vector<std::string> expected = pattern_rows();
    picture_overlay(expected, 1, 3,
                    {
                        "┌────────────────────────────────────────────────────────────────────────╖",
                        "│TMP1.$$$                                                                ║",
                        "├────────────────────────────────────────────────────────────────────────╢",
                        "│ │L00:EFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQR║",
                        "│ │L01:EFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQR║",
                        "│ │L02:EFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQR║",
                        "│ │L03:EFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQR║",
                        "│ │L04:EFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQR║",
                        "│ │L05:EFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQR║",
                        "│ │L06:EFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQR║",
                        "│ │L07:EFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQR║",
                        "│ │L08:EFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQR║",
                        "│ │L09:EFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQR║",
                        "│ │L10:EFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQR║",
                        "│ │L11:EFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQR║",
                        "│ │L12:EFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQR║",
                        "│ │L13:EFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQR║",
                        "│ │L14:EFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQR║",
                        "│ │L15:EFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQR║",
                        "│ │L16:EFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQR║",
                        "│ │L17:EFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQR║",
                        "│▼│L18:EFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQR║",
                        "╘════════════════════════════════════════════════════════════════════════╝",
                    });
    EXPECT_SCREEN_OF(s.rows, expected);
    EXPECT_TRUE(attrs_all(s, 1, 3, 23, 76, 0x13));
    EXPECT_TRUE(cursor_hidden(s));
    EXPECT_TRUE(screen_is_pattern());
    EXPECT_EQ(saved_depth, 0);
}

struct ViewKeyCase {
    const char *name;
    std::vector<std::uint16_t> keys;
    int top;  // image row on the viewport's top row afterwards
    int col;  // image column in its left column
};

TEST_F(ViewerTest, Keys)
{
    const int last_page = LINES - 19;
    const int last_cols = LINE_LEN + 1 - 70;  // the image counts each line's line feed
    const ViewKeyCase cases[] = {
        {"Down", {KEY_DOWN}, 1, 0},
        {"Down Down Up", {KEY_DOWN, KEY_DOWN, KEY_UP}, 1, 0},
        {"Up at the top", {KEY_UP}, 0, 0},
        {"End", {KEY_END}, last_page, 0},
        {"End Down", {KEY_END, KEY_DOWN}, last_page, 0},
        {"End Home", {KEY_END, KEY_HOME}, 0, 0},
        {"PgDn", {KEY_PGDN}, 19, 0},
        {"PgDn PgDn", {KEY_PGDN, KEY_PGDN}, last_page, 0},
        {"PgDn PgDn PgUp", {KEY_PGDN, KEY_PGDN, KEY_PGUP}, last_page - 19, 0},
        {"PgUp at the top", {KEY_PGUP}, 0, 0},
        {"Right", {KEY_RIGHT}, 0, 5},
        {"Right Right Left", {KEY_RIGHT, KEY_RIGHT, KEY_LEFT}, 0, 5},
        {"Left at the first column", {KEY_LEFT}, 0, 0},
        {"Ctrl-Right", {KEY_CTRL_RIGHT}, 0, last_cols},
        {"Ctrl-Right Right", {KEY_CTRL_RIGHT, KEY_RIGHT}, 0, last_cols},
        {"Ctrl-Right Ctrl-Left", {KEY_CTRL_RIGHT, KEY_CTRL_LEFT}, 0, 0},
        {"Down Right Home", {KEY_DOWN, KEY_RIGHT, KEY_HOME}, 0, 5},
        {"keys outside the table", {KEY_ENTER, 'j', KEY_INS, KEY_DEL, KEY_F1}, 0, 0},
    };
    for (const ViewKeyCase &c : cases) {
        dialog_reset();
        for (std::uint16_t k : c.keys)
            headless_keys({k});
        headless_keys({KEY_ESC});
        view(long_text());
        SCOPED_TRACE(c.name);
        ASSERT_EQ(tap.shots.size(), c.keys.size() + 1);
        EXPECT_SCREEN_OF(tap.shots.back().rows,
                         framed("TMP1.$$$", long_view(c.top, c.col), c.top > 0, c.top < last_page));
        EXPECT_TRUE(screen_is_pattern());
        EXPECT_EQ(headless_keys_left(), 0);
    }
}

TEST_F(ViewerTest, ShortTextKeepsTheRequestedSize)
{
    headless_keys({KEY_DOWN, KEY_END, KEY_RIGHT, KEY_CTRL_RIGHT, KEY_PGDN, KEY_ESC});
    view("short\ntext");
    ASSERT_EQ(tap.shots.size(), 6u);
    std::vector<std::string> rows(19, "");
    rows[0] = "short";
    rows[1] = "text";
    for (const Shot &s : tap.shots)
        EXPECT_SCREEN_OF(s.rows, framed("TMP1.$$$", rows, false, false));
}

TEST_F(ViewerTest, EmptyTextIsOneEmptyLine)
{
    headless_keys({KEY_DOWN, KEY_ESC});
    view("", "EMPTY.C");
    ASSERT_EQ(tap.shots.size(), 2u);
    EXPECT_SCREEN_OF(tap.shots[0].rows, framed("EMPTY.C", std::vector<std::string>(19, ""), false, false));
    EXPECT_EQ(tap.shots[1].rows, tap.shots[0].rows);
    EXPECT_TRUE(attrs_all(tap.shots[0], 1, 3, 23, 76, 0x13));
}

TEST_F(ViewerTest, LaterCallsTakeNewTextPlaceAndAttribute)
{
    headless_keys({KEY_END, KEY_CTRL_RIGHT, KEY_ESC});
    view(long_text());
    tap.shots.clear();
    headless_keys({KEY_ESC});
    dlg_view_text("SECOND", "one\ntwo\nthree", 0, 0, 2, 12, 0x70, 0, win_titled_frame);
    ASSERT_EQ(tap.shots.size(), 1u);
    std::vector<std::string> expected = pattern_rows();
    picture_overlay(expected, 0, 0,
                    {
                        "┌──────────────╖",
                        "│SECOND        ║",
                        "├──────────────╢",
                        "│ │one         ║",
                        "│▼│two         ║",
                        "╘══════════════╝",
                    });
    EXPECT_SCREEN_OF(tap.shots[0].rows, expected);
    EXPECT_TRUE(attrs_all(tap.shots[0], 0, 0, 5, 15, 0x70));
    EXPECT_TRUE(screen_is_pattern());
}

TEST_F(ViewerTest, TypeAheadIsDropped)
{
    int reads = 0;
    tap.after_read = [&reads](std::uint16_t) {
        if (++reads == 1)
            for (int i = 0; i < 3; ++i)
                pc_push_key(KEY_DOWN);
    };
    headless_keys({KEY_DOWN, KEY_ESC});
    view(long_text());
    ASSERT_EQ(tap.shots.size(), 2u);
    EXPECT_SCREEN_OF(tap.shots[1].rows, framed("TMP1.$$$", long_view(1, 0), true, true));
    EXPECT_EQ(pc_queued_keys(), 0);
}

TEST_F(ViewerTest, F1CallsHelpWithTheContext)
{
    win_set_help_proc(record_help);
    headless_keys({KEY_DOWN, KEY_F1, KEY_ESC});
    view(long_text());
    ASSERT_EQ(help_calls.size(), 1u);
    EXPECT_EQ(help_calls[0], std::make_pair(6, 0));
}

TEST_F(ViewerTest, F1WithoutHelpChangesNothing)
{
    headless_keys({KEY_F1, KEY_ESC});
    view(long_text());
    ASSERT_EQ(tap.shots.size(), 2u);
    EXPECT_EQ(tap.shots[1].rows, tap.shots[0].rows);
    EXPECT_EQ(tap.shots[1].attrs, tap.shots[0].attrs);
}

// With the window made, a failure to get either block shows nothing and
// leaves ENOMEM; every failure shows nothing and calls the no-memory
// procedure, or shows the whole text, and gives the screen back.
TEST_F(ViewerTest, MemoryFailuresShowNothing)
{
    headless_keys({KEY_ESC});
    view(long_text());
    long start = mem_alloc_count();
    headless_keys({KEY_ESC});
    view(long_text());
    long needed = mem_alloc_count() - start;
    ASSERT_GE(needed, 2);
    ASSERT_EQ(tap.shots.size(), 2u);
    std::vector<std::string> complete = tap.shots[1].rows;

    for (int mode = 0; mode < 2; ++mode)
        for (long n = 0; n <= needed; ++n) {
            dialog_reset();
            headless_keys({KEY_ESC});
            std::string plan = fail_plan(mode, n);
            view(long_text());
            int error = errno;
            mem_fail_off();
            SCOPED_TRACE(plan);
            if (n < 2) {
                EXPECT_TRUE(tap.shots.empty());
                EXPECT_EQ(error, ENOMEM);
            }
            if (tap.shots.empty()) {
                EXPECT_EQ(headless_keys_left(), 1);
                EXPECT_EQ(no_memory_calls, 1);
            } else {
                EXPECT_EQ(tap.shots[0].rows, complete);
                EXPECT_EQ(no_memory_calls, 0);
            }
            EXPECT_TRUE(screen_is_pattern());
            EXPECT_EQ(saved_depth, 0);
        }

    // The next call works again and shows the whole text.
    dialog_reset();
    headless_keys({KEY_ESC});
    view(long_text());
    ASSERT_EQ(tap.shots.size(), 1u);
    EXPECT_SCREEN_OF(tap.shots[0].rows, framed("TMP1.$$$", long_view(0, 0), false, true));
}

// In a fresh process: the checks of a test body that needs the viewer's
// window not made yet. Reports the first mismatch on stderr and exits 1.
[[noreturn]] void fresh_process_checks(void (*body)(int *failures))
{
    int failures = 0;
    body(&failures);
    std::exit(failures == 0 ? 0 : 1);
}

void check(int *failures, bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "check failed: %s\n", what);
        ++*failures;
    }
}

// A first call that runs out of memory makes no window; the next call makes it
// with its own border, and a later call with another border keeps that one.
void first_border_kept(int *failures)
{
    dialog_reset();
    mem_fail_after(0);
    dlg_view_text("T", "abc", 0, 0, 2, 10, 0x1F, 0, win_titled_frame);
    mem_fail_off();
    check(failures, tap.shots.empty() && screen_is_pattern(), "failed first call shows nothing");

    std::vector<std::string> expected = pattern_rows();
    overlay_double_box(expected, 0, 0, {pad("abc", 10), rep(10, ' ')});
    headless_keys({KEY_ESC});
    dlg_view_text("T", "abc", 0, 0, 2, 10, 0x1F, 0, win_double_frame);
    check(failures, tap.shots.size() == 1 && tap.shots[0].rows == expected, "second call makes a double frame");

    tap.shots.clear();
    headless_keys({KEY_ESC});
    dlg_view_text("T", "abc", 0, 0, 2, 10, 0x1F, 0, win_titled_frame);
    check(failures, tap.shots.size() == 1 && tap.shots[0].rows == expected, "third call keeps the double frame");
    check(failures, screen_is_pattern(), "screen given back");
}

// A border that shows a status text shows "Press Escape".
void status_text_shown(int *failures)
{
    dialog_reset();
    headless_keys({KEY_ESC});
    dlg_view_text("T", "abc", DLG_AUTO, DLG_AUTO, 19, 70, 0x1F, 0, win_status_line);
    check(failures, tap.shots.size() == 1, "one key read");
    if (tap.shots.size() == 1) {
        const Shot &s = tap.shots[0];
        check(failures, s.rows[24].substr(0, 79) == pad("Press Escape", 79), "status text on the bottom row");
        check(failures, s.rows[3].substr(5, 70) == pad("abc", 70), "viewport centred without a frame");
        check(failures, s.rows[2] == pattern_rows()[2], "nothing above the viewport");
    }
}

TEST(ViewerFirstUse, FirstCallsBorderIsKept)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(fresh_process_checks(first_border_kept), testing::ExitedWithCode(0), "");
}

TEST(ViewerFirstUse, StatusBorderShowsPressEscape)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(fresh_process_checks(status_text_shown), testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

using ViewerLimitTest = DialogTest;

// An image cannot hold more than 32767 lines or 65535 bytes: longer texts are
// shown cut instead of ending the program.
TEST_F(ViewerLimitTest, TextsPastTheImageLimitsAreShownCut)
{
    struct Case {
        const char *what;
        std::string text;
        std::uint16_t key;  // the key that shows the far end
        int row;            // screen row to look at after it
        std::string shown;  // what that viewport row holds
    };
    // 40,000 lines, mostly empty; line i holds its number when i % 100 == 66.
    std::string many_lines;
    for (int i = 0; i < 40000; ++i)
        many_lines += (i % 100 == 66 ? std::to_string(i) : std::string()) + "\n";
    const Case cases[] = {
        {"40,000 lines", many_lines, KEY_END, 22, "32766"},
        {"70,000 bytes in one line", std::string(70000, 'x'), KEY_CTRL_RIGHT, 4, std::string(70, 'x')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dialog_reset();
        headless_keys({c.key, KEY_ESC});
        view(c.text, "BIG.C");
        ASSERT_EQ(tap.shots.size(), 2u);
        // The viewport spans screen columns 6 .. 75.
        EXPECT_EQ(shot_char_row(tap.shots[1], c.row).substr(6, 70), pad(c.shown, 70));
        EXPECT_TRUE(screen_is_pattern());
    }
}

}  // namespace
