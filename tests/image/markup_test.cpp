// The markup interpreter: text, codes, conversions, repeats, fields, the fatal
// codes with their detail numbers, and painting in low memory.
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "display/driver.h"
#include "image/markup.h"
#include "platform/headless/headless.h"
#include "test_support.h"
#include "testlib/machine.h"
#include "testlib/mem_fault.h"

namespace {

// Stands in for a hook table; the interpreter only stores the pointer.
const FieldHooks *const HOOKS = reinterpret_cast<const FieldHooks *>(&HOOKS);

// Shows only what was put into the line store. Field templates and bare position codes leave no
// trace here.
std::string lines_of(const Image *im) { return std::string(im->lines->text, im->lines->text_end); }

// Reads through the store's cursor, which it moves to the row. The column is not checked, so it
// must lie within the line. A column equal to the line's length reads the entry under the newline,
// the line's tail attribute.
std::uint8_t attr_at(Image *im, int row, int col)
{
    EXPECT_EQ(img_lines_seek(im->lines, static_cast<std::int16_t>(row)), 1);
    return im->lines->cur_attrs[col];
}

using MarkupTest = FreshImage;

// Besides the text, a case gives the extent of the image (rows, cols) and the position where the
// next character would go. The two can differ, because moving back up does not shrink the extent.
struct PaintCase {
    const char *format;
    const char *lines;  // the store's text afterwards
    int rows, cols, paint_row, paint_col;
};

// A position code counts its target cell into the extent, so "@p[2,5]" gives 3 rows and 6 columns
// without any text. Characters extend cols to the column after the last one, and a newline adds a
// row but no column. In a repeat only the first comma separates, so "@[2,a,b]" repeats "a,b".
const PaintCase PAINT_CASES[] = {
    {"AB\nCD", "AB\nCD\n", 2, 2, 1, 2},
    {"@p[3]X", "   X\n", 1, 4, 0, 4},
    {"@p[2,5]", "", 3, 6, 2, 5},
    {"@p[ 1 , 2 ]x", "\n  x\n", 2, 3, 1, 3},
    {"@p[2,1]@p[0]y", "\n\ny\n", 3, 2, 2, 1},  // a bare column keeps the row
    {"@@x@]", "@x]\n", 1, 3, 0, 3},
    {"@[3,ab]", "ababab\n", 1, 6, 0, 6},
    {"@[0,x]", "", 1, 0, 0, 0},
    {"@[3,@]]", "]]]\n", 1, 3, 0, 3},
    {"@[2,a,b]", "a,ba,b\n", 1, 6, 0, 6},
    {"@[3,#]", "###\n", 1, 3, 0, 3},  // '#' is ordinary outside fields
    {"a\n\nb", "a\n\nb\n", 3, 1, 2, 1},
    {"\n", "", 2, 0, 1, 0},
    {"", "", 1, 0, 0, 0},
};

TEST_F(MarkupTest, TextPositionsAndRepeats)
{
    for (const PaintCase &c : PAINT_CASES) {
        // Position, attribute and extent carry over between calls, so each case needs an image of
        // its own.
        Image *im = img_create();
        ASSERT_NE(im, nullptr);
        img_printf(im, c.format);
        EXPECT_EQ(lines_of(im), c.lines) << c.format;
        EXPECT_EQ(im->rows, c.rows) << c.format;
        EXPECT_EQ(im->cols, c.cols) << c.format;
        EXPECT_EQ(im->paint_row, c.paint_row) << c.format;
        EXPECT_EQ(im->paint_col, c.paint_col) << c.format;
        EXPECT_EQ(im->call_count, 1);
        img_destroy(im);
    }
}

TEST_F(MarkupTest, RepeatOf126AndRunsLongerThanTheToken)
{
    // 126 is the highest count accepted; 127 is fatal with code 64.
    img_printf(image, "@[126,x]");
    EXPECT_EQ(lines_of(image), std::string(126, 'x') + "\n");
    std::string run(300, 'r');
    // The 127 limit applies to what stands inside a code, not to plain text, so 300 characters
    // pass. With the bar the line is 301 long, and the leading newline puts it on row 1.
    img_printf(image, "\n%s|", run.c_str());
    img_lines_seek(image->lines, 1);
    EXPECT_EQ(img_lines_length(image->lines), 301);
    EXPECT_EQ(image->cols, 301);
    EXPECT_EQ(image->paint_col, 301);
}

TEST_F(MarkupTest, AttributesAndTheGap)
{
    img_printf(image, "@c[\x1F]A@f[##]@c[\x70]B", nullptr, HOOKS);
    EXPECT_EQ(lines_of(image), "A  B\n");
    // A stands in column 0 and the two-slot field moves the position to column 3 without writing
    // text. Putting B therefore fills columns 1 and 2 with blanks. They come out in 0x1F, because
    // the second colour code changes the paint attribute but not the gap attribute.
    const int expected[] = {0x1F, 0x1F, 0x1F, 0x70};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(attr_at(image, 0, c), expected[c]) << c;

    Image *other = img_create();
    ASSERT_NE(other, nullptr);
    img_printf(other, "@c[\x1F]A@f[##]@c[\x70]@p[0,3]B", nullptr, HOOKS);
    EXPECT_EQ(attr_at(other, 0, 1), 0x70);  // a position code sets the gap attribute
    EXPECT_EQ(attr_at(other, 0, 2), 0x70);
    img_destroy(other);
}

TEST_F(MarkupTest, NewlineTakesTheGapFromThePaintAttribute)
{
    img_printf(image, "a@c[\x4E]\n\nb");
    EXPECT_EQ(attr_at(image, 0, 1), 0x4E);  // line 0's tail
    EXPECT_EQ(attr_at(image, 1, 0), 0x4E);  // the empty line
    EXPECT_EQ(image->gap_attr, 0x4E);
}

TEST_F(MarkupTest, ColourCodes)
{
    img_printf(image, "@c[1]a@c[\x1Fignored]b@c[@]]c@c[]d");
    // The attribute is the code of the first character in the brackets, so the digit 1 means 0x31
    // and not 1, and what follows the first character has no effect. "@]" stands for a plain
    // bracket, which gives the third value.
    const int expected[] = {0x31, 0x1F, ']', ']'};  // an empty code leaves the attribute
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(attr_at(image, 0, c), expected[c]) << c;
    img_printf(image, "@c[%c]e", 0);  // an empty expansion is no character at all
    EXPECT_EQ(attr_at(image, 0, 4), ']');
    // A conversion inside the brackets lets a caller pass an attribute as a number: %c turns 0x5A
    // into the one character the code reads.
    img_printf(image, "@c[%c]f", 0x5A);
    EXPECT_EQ(attr_at(image, 0, 5), 0x5A);
}

TEST_F(MarkupTest, StateCarriesOverBetweenCalls)
{
    img_printf(image, "@c[\x1E]ab");
    img_printf(image, "cd");
    EXPECT_EQ(lines_of(image), "abcd\n");
    EXPECT_EQ(attr_at(image, 0, 3), 0x1E);
    EXPECT_EQ(image->call_count, 2);
}

// Argument types differ from case to case, so each case makes its own img_printf call instead of
// storing arguments in the table.
struct ConversionCase {
    const char *what;
    std::function<void(Image *)> paint;
    const char *lines;
};

TEST_F(MarkupTest, Conversions)
{
    // Several cases convert a second argument to show that the first was taken in its right size.
    // The h modifiers cut the value down: 70000 - 65536 = 4464, and 0x1234 keeps its low byte
    // 0x34. Expanded text is read for '@' codes and newlines, but a '%' in it is ordinary text.
    const ConversionCase cases[] = {
        {"%5d|", [](Image *im) { img_printf(im, "%5d|", 42); }, "   42|\n"},
        {"%%", [](Image *im) { img_printf(im, "%%"); }, "%\n"},
        {"%ld", [](Image *im) { img_printf(im, "%ld|%d", 123456789012L, 7); }, "123456789012|7\n"},
        {"%hd", [](Image *im) { img_printf(im, "%hd|%hhx", 70000, 0x1234); }, "4464|34\n"},
        {"%-4d", [](Image *im) { img_printf(im, "%-4d|", 5); }, "5   |\n"},
        {"%*d", [](Image *im) { img_printf(im, "%*d|%d", 3, 1, 2); }, "  1|2\n"},
        {"%x %X %o %u", [](Image *im) { img_printf(im, "%x %X %o %u", 255, 255, 8, 3u); }, "ff FF 10 3\n"},
        {"%c", [](Image *im) { img_printf(im, "%c%c", 'h', 'i'); }, "hi\n"},
        {"%f %e %g", [](Image *im) { img_printf(im, "%.2f %.1e %g", 1.5, 1000.0, 0.25); }, "1.50 1.0e+03 0.25\n"},
        {"%.3s", [](Image *im) { img_printf(im, "%.3s|%5s", "abcdef", "ab"); }, "abc|   ab\n"},
        {"empty %s", [](Image *im) { img_printf(im, "a%sb", ""); }, "ab\n"},
        {"%c of 0", [](Image *im) { img_printf(im, "a%cb", 0); }, "ab\n"},
        {"%s as markup", [](Image *im) { img_printf(im, "%s", "@p[1,2]x\ny"); }, "\n  x\ny\n"},
        {"%d in a code", [](Image *im) { img_printf(im, "@p[%d,%d]z", 1, 3); }, "\n   z\n"},
        {"repeat count", [](Image *im) { img_printf(im, "@c[1]@[%d, ]", 4); }, "    \n"},
        {"not rescanned", [](Image *im) { img_printf(im, "%s", "%d"); }, "%d\n"},
        {"press esc", [](Image *im) { img_printf(im, "ab\n@p[%d]Press ESC", 2); }, "ab\n  Press ESC\n"},
    };
    for (const ConversionCase &c : cases) {
        Image *im = img_create();
        ASSERT_NE(im, nullptr);
        c.paint(im);
        EXPECT_EQ(lines_of(im), c.lines) << c.what;
        img_destroy(im);
    }
}

TEST_F(MarkupTest, FieldWithSlotsAndFixedCharacters)
{
    char bound[8] = "12";
    // The field takes two arguments, the bound string and then the hooks. Each '#' is a slot and
    // the '-' is a fixed character, so the width is 5, with slots at offsets 0, 1, 3 and 4.
    img_printf(image, "@f[##-##]", bound, HOOKS);
    ASSERT_EQ(image->field_count, 1);
    const Field *f = img_field(image, 0);
    EXPECT_EQ(f->width, 5);
    EXPECT_EQ(f->slot_count, 4);
    const std::int16_t offsets[] = {0, 1, 3, 4};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f->slot_offsets[i], offsets[i]);
    // Compares addresses: the field keeps the caller's pointer, so the buffer has to live as long
    // as the field uses it.
    EXPECT_EQ(f->bound_string, bound);
    EXPECT_EQ(f->hooks, HOOKS);
    EXPECT_EQ(f->row, 0);
    EXPECT_EQ(f->col, 0);
    EXPECT_EQ(image->paint_col, 5);
    EXPECT_EQ(image->cols, 5);
    EXPECT_EQ(lines_of(image), "");  // the template is not written into the lines
}

