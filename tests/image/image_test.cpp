// Images: life cycle, the destroyed marker, field table and row lists,
// neighbours, loading a text block, and out-of-memory behaviour.
#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "image/image.h"
#include "test_support.h"
#include "testlib/mem_fault.h"

namespace {

// Adds helpers to the shared fixture, which supplies the image. Field indexes follow the order of
// adding, whatever the row and column, so tests can name fields by number.
class ImageTest : public FreshImage {
protected:
    // Adds a field of width 2 at (row, col); returns its index.
    int add(int row, int col)
    {
        // The template has no slot bytes, so this is a plain label. Only its row and column matter
        // to the row lists.
        Field *f =
            fld_create("ab", nullptr, nullptr, static_cast<std::int16_t>(row), static_cast<std::int16_t>(col), 1);
        EXPECT_NE(f, nullptr);
        return img_add_field(image, f);
    }
    const Field *field(int i) { return img_field(image, static_cast<std::int16_t>(i)); }
};

TEST_F(ImageTest, NewImage)
{
    EXPECT_EQ(image->field_count, 0);
    EXPECT_EQ(image->rows, 1);
    EXPECT_EQ(image->cols, 0);
    // The starting sizes matter to later tests: a fifth field or a field on row 10 is what forces
    // a table to grow.
    EXPECT_EQ(image->fields->count, 4);
    EXPECT_EQ(image->row_index->count, 10);
    EXPECT_EQ(image->lines->capacity, 512);
    EXPECT_EQ(image->lines->line_count, 0);
    EXPECT_EQ(image->flags, 0);
    EXPECT_EQ(image->call_count, 0);
    EXPECT_EQ(image->paint_attr, 0x07);
    EXPECT_EQ(image->gap_attr, 0x07);
    EXPECT_EQ(img_is_valid(image), 1);
    // A null pointer is merely reported as invalid. A destroyed image passed to the same function
    // is fatal with code 54.
    EXPECT_EQ(img_is_valid(nullptr), 0);
}

TEST_F(ImageTest, ExtentOnceFinished)
{
    // Starting at -1 shows that the call really wrote both results, since neither expected value
    // is -1.
    std::int16_t rows = -1, cols = -1;
    // The extent may be asked for only after img_finish; before that the call is fatal.
    EXPECT_FATAL(img_get_extent(image, &rows, &cols), 49, 0);
    img_finish(image);
    img_finish(image);  // twice is harmless
    EXPECT_EQ(img_get_extent(image, &rows, &cols), 1);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(cols, 0);
}

TEST_F(ImageTest, DefaultCapacityAppliesToNewImages)
{
    EXPECT_EQ(img_default_capacity(), 512);
    EXPECT_EQ(img_set_default_capacity(64), 64);
    Image *small = img_create();
    // The default is shared by later images, so it is put back before the assertion that could
    // leave the test early. The image just made keeps its 64.
    img_set_default_capacity(512);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->lines->capacity, 64);
    img_destroy(small);
}

TEST_F(ImageTest, FieldsOutOfOrderOnARow)
{
    ASSERT_EQ(add(2, 10), 0);
    ASSERT_EQ(add(2, 30), 1);
    ASSERT_EQ(add(2, 20), 2);
    EXPECT_EQ(image->field_count, 3);
    // Lists are indexed by field number. By column the row reads 0, 2, 1 (10, 20, 30), so field 2,
    // added last, links between the others and field 1 moves from position 1 to 2.
    const int next[] = {2, -1, 1}, prev[] = {-1, 2, 0}, pos[] = {0, 2, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(field(i)->next_in_row, next[i]) << i;
        EXPECT_EQ(field(i)->prev_in_row, prev[i]) << i;
        EXPECT_EQ(field(i)->pos_in_row, pos[i]) << i;
    }
    EXPECT_EQ(img_field_right(image, 0), 2);
    // At the end of a row the neighbour calls return the field itself, whereas the links in the
    // field hold -1.
    EXPECT_EQ(img_field_right(image, 1), 1);
    EXPECT_EQ(img_field_left(image, 1), 2);
    EXPECT_EQ(img_field_left(image, 0), 0);
}

