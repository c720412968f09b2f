// The status pop-up: shown without waiting, replaced with the first area given
// back, removed by a call without text, and memory failures that show nothing.
#include <gtest/gtest.h>

#include "dialog/place.h"
#include "dialog/status.h"
#include "dialog_fixture.h"
#include "window/border.h"

namespace {

using StatusTest = DialogTest;

// Each key read records a shot in tap.shots, so an empty list after the call shows that no key was
// waited for. The picture has to be taken by hand with take_shot().
TEST_F(StatusTest, ShownWithoutWaiting)
{
    dlg_status("Scanning MAIN.C", 0, 0, DLG_AUTO, DLG_AUTO, 0x1F, win_double_frame);
    EXPECT_TRUE(tap.shots.empty());
    Shot s = take_shot();
    std::vector<std::string> expected = pattern_rows();
    overlay_double_box(expected, 0, 0, {"Scanning MAIN.C"});
    EXPECT_EQ(s.rows, expected);
    // The text is 15 characters on one row; the frame adds one cell on each side, giving columns 0
    // to 16 and rows 0 to 2.
    EXPECT_TRUE(attrs_all(s, 0, 0, 2, 16, 0x1F));
    EXPECT_TRUE(cursor_hidden(s));

    dlg_status(nullptr, 0, 0, 0, 0, 0, nullptr);
    EXPECT_TRUE(screen_is_pattern());
    EXPECT_EQ(saved_depth, 0);
}

TEST_F(StatusTest, CentredAndWrapped)
{
    // The first line stops at 19 characters because adding " the" would make 23, past the
    // 20-column default. The frame is then 21 x 5, centred at row 12 - 2 and column 40 - 10.
    dlg_status("JUST A MOMENT while the directory is searched", DLG_AUTO, DLG_AUTO, DLG_AUTO, DLG_AUTO, 0x1F,
               win_double_frame);
    // "JUST A MOMENT while" / "the directory is" / "searched": viewport 19 x 3.
    std::vector<std::string> expected = pattern_rows();
    overlay_double_box(expected, 10, 30, {"JUST A MOMENT while", pad("the directory is", 19), pad("searched", 19)});
    EXPECT_EQ(take_shot().rows, expected);
}

TEST_F(StatusTest, SecondCallGivesBackTheFirstArea)
{
    dlg_status("FIRST POP-UP TEXT", 2, 2, DLG_AUTO, DLG_AUTO, 0x1F, win_double_frame);
    dlg_status("2ND", 12, 40, DLG_AUTO, DLG_AUTO, 0x2E, win_double_frame);
    std::vector<std::string> expected = pattern_rows();
    overlay_double_box(expected, 12, 40, {"2ND"});
    Shot s = take_shot();
    EXPECT_EQ(s.rows, expected);
    // A depth of 1, not 2, means the first area was given back before the second was saved, so
    // pop-ups do not stack.
    EXPECT_EQ(saved_depth, 1);
    // The first frame covered these cells: 17 characters plus two borders is columns 2 to 20. The
    // row comparison above sees characters only, so attributes are checked separately.
    for (int r = 2; r <= 4; ++r)
        for (int c = 2; c <= 20; ++c)
            EXPECT_EQ(shot_attr(s, r, c), pattern_attr(r, c)) << r << "," << c;

    // A shorter text in the same place leaves nothing of the longer one.
    dlg_status("a much longer text", 0, 0, DLG_AUTO, DLG_AUTO, 0x1F, win_double_frame);
    dlg_status("ab", 0, 0, DLG_AUTO, DLG_AUTO, 0x1F, win_double_frame);
    expected = pattern_rows();
    overlay_double_box(expected, 0, 0, {"ab"});
    EXPECT_EQ(take_shot().rows, expected);
    EXPECT_EQ(saved_depth, 1);
}

TEST_F(StatusTest, RemovingWhenNoneIsUpDoesNothing)
{
    dlg_status(nullptr, 0, 0, 0, 0, 0, nullptr);
    dlg_status(nullptr, DLG_AUTO, DLG_AUTO, DLG_AUTO, DLG_AUTO, 0x1F, win_double_frame);
    EXPECT_TRUE(screen_is_pattern());
    EXPECT_EQ(saved_depth, 0);
    EXPECT_TRUE(tap.shots.empty());
}

TEST_F(StatusTest, PlacementArgumentsSizeTheViewport)
{
    // Height 3 plus the frame fills rows 20 to 24, ending exactly on the last screen row.
    dlg_status("wide", 20, 10, 3, 12, 0x1F, win_double_frame);
    std::vector<std::string> expected = pattern_rows();
    overlay_double_box(expected, 20, 10, {pad("wide", 12), rep(12, ' '), rep(12, ' ')});
    EXPECT_EQ(take_shot().rows, expected);
}

// A frame that counts how often it is drawn.
int frame_draws = 0;
std::int16_t counted_double_frame(Window *window, std::int16_t message, std::int16_t value, const char *text)
{
    if (message == BP_DRAW)
        ++frame_draws;
    return win_double_frame(window, message, value, text);
}

// The text changes in place: the frame is not drawn again, the viewport keeps
// its place and size, a longer text is wrapped and cut to it, a shorter one
// leaves blanks, and taking the pop-up down gives the whole area back.
TEST_F(StatusTest, TextChangesInPlaceWithoutTheFrame)
{
    frame_draws = 0;
    dlg_status("wide", 20, 10, 2, 12, 0x1F, counted_double_frame);
    ASSERT_EQ(frame_draws, 1);

    EXPECT_EQ(dlg_status_text("a longer text than fits the pop-up"), 1);
    std::vector<std::string> expected = pattern_rows();
    overlay_double_box(expected, 20, 10, {pad("a longer", 12), pad("text than~", 12)});
    Shot s = take_shot();
    EXPECT_EQ(s.rows, expected);
    EXPECT_TRUE(attrs_all(s, 20, 10, 23, 23, 0x1F));

    EXPECT_EQ(dlg_status_text("ab"), 1);
    expected = pattern_rows();
    overlay_double_box(expected, 20, 10, {pad("ab", 12), rep(12, ' ')});
    EXPECT_EQ(take_shot().rows, expected);
    EXPECT_EQ(frame_draws, 1);
    EXPECT_TRUE(tap.shots.empty());
    EXPECT_EQ(saved_depth, 1);

    dlg_status(nullptr, 0, 0, 0, 0, 0, nullptr);
    EXPECT_TRUE(screen_is_pattern());
}

TEST_F(StatusTest, TextChangeWithoutAPopUpOrMemoryKeepsTheScreen)
{
    EXPECT_EQ(dlg_status_text("nothing is up"), 0);
    EXPECT_TRUE(screen_is_pattern());

    dlg_status("before", 0, 0, 1, 10, 0x1F, win_double_frame);
    std::vector<std::string> before = take_shot().rows;
    mem_fail_nth(1);
    EXPECT_EQ(dlg_status_text("after"), 0);
    mem_fail_off();
    EXPECT_EQ(take_shot().rows, before);
    EXPECT_EQ(dlg_status_text("after"), 1);
    EXPECT_NE(take_shot().rows, before);
}

// A failed call never leaves a pop-up, nor the one that was up before it, and
// calls the no-memory procedure; a pop-up that is shown is whole.
TEST_F(StatusTest, MemoryFailuresShowNothing)
{
    long start = mem_alloc_count();
    dlg_status("Scanning UTIL.C", DLG_AUTO, DLG_AUTO, DLG_AUTO, DLG_AUTO, 0x1F, win_double_frame);
    long needed = mem_alloc_count() - start;
    std::vector<std::string> complete = take_shot().rows;
    dlg_status(nullptr, 0, 0, 0, 0, 0, nullptr);

    int shown_nothing = 0;
    for (int mode = 0; mode < 2; ++mode)
        for (long n = 0; n <= needed; ++n) {
            dialog_reset();
            // Put up before the failure plan is armed, so its own allocations succeed and the
            // failing call has something to replace.
            dlg_status("the one before", 0, 0, DLG_AUTO, DLG_AUTO, 0x70, win_double_frame);
            std::string plan = fail_plan(mode, n);
            dlg_status("Scanning UTIL.C", DLG_AUTO, DLG_AUTO, DLG_AUTO, DLG_AUTO, 0x1F, win_double_frame);
            mem_fail_off();
            SCOPED_TRACE(plan);
            EXPECT_TRUE(tap.shots.empty());
            // No key is read here, so the saved depth, not tap.shots, tells the two outcomes
            // apart. An old pop-up left standing would fail the comparison with the complete
            // picture.
            if (saved_depth == 0) {
                EXPECT_TRUE(screen_is_pattern());
                EXPECT_EQ(no_memory_calls, 1);
                ++shown_nothing;
            } else {
                EXPECT_EQ(take_shot().rows, complete);
                EXPECT_EQ(no_memory_calls, 0);
            }
            dlg_status(nullptr, 0, 0, 0, 0, 0, nullptr);
            EXPECT_TRUE(screen_is_pattern());
            EXPECT_EQ(saved_depth, 0);
        }
    // Guards against a loop that passes because no allocation ever failed.
    EXPECT_GT(shown_nothing, 2);
}

}  // namespace