// The expected display is a std::string so that the comparison is by content. Slots appear in it
// as blanks.
struct FieldCase {
    const char *format;
    std::string display;
    int slot_count, width;
};

TEST_F(MarkupTest, FieldTemplates)
{
    // "@#" is a fixed '#' and no slot, and a template without slots still makes a field. In the
    // third case "#@]" is repeated three times between a and b: 1 + 3 * 2 + 1 = 8 columns with 3
    // slots.
    const FieldCase cases[] = {
        {"@f[@#]", "#", 0, 1},
        {"@f[@[40,#]]", std::string(40, ' '), 40, 40},
        {"@f[a@[3,#@]]b]", "a ] ] ]b", 3, 8},
        {"@f[@@@]]", "@]", 0, 2},
        {"@f[x@[0,#]y]", "xy", 0, 2},
    };
    for (const FieldCase &c : cases) {
        Image *im = img_create();
        ASSERT_NE(im, nullptr);
        img_printf(im, c.format, nullptr, HOOKS);
        ASSERT_EQ(im->field_count, 1) << c.format;
        const Field *f = img_field(im, 0);
        EXPECT_EQ(f->display, c.display) << c.format;
        EXPECT_EQ(f->slot_count, c.slot_count) << c.format;
        EXPECT_EQ(f->width, c.width) << c.format;
        img_destroy(im);
    }
}