TEST_F(ImageTest, NewLeftmostFieldBecomesTheRowHead)
{
    ASSERT_EQ(add(1, 20), 0);
    ASSERT_EQ(add(1, 40), 1);
    ASSERT_EQ(add(3, 0), 2);
    ASSERT_EQ(add(1, 5), 3);             // before both fields of row 1
    ASSERT_EQ(add(1, 20), 4);            // same column as field 0: comes after it
    EXPECT_EQ(image->fields->count, 8);  // the fifth field grew the table
    std::vector<int> order;
    // A row slot stores the index of its first field plus one, cast to a pointer, so a null slot
    // can mean an empty row. Here field 3 is stored as 4; for an empty row the subtraction gives
    // -1, which ends the loop at once.
    for (int k = static_cast<int>(reinterpret_cast<std::intptr_t>(image->row_index->slots[1])) - 1; k != -1;
         k = field(k)->next_in_row) {
        order.push_back(k);
        // Positions are renumbered on insertion: field 0 started at position 0 and stands at 1
        // once field 3 is put in front of it.
        EXPECT_EQ(field(k)->pos_in_row, static_cast<int>(order.size()) - 1);
    }
    EXPECT_EQ(order, (std::vector<int>{3, 0, 4, 1}));
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_EQ(field(order[i])->prev_in_row, order[i - 1]);
}

TEST_F(ImageTest, AboveAndBelowKeepThePositionInTheRow)
{
    // The downward search is bounded by rows, which is 1 in a new image, so it is raised by hand
    // to let row 3 be reached. Row 2 has no fields and is skipped.
    image->rows = 5;
    ASSERT_EQ(add(1, 5), 0);
    ASSERT_EQ(add(1, 40), 1);
    ASSERT_EQ(add(3, 40), 2);
    EXPECT_EQ(img_field_above(image, 2), 0);  // position 0 of row 1, not the same column
    EXPECT_EQ(img_field_below(image, 1), 2);  // row 3 has only one field
    EXPECT_EQ(img_field_below(image, 0), 2);
    EXPECT_EQ(img_field_above(image, 0), 0);  // nothing above the top row of fields
    EXPECT_EQ(img_field_below(image, 2), 2);
}

TEST_F(ImageTest, BelowScansUpToRows)
{
    ASSERT_EQ(add(0, 0), 0);
    ASSERT_EQ(add(4, 0), 1);
    // Adding a field on row 4 is not enough to make it reachable: the search stops by rows, not by
    // what the row index holds.
    image->rows = 3;
    EXPECT_EQ(img_field_below(image, 0), 0);  // row 4 lies past rows
    image->rows = 4;
    EXPECT_EQ(img_field_below(image, 0), 1);  // row `rows` itself is tried
}

TEST_F(ImageTest, FirstFieldOnRowTenGrowsTheRowIndex)
{
    // Row 9 takes the last of the ten row slots. Row 10 is the first that needs more, and the
    // index grows by ten.
    ASSERT_EQ(add(9, 0), 0);
    EXPECT_EQ(image->row_index->count, 10);
    ASSERT_EQ(add(10, 0), 1);
    EXPECT_EQ(image->row_index->count, 20);
    // Field index 1 is stored as 2, with the same offset of one as in the other row slots.
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(image->row_index->slots[10]), 2);
}

TEST_F(ImageTest, FieldLookupOutsideTheTable)
{
    ASSERT_EQ(add(0, 0), 0);
    EXPECT_NE(img_field(image, 0), nullptr);
    EXPECT_EQ(img_field(image, 1), nullptr);  // a slot of the table that holds nothing
    EXPECT_EQ(img_field(image, -1), nullptr);
    EXPECT_EQ(img_field(image, 4), nullptr);
    EXPECT_EQ(img_field(image, 32767), nullptr);
}

