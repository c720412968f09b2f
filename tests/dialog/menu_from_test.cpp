// The selection menu started on a given item: the highlight, the keys from
// there, and a number outside the table starting on the first item.
#include <gtest/gtest.h>

#include <vector>

#include "dialog/menu.h"
#include "dialog/place.h"
#include "dialog_fixture.h"
#include "window/border.h"

namespace {

using MenuFromTest = DialogTest;

const char *const items[] = {"ACCEPT        ", "TRY AGAIN     ", "QUIT          ", nullptr};

TEST_F(MenuFromTest, StartsOnTheGivenItem)
{
    const struct {
        std::int16_t first;
        std::vector<std::uint16_t> keys;
        std::int16_t chosen;
    } cases[] = {
        {1, {KEY_ENTER}, 1},         {2, {KEY_ENTER}, 2}, {3, {KEY_ENTER}, 3}, {2, {KEY_DOWN, KEY_ENTER}, 3},
        {3, {KEY_UP, KEY_ENTER}, 2}, {0, {KEY_ENTER}, 1}, {4, {KEY_ENTER}, 1}, {-1, {KEY_ENTER}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "first " << c.first);
        dialog_reset();
        for (std::uint16_t key : c.keys)
            headless_keys({key});
        EXPECT_EQ(dlg_menu_from("SELECT ONE", items, c.first, 15, DLG_AUTO, DLG_AUTO, 30, 0x47, 0, win_titled_frame),
                  c.chosen);
        // Viewport rows 18 to 20 from column 27: only the starting item is highlighted.
        std::int16_t start = c.first >= 1 && c.first <= 3 ? c.first : 1;
        for (int r = 18; r <= 20; ++r)
            EXPECT_EQ(shot_attr(tap.shots[0], r, 27), r - 17 == start ? 0x74 : 0x47) << r;
        EXPECT_EQ(saved_depth, 0);
    }
}

}  // namespace
