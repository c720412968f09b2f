// Dialog placement: sizes cut to the defaults or set, centring, the frame's
// corner at the given position, the result of the move, and a title that
// changes the frame's height before the row is computed.
#include <gtest/gtest.h>

#include "dialog/place.h"
#include "dialog_fixture.h"
#include "image/image.h"
#include "image/markup.h"
#include "window/border.h"
#include "window/window.h"

namespace {

// An image of rows lines of cols characters each.
Image *block_image(int rows, int cols)
{
    Image *image = img_create();
    for (int r = 0; r < rows; ++r)
        img_printf(image, "%s\n", rep(cols, 'x').c_str());
    img_finish(image);
    return image;
}

struct PlaceCase {
    const char *name;
    int image_rows, image_cols;
    std::int16_t row, col, height, width;
    int top, left, bottom, right;  // the viewport afterwards
    std::int16_t result;
};

using PlaceTest = DialogTest;

TEST_F(PlaceTest, SizesAndPositions)
{
    // Image rows count the last line feed's empty row.
    const PlaceCase cases[] = {
        {"centred, width cut to 20", 4, 30, DLG_AUTO, DLG_AUTO, DLG_AUTO, DLG_AUTO, 10, 30, 13, 49, 1},
        {"centred, height cut to 10", 14, 8, DLG_AUTO, DLG_AUTO, DLG_AUTO, DLG_AUTO, 7, 36, 16, 43, 1},
        {"small image keeps its size", 2, 6, DLG_AUTO, DLG_AUTO, 0, 0, 11, 37, 12, 42, 1},
        {"corner at the top left", 4, 30, 0, 0, DLG_AUTO, DLG_AUTO, 1, 1, 4, 20, 1},
        {"row given, column centred", 2, 6, 4, DLG_AUTO, DLG_AUTO, DLG_AUTO, 5, 37, 6, 42, 1},
        {"width and height given", 2, 6, 2, 3, 8, 40, 3, 4, 10, 43, 1},
        {"frame fits exactly", 2, 6, 21, 72, 2, 6, 22, 73, 23, 78, 1},
        {"frame past the right edge", 2, 6, 3, 70, 4, 15, 4, 71, 7, 85, 0},
        {"frame past the bottom edge", 2, 6, 22, 0, 3, 6, 23, 1, 25, 6, 0},
        {"larger than the screen, centred at 0", 2, 6, DLG_AUTO, DLG_AUTO, 30, 90, 1, 1, 30, 90, 0},
    };
    for (const PlaceCase &c : cases) {
        SCOPED_TRACE(c.name);
        Image *image = block_image(c.image_rows - 1, c.image_cols);
        Window *w = win_open(image);
        win_set_border(w, win_double_frame);
        EXPECT_EQ(dlg_place(w, c.row, c.col, c.height, c.width, nullptr), c.result);
        EXPECT_EQ(w->top, c.top);
        EXPECT_EQ(w->left, c.left);
        EXPECT_EQ(w->bottom, c.bottom);
        EXPECT_EQ(w->right, c.right);
        win_close(w);
        img_destroy(image);
    }
}

TEST_F(PlaceTest, TitleCountsBeforeCentring)
{
    Image *image = block_image(2, 10);
    Window *w = win_open(image);
    win_set_border(w, win_titled_frame);
    // Frame 14 wide: 7 rows with the title line and its separator, 5 without.
    EXPECT_EQ(dlg_place(w, DLG_AUTO, DLG_AUTO, DLG_AUTO, DLG_AUTO, "A TITLE"), 1);
    EXPECT_EQ(w->top, 9 + 3);
    EXPECT_EQ(w->left, 33 + 3);
    EXPECT_EQ(win_frame_height(w), 7);
    win_close(w);

    w = win_open(image);
    win_set_border(w, win_titled_frame);
    EXPECT_EQ(dlg_place(w, DLG_AUTO, DLG_AUTO, DLG_AUTO, DLG_AUTO, nullptr), 1);
    EXPECT_EQ(win_frame_height(w), 5);
    EXPECT_EQ(w->top, 10 + 1);
    win_close(w);
    img_destroy(image);
}

TEST_F(PlaceTest, WithoutBorderTheViewportIsTheFrame)
{
    Image *image = block_image(4, 30);
    Window *w = win_open(image);
    EXPECT_EQ(dlg_place(w, DLG_AUTO, DLG_AUTO, DLG_AUTO, DLG_AUTO, "ignored"), 1);
    EXPECT_EQ(w->top, 12 - 2);
    EXPECT_EQ(w->left, 40 - 10);
    EXPECT_EQ(w->right - w->left + 1, 20);
    EXPECT_EQ(w->bottom - w->top + 1, 5);
    win_close(w);
    img_destroy(image);
}

}  // namespace