TEST_F(ImageTest, FailedTableGrowthDropsTheField)
{
    // Fills the four slots of the table, so that the next field has to make it grow.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(add(0, i * 3), i);
    // Created before the failure is armed, so that the first allocation to fail is the table's
    // growth and not the field's own.
    Field *f = fld_create("x", nullptr, nullptr, 0, 20, 1);
    ASSERT_NE(f, nullptr);
    mem_fail_nth(1);
    EXPECT_EQ(img_add_field(image, f), -1);
    mem_fail_off();
    EXPECT_EQ(errno, ENOMEM);
    EXPECT_EQ(image->field_count, 4);
    EXPECT_EQ(image->fields->count, 4);
    // The failed add must leave the row list alone: field 3 is still last, with no link to the
    // field that was refused.
    EXPECT_EQ(field(3)->next_in_row, -1);

    // The failure above left ENOMEM in errno, and img_add_field refuses fields while it is there.
    // Without this reset the next add would fail for the wrong reason.
    errno = 0;
    // Row 15 lies past the ten row slots, so this field needs both tables to grow, which lets the
    // second growth be the one that fails.
    Field *g = fld_create("x", nullptr, nullptr, 15, 0, 1);
    ASSERT_NE(g, nullptr);
    mem_fail_nth(2);  // the field table grows, the row index does not
    EXPECT_EQ(img_add_field(image, g), -1);
    mem_fail_off();
    EXPECT_EQ(image->field_count, 4);
    EXPECT_EQ(img_field(image, 4), nullptr);
    EXPECT_EQ(image->row_index->count, 10);
}

TEST_F(ImageTest, NoFieldIsAddedWhileErrnoHoldsEnomem)
{
    errno = ENOMEM;
    // The helper still gets its field created; it is the adding that is refused. Code that
    // recovers from a failed allocation therefore has to clear errno before it adds fields.
    EXPECT_EQ(add(0, 0), -1);
    EXPECT_EQ(image->field_count, 0);
    EXPECT_EQ(img_field(image, 0), nullptr);
}

TEST_F(ImageTest, LoadTextReplacesTheLines)
{
    const char block[] = "ab\ncde\n";
    // The image takes over these very buffers, as the pointer comparison below shows, so they come
    // from mem_alloc and not from the stack. The size of 8 includes the terminator.
    auto *text = static_cast<char *>(mem_alloc(sizeof block));
    auto *attrs = static_cast<std::uint8_t *>(mem_alloc(sizeof block));
    std::memcpy(text, block, sizeof block);
    std::memset(attrs, 0x1E, sizeof block);
    ASSERT_EQ(add(0, 0), 0);
    char *old_text = nullptr;
    std::uint8_t *old_attrs = nullptr;
    img_finish(image);
    // The previous buffers come back through the last two arguments, and from then on the caller
    // has to free them.
    img_load_text(image, text, attrs, &old_text, &old_attrs);
    ASSERT_NE(old_text, nullptr);
    ASSERT_NE(old_attrs, nullptr);
    mem_free(old_text);
    mem_free(old_attrs);
    EXPECT_EQ(image->rows, 2);
    // One more than the three letters of the longest line, "cde".
    EXPECT_EQ(image->cols, 4);
    EXPECT_EQ(image->lines->text, text);
    EXPECT_EQ(image->lines->line_count, 2);
    // Loading replaces the lines only: the field added before and the finished flag both survive.
    EXPECT_EQ(image->field_count, 1);
    EXPECT_TRUE(image->flags & IMG_FINISHED);

    img_lines_draw(image->lines, 0, 1, 0, 0, 5, 0);
    EXPECT_EQ(rec_row(0).substr(0, 6), "ab   .");
    EXPECT_EQ(rec_row(1).substr(0, 6), "cde  .");
    // Column 4 lies past the end of "cde", so the blank that pads the line carries the loaded
    // attribute as well.
    EXPECT_EQ(rec_attr(1, 4), 0x1E);
}

TEST(ImageCreate, OutOfMemoryAtEveryStep)
{
    // Lets a different allocation fail in each round. The limit has to match the count of eight
    // checked below: if creation gains an allocation, both must change, or the new failure path
    // goes untested.
    for (int nth = 1; nth <= 8; ++nth) {
        mem_fail_nth(nth);
        Image *image = img_create();
        mem_fail_off();
        EXPECT_EQ(image, nullptr) << "allocation " << nth;
    }
    long before = mem_alloc_count();
    Image *image = img_create();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(mem_alloc_count() - before, 8);  // record; store record and two buffers; two tables of two blocks
    img_destroy(image);
}

using ImageDeathTest = ImageTest;