TEST_F(MarkupTest, FieldOptionsTakeTheirArguments)
{
    const char *one = "first", *two = "second";
    // Options may come in either order. 'd' with a count attaches that many texts, taken after the
    // bound string and the hooks, and 'p' protects the field. A wrong number of texts taken here
    // would make the %d print something other than 7.
    img_printf(image, "@fd2p[#]%d", nullptr, HOOKS, one, two, 7);
    img_printf(image, "@fp[#]", nullptr, HOOKS);
    img_printf(image, "@fd[#]", nullptr, HOOKS, one);
    img_printf(image, "@fpd3[#]", nullptr, HOOKS, one, two, one);
    // A count of 0 acts like 1, just as a bare 'd' does: one text is taken, and 'z' is left for
    // the %c.
    img_printf(image, "@fd0[#]|%c", nullptr, HOOKS, two, 'z');
    img_printf(image, "@f[#]", nullptr, HOOKS);
    ASSERT_EQ(image->field_count, 6);
    struct Expect {
        bool protect;
        int count;
        const char *text0, *text1;
    } expect[] = {
        {true, 2, one, two}, {true, 1, nullptr, nullptr}, {false, 1, one, nullptr},
        {true, 3, one, two}, {false, 1, two, nullptr},    {false, 1, nullptr, nullptr},
    };
    for (int i = 0; i < 6; ++i) {
        const Field *f = img_field(image, static_cast<std::int16_t>(i));
        EXPECT_EQ((f->flags & FLD_PROTECTED) != 0, expect[i].protect) << i;
        // A field without the 'd' option also reports one text, but that text is null, so the
        // count alone does not tell whether a text was attached.
        EXPECT_EQ(f->text_count, expect[i].count) << i;
        EXPECT_EQ(f->texts[0], expect[i].text0) << i;
        if (f->text_count > 1) {
            EXPECT_EQ(f->texts[1], expect[i].text1) << i;
        }
    }
    // The arguments after the attached texts were the ones converted.
    EXPECT_EQ(lines_of(image), " 7    |z\n");
}

