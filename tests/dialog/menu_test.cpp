// The selection menu: its layout under a titled frame, the keys and the
// numbers they return, hotkeys, scrolling a long list, help, an empty table
// and memory failures.
#include <gtest/gtest.h>

#include "dialog/menu.h"
#include "dialog/place.h"
#include "dialog_fixture.h"
#include "testlib/screen_picture.h"
#include "window/border.h"

namespace {

using MenuTest = DialogTest;

// The null ends the table. Each item is padded to 14 characters, the width of the highlight that
// the layout test expects.
const char *const select_items[] = {"ACCEPT        ", "TRY AGAIN     ", "QUIT          ", nullptr};

// Items of 33 characters with a leading blank. Two of them begin with C, so the hotkey tests can
// check how a shared letter moves between them.
const char *const disposition_items[] = {
    " COMPILE INTO THE PROJECT LIBRARY",
    " COMPILE INTO AN EXE FILE        ",
    " VIEW THIS FILE                  ",
    " IGNORE THIS FILE                ",
    nullptr,
};

TEST_F(MenuTest, LayoutUnderATitledFrame)
{
    // Keys are queued before the call, because dlg_menu returns only once it has read a key that
    // ends it.
    headless_keys({KEY_ENTER});
    EXPECT_EQ(dlg_menu("SELECT ONE", select_items, 15, DLG_AUTO, DLG_AUTO, 30, 0x47, 0, win_titled_frame), 1);

    ASSERT_EQ(tap.shots.size(), 1u);
    const Shot &s = tap.shots[0];
    // Viewport 30 x 3 at (18, 26); frame 34 x 7 from (15, 23), centred.
    std::vector<std::string> expected = pattern_rows();
    // Row 15 is the top border, 16 the title, 17 the rule, 18 to 20 the items and 21 the bottom.
    // Centring 34 columns on 80 gives column (80 - 34) / 2 = 23.
    picture_overlay(expected, 15, 23,
                    {
                        "┌────────────────────────────────╖",
                        "│SELECT ONE                      ║",
                        "├────────────────────────────────╢",
                        "│ │ ACCEPT                       ║",
                        "│ │ TRY AGAIN                    ║",
                        "│ │ QUIT                         ║",
                        "╘════════════════════════════════╝",
                    });
    EXPECT_SCREEN_OF(s.rows, expected);

    // The first item is highlighted in the swapped attribute, its blanks are not.
    for (int c = 23; c <= 56; ++c)
        for (int r = 15; r <= 21; ++r) {
            // Row 18 is the first item, and columns 27 to 40 are its 14 characters. Swapping the
            // two halves of 0x47 gives 0x74.
            bool highlight = r == 18 && c >= 27 && c <= 40;
            EXPECT_EQ(shot_attr(s, r, c), highlight ? 0x74 : 0x47) << r << "," << c;
        }
    // The shot was taken while the menu was up; this looks at the live screen after the return,
    // where the pattern must be back.
    EXPECT_TRUE(screen_is_pattern());
    EXPECT_EQ(saved_depth, 0);
}

// A title too long for the rows under the menu's row is cut, marked, so that
// the frame and every item stay on the screen; short titles are left alone.
TEST_F(MenuTest, LongTitleIsCutToKeepTheItemsOnTheScreen)
{
    // The fixed words take 17 characters, so the titles are 27, 77, 137 and 272 long. With the
    // frame's top on row 15, three title rows, the rule, four items and the bottom border end
    // exactly on row 24, the last one, so a title gets at most 3 * 40 = 120 characters.
    for (std::size_t name : {10u, 60u, 120u, 255u}) {
        dialog_reset();
        std::string title = "INSTRUCTIONS FOR " + std::string(name - 2, 'N') + ".C";
        headless_keys({KEY_DOWN, KEY_ENTER});
        SCOPED_TRACE(testing::Message() << "name of " << name);
        EXPECT_EQ(dlg_menu(title.c_str(), disposition_items, 15, DLG_AUTO, DLG_AUTO, 40, 0x74, 0, win_titled_frame), 2);
        ASSERT_EQ(tap.shots.size(), 2u);
        const std::vector<std::string> &rows = tap.shots[0].rows;
        int last = static_cast<int>(rows.size()) - 1;
        int item_row = -1;
        // Finds the fourth item, whose row depends on how many rows the title took. The first item
        // must then be three rows above it and the bottom border just below.
        for (int r = 0; r <= last; ++r)
            if (rows[static_cast<std::size_t>(r)].find("IGNORE THIS FILE") != std::string::npos)
                item_row = r;
        ASSERT_GE(item_row, 0);
        EXPECT_EQ(rows[static_cast<std::size_t>(item_row - 3)].find("COMPILE INTO THE PROJECT LIBRARY") !=
                      std::string::npos,
                  true);
        EXPECT_NE(rows[static_cast<std::size_t>(item_row + 1)].find("\xD4"),
                  std::string::npos);  // the frame's bottom corner
        std::string shown;
        // Gathers the title rows alone: they start under the top border on row 16 and end before
        // the rule, which is at item_row - 4. The mark '~' must appear for the two longer titles
        // and not for the others.
        for (int r = 16; r < item_row - 4; ++r)
            shown += rows[static_cast<std::size_t>(r)];
        EXPECT_EQ(shown.find('~') != std::string::npos, title.size() > 3 * 40);
    }
}

// Keys played in order and the number dlg_menu must return: items count from 1, and 0 means Esc.
struct KeyCase {
    std::vector<std::uint16_t> keys;
    std::int16_t result;
};

TEST_F(MenuTest, KeysAndResults)
{
    // Down and Up stop at the ends, so five Downs on four items give 4. A hotkey goes to the next
    // item with that first letter and wraps: from item 1, 'c' goes to 2 and a second 'c' back to
    // 1. A letter that starts no item, such as 'b', leaves the highlight alone.
    const KeyCase cases[] = {
        {{KEY_ENTER}, 1},
        {{KEY_DOWN, KEY_ENTER}, 2},
        {{KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ENTER}, 4},
        {{KEY_UP, KEY_ENTER}, 1},
        {{KEY_END, KEY_ENTER}, 4},
        {{KEY_END, KEY_HOME, KEY_ENTER}, 1},
        {{KEY_RIGHT, KEY_LEFT, KEY_BACKSPACE, KEY_ENTER}, 1},
        {{KEY_ESC}, 0},
        {{KEY_DOWN, KEY_DOWN, KEY_ESC}, 0},
        // Hotkeys move the highlight; Enter chooses.
        {{'v', KEY_ENTER}, 3},
        {{'V', KEY_ENTER}, 3},
        {{'c', KEY_ENTER}, 2},
        {{'c', 'c', KEY_ENTER}, 1},
        {{'c', 'c', 'c', KEY_ENTER}, 2},
        {{'b', KEY_ENTER}, 1},
        {{'v', 'b', KEY_ENTER}, 3},
        {{'i', 'i', KEY_ENTER}, 4},
        {{'i', KEY_ESC}, 0},
    };
    for (const KeyCase &c : cases) {
        // SetUp runs once for the whole test, so each case needs its own reset to get a fresh
        // pattern and an empty list of shots.
        dialog_reset();
        for (std::uint16_t k : c.keys)
            headless_keys({k});
        std::int16_t got = dlg_menu("INSTRUCTIONS FOR MAIN.C", disposition_items, 15, DLG_AUTO, DLG_AUTO, 40, 0x74, 0,
                                    win_titled_frame);
        std::string name;
        for (std::uint16_t k : c.keys)
            name += std::to_string(k) + " ";
        EXPECT_EQ(got, c.result) << "keys " << name;
        // Every queued key must have been read, so the menu did not return before the last one.
        EXPECT_EQ(headless_keys_left(), 0) << "keys " << name;
        EXPECT_TRUE(screen_is_pattern()) << "keys " << name;
    }
}

TEST_F(MenuTest, HighlightFollowsTheHotkey)
{
    headless_keys({'v', KEY_ENTER});
    dlg_menu("INSTRUCTIONS FOR MAIN.C", disposition_items, 15, DLG_AUTO, DLG_AUTO, 40, 0x74, 0, win_titled_frame);
    // The first shot precedes 'v'; the second, taken before Enter is read, shows the highlight
    // after it moved.
    ASSERT_EQ(tap.shots.size(), 2u);
    // Viewport 40 x 4 at column 40 - 22 + 3; items from column 21 + 1.
    const Shot &s = tap.shots[1];
    EXPECT_EQ(s.rows[20].substr(22, 33), disposition_items[2]);
    // Column 23 holds each item's first letter, after the leading blank in column 22. The third
    // item is on row 18 + 2 = 20.
    for (int r = 18; r <= 21; ++r)
        EXPECT_EQ(shot_attr(s, r, 23), r == 20 ? 0x47 : 0x74) << r;
}

struct ScrollCase {
    std::vector<std::uint16_t> keys;
    std::int16_t result;
    int top_item;  // item number on the viewport's top row when Enter is read
};

TEST_F(MenuTest, LongListScrolls)
{
    static const char *const items[] = {" ITEM 01 ", " ITEM 02 ", " ITEM 03 ", " ITEM 04 ", " ITEM 05 ", " ITEM 06 ",
                                        " ITEM 07 ", " ITEM 08 ", " ITEM 09 ", " ITEM 10 ", " ITEM 11 ", " ITEM 12 ",
                                        " ITEM 13 ", " ITEM 14 ", " ITEM 15 ", nullptr};
    // Parentheses matter: braces would make a list of two values instead of eleven Downs.
    const std::vector<std::uint16_t> eleven_down(11, KEY_DOWN);
    std::vector<std::uint16_t> down_then_enter = eleven_down;
    down_then_enter.push_back(KEY_ENTER);
    // Every item here begins with I, so each 'i' steps down by one, and eleven of them end on item
    // 12 just as eleven Downs do.
    std::vector<std::uint16_t> eleven_i(11, 'i');
    eleven_i.push_back(KEY_ENTER);
    // Ten of 15 items fit, so the top item runs from 1 to 15 - 10 + 1 = 6. Eleven Downs reach item
    // 12, which on the bottom row puts item 12 - 9 = 3 on top. Page Down stops at that last top,
    // 6, and takes the highlight along.
    const ScrollCase cases[] = {
        {{KEY_ENTER}, 1, 1},
        {down_then_enter, 12, 3},
        {{KEY_PGDN, KEY_ENTER}, 6, 6},
        {{KEY_PGDN, KEY_PGUP, KEY_ENTER}, 1, 1},
        {{KEY_END, KEY_ENTER}, 15, 6},
        {{KEY_END, KEY_HOME, KEY_ENTER}, 1, 1},
        {eleven_i, 12, 3},
    };
    for (const ScrollCase &c : cases) {
        dialog_reset();
        for (std::uint16_t k : c.keys)
            headless_keys({k});
        std::int16_t got = dlg_menu(nullptr, items, DLG_AUTO, DLG_AUTO, DLG_AUTO, DLG_AUTO, 0x1F, 0, win_titled_frame);
        SCOPED_TRACE(testing::Message() << "expected result " << c.result);
        EXPECT_EQ(got, c.result);
        ASSERT_FALSE(tap.shots.empty());
        // Ten rows of a 15-item list: viewport (7, 36) .. (16, 46), arrows in column 34.
        const Shot &s = tap.shots.back();
        char top[16];
        std::snprintf(top, sizeof top, "  ITEM %02d ", c.top_item);
        EXPECT_EQ(s.rows[7].substr(36, 10), top);
        // The up arrow shows while items are hidden above the top row, the down arrow while some
        // are hidden below, which ends once item 6 is on top.
        EXPECT_EQ(s.rows[7][34], c.top_item > 1 ? '\x1E' : ' ');
        EXPECT_EQ(s.rows[16][34], c.top_item < 6 ? '\x1F' : ' ');
        // Item 12 with item 3 on top is on row 7 + 12 - 3 = 16, the viewport's last. 0xF1 is 0x1F
        // with its halves swapped.
        int highlighted = 7 + c.result - c.top_item;
        EXPECT_EQ(shot_attr(s, highlighted, 38), 0xF1);
        EXPECT_TRUE(screen_is_pattern());
    }
}

TEST_F(MenuTest, EmptyTableDrawsNothing)
{
    // A table holding just its end mark and a null table pointer must behave alike. No shots means
    // that no key was waited for.
    const char *const empty[] = {nullptr};
    EXPECT_EQ(dlg_menu("SELECT ONE", empty, 15, DLG_AUTO, DLG_AUTO, 30, 0x47, 0, win_titled_frame), 0);
    EXPECT_EQ(dlg_menu("SELECT ONE", nullptr, 15, DLG_AUTO, DLG_AUTO, 30, 0x47, 0, win_titled_frame), 0);
    EXPECT_TRUE(tap.shots.empty());
    EXPECT_TRUE(screen_is_pattern());
    EXPECT_EQ(saved_depth, 0);
}

TEST_F(MenuTest, F1HandsTheContextAndItemToHelp)
{
    // TearDown takes the procedure out again, so the next test starts without help.
    win_set_help_proc(record_help);
    headless_keys({KEY_DOWN, KEY_F1, KEY_ENTER});
    EXPECT_EQ(dlg_menu("SELECT ONE", select_items, 15, DLG_AUTO, DLG_AUTO, 30, 0x47, 9, win_titled_frame), 2);
    ASSERT_EQ(help_calls.size(), 1u);
    // The pair is the context passed to dlg_menu, 9, and the item highlighted when F1 came, 2.
    // Enter then still chooses item 2, so help left the highlight in place.
    EXPECT_EQ(help_calls[0], std::make_pair(9, 2));
}

TEST_F(MenuTest, F1WithoutHelpDoesNothing)
{
    headless_keys({KEY_F1, KEY_ENTER});
    EXPECT_EQ(dlg_menu("SELECT ONE", select_items, 15, DLG_AUTO, DLG_AUTO, 30, 0x47, 0, win_titled_frame), 1);
    ASSERT_EQ(tap.shots.size(), 2u);
    // The shots before and after F1 must agree in both text and attributes.
    EXPECT_EQ(tap.shots[1].rows, tap.shots[0].rows);
    EXPECT_EQ(tap.shots[1].attrs, tap.shots[0].attrs);
}

// A menu that cannot be built whole (an item, the title, the frame, the saved
// area) returns 0 without drawing or reading a key and calls the no-memory
// procedure; one that is shown is the whole menu.
TEST_F(MenuTest, MemoryFailuresShowNothing)
{
    // An undisturbed run first counts the allocations a menu makes and keeps its picture for
    // comparison.
    long start = mem_alloc_count();
    headless_keys({KEY_ENTER});
    dlg_menu("SELECT ONE", select_items, 15, DLG_AUTO, DLG_AUTO, 30, 0x47, 0, win_titled_frame);
    long needed = mem_alloc_count() - start;
    ASSERT_EQ(tap.shots.size(), 1u);
    std::vector<std::string> complete = tap.shots[0].rows;

    int shown_nothing = 0;
    // Mode 0 fails everything from allocation n + 1 on, mode 1 that one alone. The last n equals
    // the count of the undisturbed run, so a run that makes no more allocations than that still
    // succeeds.
    for (int mode = 0; mode < 2; ++mode)
        for (long n = 0; n <= needed; ++n) {
            dialog_reset();
            headless_keys({KEY_ENTER});
            // The plan is armed after the reset and the queued key: the reset turns failures off,
            // and setup must not use up the count.
            std::string plan = fail_plan(mode, n);
            std::int16_t got =
                dlg_menu("SELECT ONE", select_items, 15, DLG_AUTO, DLG_AUTO, 30, 0x47, 0, win_titled_frame);
            // Failures end here so that the checks below, which allocate themselves, do not meet
            // them.
            mem_fail_off();
            SCOPED_TRACE(plan);
            EXPECT_TRUE(screen_is_pattern());
            EXPECT_EQ(saved_depth, 0);
            // With no shot the menu was never shown, so the queued Enter must still be there;
            // otherwise the picture must be complete.
            if (tap.shots.empty()) {
                EXPECT_EQ(got, 0);
                EXPECT_EQ(headless_keys_left(), 1);
                EXPECT_EQ(no_memory_calls, 1);
                ++shown_nothing;
            } else {
                EXPECT_EQ(got, 1);
                EXPECT_EQ(tap.shots[0].rows, complete);
                EXPECT_EQ(no_memory_calls, 0);
            }
        }
    // Guards the sweep itself: if no planned failure reached the menu, every run would pass as a
    // normal one.
    EXPECT_GT(shown_nothing, 4);
}

}  // namespace