TEST_F(ImageDeathTest, DestroyedImageIsRecognised)
{
    Image *gone = img_create();
    ASSERT_NE(gone, nullptr);
    // Gives the image a field at index 0, so the neighbour calls below pass an index that was
    // valid before the image was destroyed.
    ASSERT_EQ(img_add_field(gone, fld_create("ab", nullptr, nullptr, 0, 0, 1)), 0);
    img_destroy(gone);
    std::int16_t r, c;
    struct Case {
        const char *what;
        std::function<void()> run;
    } cases[] = {
        {"is_valid", [&] { img_is_valid(gone); }},
        {"finish", [&] { img_finish(gone); }},
        {"destroy", [&] { img_destroy(gone); }},
        {"extent", [&] { img_get_extent(gone, &r, &c); }},
        {"left", [&] { img_field_left(gone, 0); }},
        {"right", [&] { img_field_right(gone, 0); }},
        {"above", [&] { img_field_above(gone, 0); }},
        {"below", [&] { img_field_below(gone, 0); }},
        {"load text", [&] { img_load_text(gone, nullptr, nullptr, nullptr, nullptr); }},
    };
    // The destroyed check comes before the others: img_load_text gets nothing but null arguments
    // here and still ends with 54, not with 70 or 72.
    for (const Case &k : cases)
        EXPECT_FATAL(k.run(), 54, 0) << k.what;
    EXPECT_EQ(img_field(gone, 0), nullptr);  // no check, and nothing to find
}

TEST_F(ImageDeathTest, DestroyedImagesStayRecognisedAcrossLaterDestroys)
{
    Image *first = img_create();
    ASSERT_NE(first, nullptr);
    img_destroy(first);
    // Twenty more images come and go, so remembering just the latest destroyed one would not be
    // enough to pass.
    for (int i = 0; i < 20; ++i) {
        Image *other = img_create();
        ASSERT_NE(other, nullptr);
        img_destroy(other);
    }
    EXPECT_FATAL(img_finish(first), 54, 0);
}

TEST_F(ImageDeathTest, FatalCodes)
{
    static Image broken;  // no line store, no tables
    std::int16_t r, c;
    // Has no final newline, which gives code 73. Two characters in, the same array serves as the
    // empty string, which is refused with the same code.
    char text[] = "ab";
    char line[] = "ab\n";
    std::uint8_t attrs[4] = {};
    // With one field, only index 0 is valid. Index 3 is refused although the table has four slots,
    // so the range follows the field count and not the table size.
    ASSERT_EQ(add(0, 0), 0);
    // The image is not finished here, yet a null out pointer gives 50 and not 49: the pointers are
    // checked before the finished state.
    struct Case {
        const char *what;
        std::function<void()> run;
        int code;
    } cases[] = {
        {"destroy invalid", [] { img_destroy(&broken); }, 40},
        {"finish invalid", [] { img_finish(nullptr); }, 41},
        {"below out of range", [&] { img_field_below(image, 1); }, 42},
        {"below invalid", [] { img_field_below(&broken, 0); }, 43},
        {"left out of range", [&] { img_field_left(image, -1); }, 44},
        {"left invalid", [] { img_field_left(&broken, 0); }, 45},
        {"right out of range", [&] { img_field_right(image, 1); }, 46},
        {"right invalid", [] { img_field_right(&broken, 0); }, 47},
        {"extent invalid", [&] { img_get_extent(&broken, &r, &c); }, 48},
        {"extent with a null out pointer", [&] { img_get_extent(image, &r, nullptr); }, 50},
        {"above out of range", [&] { img_field_above(image, 3); }, 51},
        {"above invalid", [] { img_field_above(nullptr, 0); }, 52},
        {"load text with null attributes", [&] { img_load_text(image, line, nullptr, nullptr, nullptr); }, 70},
        {"load text invalid", [&] { img_load_text(&broken, line, attrs, nullptr, nullptr); }, 71},
        {"load text with null text", [&] { img_load_text(image, nullptr, attrs, nullptr, nullptr); }, 72},
        {"load text without final newline", [&] { img_load_text(image, text, attrs, nullptr, nullptr); }, 73},
        {"load empty text", [&] { img_load_text(image, text + 2, attrs, nullptr, nullptr); }, 73},
        {"field at a negative row", [&] { img_add_field(image, fld_create("x", nullptr, nullptr, -1, 0, 1)); }, 175},
    };
    for (const Case &k : cases)
        EXPECT_FATAL(k.run(), k.code, 0) << k.what;
}

}  // namespace