TEST_F(MarkupTest, TheCapacityOptionMakesAWideField)
{
    const char *one = "first", *two = "second";
    img_printf(image, "@fw255[@[40,#]]", nullptr, HOOKS);
    img_printf(image, "@fd2w300p[###]", nullptr, HOOKS, one, two);
    img_printf(image, "@fpw12d1[###]%d", nullptr, HOOKS, one, 7);
    img_printf(image, "@fw[###]", nullptr, HOOKS);
    img_printf(image, "@fw2[###]", nullptr, HOOKS);
    img_printf(image, "@f[###]", nullptr, HOOKS);  // the option does not carry over
    // The bound string and the hooks are taken at the opening bracket. Values for conversions
    // before it, here the row 5 and the capacity 255, must therefore come first in the argument
    // list.
    img_printf(image, "@p[%d,34]@fw%d[@[40,#]]", 5, 255, nullptr, HOOKS);
    ASSERT_EQ(image->field_count, 7);
    struct Expect {
        int slots, capacity;
        bool protect;
        int count;
    } expect[] = {
        {40, 255, false, 1}, {3, 300, true, 2}, {3, 12, true, 1},    {3, 3, false, 1},
        {3, 3, false, 1},    {3, 3, false, 1},  {40, 255, false, 1},
    };
    for (int i = 0; i < 7; ++i) {
        const Field *f = img_field(image, static_cast<std::int16_t>(i));
        EXPECT_EQ(f->slot_count, expect[i].slots) << i;
        EXPECT_EQ(f->capacity, expect[i].capacity) << i;
        EXPECT_EQ((f->flags & FLD_PROTECTED) != 0, expect[i].protect) << i;
        EXPECT_EQ(f->text_count, expect[i].count) << i;
    }
    EXPECT_EQ(img_field(image, 1)->texts[1], two);
    EXPECT_EQ(img_field(image, 2)->texts[0], one);
    EXPECT_NE(lines_of(image).find('7'), std::string::npos);
    EXPECT_EQ(img_field(image, 6)->row, 5);
}

TEST_F(MarkupTest, MenuItemTemplateFromAnArgument)
{
    // Here the conversion stands inside the template, after the opening bracket, so its argument
    // follows the null bound string and the hooks.
    for (int i = 0; i < 3; ++i)
        img_printf(image, "@p[%d,0] @f[%s] ", i, nullptr, HOOKS, i == 1 ? "TWO#" : "ITEM");
    ASSERT_EQ(image->field_count, 3);
    const Field *f = img_field(image, 1);
    EXPECT_EQ(f->row, 1);
    EXPECT_EQ(f->col, 1);
    EXPECT_EQ(f->slot_count, 1);  // a '#' from an expansion inside a template is a slot
    EXPECT_EQ(f->display, std::string("TWO "));
    // Each row: the blank before the field, blanks under it, the blank after it.
    EXPECT_EQ(lines_of(image), "      \n      \n      \n");
    EXPECT_EQ(image->rows, 3);
    EXPECT_EQ(img_field_below(image, 0), 1);
    EXPECT_EQ(img_field_above(image, 2), 1);
}

TEST_F(MarkupTest, PanelFieldsLinkedByRow)
{
    for (int r = 5; r <= 12; ++r) {
        // The first call paints 40 coloured blanks, the second goes back to the same column and
        // lays a field of 40 slots over them. The field reaches columns 34 to 73, hence 74 columns
        // in all.
        img_printf(image, "@p[%d,34]@c[\x17]@[40, ]", r);
        img_printf(image, "@p[%d,34]@f[@[40,#]]", r, nullptr, HOOKS);
    }
    ASSERT_EQ(image->field_count, 8);
    EXPECT_EQ(image->fields->count, 8);
    EXPECT_EQ(image->row_index->count, 20);  // row 10 grew it
    for (int i = 0; i < 8; ++i) {
        const Field *f = img_field(image, static_cast<std::int16_t>(i));
        EXPECT_EQ(f->row, 5 + i);
        EXPECT_EQ(f->col, 34);
        EXPECT_EQ(f->slot_count, 40);
        // The last field has no neighbour below and gives its own index, 7, so callers get a valid
        // field number instead of an error value.
        EXPECT_EQ(img_field_below(image, static_cast<std::int16_t>(i)), i < 7 ? i + 1 : 7);
    }
    EXPECT_EQ(image->cols, 74);
}

TEST_F(MarkupTest, FatalCodesCarryTheCallNumber)
{
    // The strings have the first length that fails: 512 for one conversion and 127 for the text
    // inside a code.
    std::string long512(512, 's');
    std::string long127(127, '1');
    // 81 slots and 127 fixed characters both end in code 60, the first by the width of the field
    // and the second by the length of the collected template.
    std::string tmpl81 = "@f[" + std::string(81, '#') + "]";
    std::string tmpl127 = "@f[" + std::string(127, '-') + "]";
    std::string doubled = "@f[" + std::string(121, '-') + "@[126,#]]";  // 247 characters at the bracket
    // The repeat limit holds for the characters produced, not for the count: 64 pairs make 128,
    // more than 126, so they fail like a count of 127. Conversions are also expanded before the
    // code around them is judged, and running out of input inside an expansion gives the same code
    // 58 as at the end of the format.
    struct Case {
        const char *what;
        std::function<void()> paint;
        int code;
    } cases[] = {
        {"a conversion of 512 characters", [&] { img_printf(image, "%s", long512.c_str()); }, 53},
        {"a width of 600", [&] { img_printf(image, "%600d", 1); }, 53},
        {"a colour code of 127", [&] { img_printf(image, ("@c[" + long127 + "]").c_str()); }, 55},
        {"a '%' at the end", [&] { img_printf(image, "ab%"); }, 56},
        {"'%5' at the end", [&] { img_printf(image, "%5"); }, 56},
        {"no conversion character", [&] { img_printf(image, "%q"); }, 56},
        {"a letter inside the conversion specification", [&] { img_printf(image, "%Gd", 1); }, 56},
        {"a long string", [&] { img_printf(image, "%ls", 1L); }, 56},
        {"end inside a position", [&] { img_printf(image, "@p[3"); }, 58},
        {"end after '@'", [&] { img_printf(image, "ab@"); }, 58},
        {"end inside a field", [&] { img_printf(image, "@f[##", nullptr, HOOKS); }, 58},
        {"end inside an expansion's code", [&] { img_printf(image, "%s", "@c["); }, 58},
        {"a repeat without comma", [&] { img_printf(image, "@[3]"); }, 59},
        {"a repeat with nothing after the comma", [&] { img_printf(image, "@[3,]"); }, 59},
        {"a template of 81", [&] { img_printf(image, tmpl81.c_str(), nullptr, HOOKS); }, 60},
        {"a template reaching 127", [&] { img_printf(image, tmpl127.c_str(), nullptr, HOOKS); }, 60},
        {"a repeat doubling the template", [&] { img_printf(image, doubled.c_str(), nullptr, HOOKS); }, 60},
        {"a position of 127", [&] { img_printf(image, ("@p[" + long127 + "]").c_str()); }, 62},
        {"a repeat inside of 127", [&] { img_printf(image, ("@[" + long127 + "]").c_str()); }, 63},
        {"a negative repeat", [&] { img_printf(image, "@[-1,x]"); }, 64},
        {"a repeat of 127", [&] { img_printf(image, "@[127,x]"); }, 64},
        {"a repeat of 64 pairs", [&] { img_printf(image, "@[64,ab]"); }, 64},
        {"an unknown code", [&] { img_printf(image, "@x"); }, 74},
        {"'@p' without bracket", [&] { img_printf(image, "@p5"); }, 75},
        {"'@c' without bracket", [&] { img_printf(image, "@cx"); }, 76},
        {"an unknown field option", [&] { img_printf(image, "@fx[#]"); }, 77},
        {"a field count of 5 digits", [&] { img_printf(image, "@fd12345[#]"); }, 77},
        {"a letter after the count", [&] { img_printf(image, "@fd2x[#]"); }, 77},
        {"a capacity of 5 digits", [&] { img_printf(image, "@fw10000[#]"); }, 77},
        {"a letter after the capacity", [&] { img_printf(image, "@fw25x[#]"); }, 77},
        {"a sign in the capacity", [&] { img_printf(image, "@fw-5[#]"); }, 77},
    };
    for (const Case &c : cases) {
        // The failing call is the second one on the image.
        EXPECT_FATAL(
            {
                img_printf(image, "first");
                c.paint();
            },
            c.code, 2)
            << c.what;
    }
}

TEST_F(MarkupTest, FatalCodesWithoutCallNumber)
{
    Image *gone = img_create();
    ASSERT_NE(gone, nullptr);
    img_destroy(gone);
    EXPECT_FATAL(img_printf(nullptr, "x"), 61, 0);
    EXPECT_FATAL(img_printf(gone, "x"), 54, 0);
    // The interpreter passes the negative row on, and the put into the line store refuses it. Code
    // 175 is the store's own, which is why it carries no call number.
    EXPECT_FATAL(img_printf(image, "@p[-1,0]x"), 175, 0);
    img_printf(image, "a");
    img_finish(image);
    // The refused call is counted too: "a" was the first call and "b" is the second.
    EXPECT_FATAL(img_printf(image, "b"), 57, 2);
}

class MarkupMemoryTest : public MarkupTest {
protected:
    void SetUp() override
    {
        errno = 0;
        machine_reset();
        // Sixteen bytes hold a short line, so the next longer text forces the store to grow. The
        // default applies to images created later, so it goes back to 512 before the ASSERT can
        // end the setup.
        img_set_default_capacity(16);
        image = img_create();
        img_set_default_capacity(512);
        ASSERT_NE(image, nullptr);
    }
};

TEST_F(MarkupMemoryTest, LowMemoryLeavesTheScreenIncompleteUntilADriverCall)
{
    img_printf(image, "@c[\x1F]fits");
    // From here on no allocation succeeds. The long text needs more than 16 bytes, so its put
    // fails and sets ENOMEM. The "no" after it would fit without growing, yet it is refused too,
    // because errno still holds the error.
    mem_fail_after(0);
    img_printf(image, "@p[1,0]a text that cannot fit into sixteen bytes@p[0,6]no");
    EXPECT_EQ(errno, ENOMEM);
    img_printf(image, "@p[2,0]@f[##]@p[0,4]!", nullptr, HOOKS);
    mem_fail_off();
    img_printf(image, "@p[0,4]?");  // memory is back, but errno still holds ENOMEM
    EXPECT_EQ(lines_of(image), "fits\n");
    EXPECT_EQ(image->field_count, 0);
    EXPECT_EQ(image->rows, 3);  // positions still moved

    img_lines_draw(image->lines, 0, 2, 0, 0, 10, 0);
    EXPECT_EQ(headless_row(0).substr(0, 10), "fits      ");
    EXPECT_EQ(headless_row(1).substr(0, 10), "          ");
    drv_set_cursor(0, 0);
    EXPECT_EQ(errno, 0);  // a driver operation cleared it

    // With errno cleared, text and fields are accepted again on the same image. The earlier
    // failures did no lasting harm, but what they dropped has to be painted again.
    img_printf(image, "@p[1,0]more@p[2,0]@f[##]", nullptr, HOOKS);
    EXPECT_EQ(lines_of(image), "fits\nmore\n");
    EXPECT_EQ(image->field_count, 1);
}

TEST_F(MarkupMemoryTest, PaintingSurvivesAFailureAtAnyAllocation)
{
    // Forty slots and the terminating NUL.
    char bound[41] = "value";
    // Each round lets that many allocations succeed before the failures begin, which moves the
    // first failure through the growth of the text, the attributes and the field tables.
    for (int ok = 0; ok < 12; ++ok) {
        errno = 0;
        // The image is created before injection starts, so the failures hit painting and not
        // creation. errno is cleared above because the previous round may have left it at ENOMEM.
        Image *im = img_create();
        ASSERT_NE(im, nullptr);
        mem_fail_after(ok);
        for (int r = 0; r < 12; ++r) {
            // Each row takes about 48 bytes with its indent and newline. Ten rows make 480, and
            // the eleventh passes the 512 the store starts with, so the text has to grow within
            // the loop.
            img_printf(im, "@p[%d,2]@c[\x1F]row %d of the screen, long enough to need room", r, r);
            img_printf(im, "@p[%d,34]@fd1[@[40,#]]", r, bound, HOOKS, "status");
        }
        mem_fail_off();
        EXPECT_EQ(img_is_valid(im), 1);
        EXPECT_LE(im->field_count, 12);
        EXPECT_EQ(*im->lines->text_end, '\0');
        // Strictly less: the text must leave at least one byte of the capacity for the NUL.
        EXPECT_LT(im->lines->text_end - im->lines->text, im->lines->capacity);
        for (std::int16_t i = 0; i < im->field_count; ++i) {
            EXPECT_NE(img_field(im, i), nullptr);
            // There is at most one field in a row, so the neighbour to the right is the field
            // itself, whichever fields were dropped.
            EXPECT_EQ(img_field_right(im, i), i);
        }
        // Draws 25 rows of 80 columns from whatever was stored, which walks the lines and the
        // tails past the last one. There is no expectation on the result; the store only has to
        // survive being read.
        img_lines_draw(im->lines, 0, 24, 0, 0, 80, 0);
        img_destroy(im);
    }
}

}  // namespace
