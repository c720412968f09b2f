// Field objects: templates, values and display, slot navigation, attached texts.
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "image/field.h"
#include "test_support.h"
#include "testlib/mem_fault.h"

namespace {

// "##-##" with the slot byte in place of each '#'.
std::string slots_template(const char *markup)
{
    // Edits a copy, so the literal passed in stays untouched: "##-##" keeps its length of five,
    // with slot bytes at 0, 1, 3 and 4 and the dash at 2.
    std::string t(markup);
    for (char &c : t)
        if (c == '#')
            c = FLD_SLOT;
    return t;
}

// Fixture with an empty field of four slots in a display five wide, at row 3, column 7, with room
// for one text. The tests below count on these numbers.
class FieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The template is a temporary string that is gone once this statement ends. The tests use
        // the field long after that, so nothing in it may still point into the template.
        f = fld_create(slots_template("##-##").c_str(), bound, nullptr, 3, 7, 1);
        // A fatal failure in SetUp keeps googletest from running the test body, which is why the
        // tests use the field without checking it again.
        ASSERT_NE(f, nullptr);
    }
    void TearDown() override { fld_destroy(f); }
    char bound[8] = "bound";
    Field *f = nullptr;
};

TEST_F(FieldTest, MadeFromItsTemplate)
{
    EXPECT_EQ(f->width, 5);
    EXPECT_EQ(f->slot_count, 4);
    // Maps slot numbers to display columns. The dash takes column 2, so slot 2 sits at column 3
    // and slot 3 at column 4.
    const std::int16_t offsets[] = {0, 1, 3, 4};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f->slot_offsets[i], offsets[i]);
    EXPECT_STREQ(f->display, "  -  ");
    // Compares raw bytes, since a string comparison would stop at the first zero. Five bytes are
    // the four slots plus the terminator.
    EXPECT_EQ(std::memcmp(f->value, "\0\0\0\0\0", 5), 0);
    // This compares addresses, not text: the field holds the caller's pointer, so the caller's
    // buffer has to live as long as the field uses it.
    EXPECT_EQ(f->bound_string, bound);
    EXPECT_EQ(f->row, 3);
    EXPECT_EQ(f->col, 7);
    EXPECT_EQ(f->text_count, 1);
    // -1 means no neighbour. A field starts outside any row list; img_add_field links it in.
    EXPECT_EQ(f->prev_in_row, -1);
    EXPECT_EQ(f->next_in_row, -1);
    EXPECT_EQ(f->pos_in_row, 0);
    EXPECT_EQ(f->flags, 0);
    EXPECT_EQ(fld_is_valid(f), 1);
}

TEST_F(FieldTest, SetValue)
{
    struct Case {
        const char *set;
        const char *display;
        const char value[5];
    } cases[] = {
        {"1234", "12-34", {'1', '2', '3', '4', 0}},
        {"12", "12-  ", {'1', '2', 0, 0, 0}},  // the bytes after the value are zero
        {"123456", "12-34", {'1', '2', '3', '4', 0}},
        {"", "  -  ", {0, 0, 0, 0, 0}},
        {"a", "a -  ", {'a', 0, 0, 0, 0}},
    };
    // The cases share one field and run in order, so a shorter value also has to wipe what the
    // longer one before it left. After "123456", cut to "1234", the empty string must bring back
    // five zero bytes and a blank display.
    for (const Case &c : cases) {
        fld_set_value(f, c.set);
        EXPECT_STREQ(f->display, c.display) << c.set;
        EXPECT_EQ(std::memcmp(f->value, c.value, 5), 0) << c.set;
    }
}

TEST_F(FieldTest, SetCharFillsUpToTheSlot)
{
    // The value is empty, so slots 0 to 2 are filled with spaces first. Left at zero, they would
    // end the string before the 'x' in slot 3.
    fld_set_char(f, 3, 'x');
    EXPECT_STREQ(f->value, "   x");
    EXPECT_STREQ(f->display, "  - x");
    // Writing inside the existing value replaces one character and leaves the later ones alone: "
    // x" becomes "a  x".
    fld_set_char(f, 0, 'a');
    EXPECT_STREQ(f->value, "a  x");
    EXPECT_STREQ(f->display, "a - x");
}

TEST_F(FieldTest, SetCharWithNulEndsTheValue)
{
    fld_set_value(f, "1234");
    // A NUL cuts the value at that slot and clears the slots behind it as well. Without that, the
    // old '3' and '4' would stay in the value bytes and could show up again.
    fld_set_char(f, 1, '\0');
    EXPECT_STREQ(f->value, "1");
    EXPECT_EQ(f->value[2], 0);
    EXPECT_STREQ(f->display, "1 -  ");
}

TEST_F(FieldTest, InsertAndDeleteShiftTheSlots)
{
    fld_set_value(f, "1234");
    // The value already fills its four slots, so the insert pushes the last character out and
    // returns it: "1234" with 'x' at slot 1 becomes "1x23" and gives back '4'.
    EXPECT_EQ(fld_insert_char(f, 1, 'x'), '4');
    EXPECT_STREQ(f->value, "1x23");
    EXPECT_STREQ(f->display, "1x-23");
    // Returns the removed character, moves the rest one slot left and zeroes the slot freed at the
    // end.
    EXPECT_EQ(fld_delete_char(f, 0), '1');
    EXPECT_STREQ(f->value, "x23");
    EXPECT_EQ(f->value[3], 0);
    EXPECT_STREQ(f->display, "x2-3 ");
    // "x23" has length 3, so slot 3 is the end of the value. There is nothing to delete, and 0
    // reports that without changing the field.
    EXPECT_EQ(fld_delete_char(f, 3), 0);
    EXPECT_EQ(fld_insert_char(f, 3, 'y'), 0);  // at the end: set there
    EXPECT_STREQ(f->value, "x23y");
}

TEST_F(FieldTest, SlotNavigation)
{
    EXPECT_EQ(fld_first_slot(f), 0);
    EXPECT_EQ(fld_value_end(f), 0);
    fld_set_value(f, "12");
    EXPECT_EQ(fld_value_end(f), 2);
    // Positions count slots, not display columns: from 3, the last of the four slots, there is no
    // next one and -1 comes back, although the display has a column 4. Position 4 is still
    // accepted; 5 is fatal, as FatalCodes shows.
    const int next[][2] = {{0, 1}, {2, 3}, {3, -1}, {4, -1}};
    for (const auto &c : next)
        EXPECT_EQ(fld_next_slot(f, static_cast<std::int16_t>(c[0])), c[1]) << c[0];
    // Position 4, just after the last slot, steps back to slot 3, so a cursor standing behind a
    // full value can return into it.
    const int prev[][2] = {{0, -1}, {1, 0}, {4, 3}};
    for (const auto &c : prev)
        EXPECT_EQ(fld_prev_slot(f, static_cast<std::int16_t>(c[0])), c[1]) << c[0];
}

TEST_F(FieldTest, AttachedTexts)
{
    EXPECT_EQ(fld_get_text(f, 0), nullptr);
    EXPECT_EQ(fld_set_text(f, 0, "status"), 1);
    EXPECT_STREQ(fld_get_text(f, 0), "status");
    // With a text count of 1 only index 0 exists. Other indexes are refused with 0 or a null
    // pointer, not with a fatal error.
    EXPECT_EQ(fld_set_text(f, 1, "x"), 0);
    EXPECT_EQ(fld_set_text(f, -1, "x"), 0);
    EXPECT_EQ(fld_get_text(f, 1), nullptr);
    EXPECT_EQ(fld_get_text(f, -1), nullptr);
}

TEST(FieldLabel, TemplateWithoutSlots)
{
    // A template without slot bytes makes a label: its display is the template itself, and the
    // slot queries answer -1.
    Field *f = fld_create(" ACCEPT THIS  ", nullptr, nullptr, 0, 1, 3);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->slot_count, 0);
    EXPECT_EQ(fld_first_slot(f), -1);
    EXPECT_EQ(fld_value_end(f), -1);
    EXPECT_STREQ(f->display, " ACCEPT THIS  ");
    // There is no slot to take the value, so the call leaves the display as it was and raises no
    // fatal error.
    fld_set_value(f, "ignored");
    EXPECT_STREQ(f->display, " ACCEPT THIS  ");
    for (std::int16_t i = 0; i < 3; ++i)
        EXPECT_EQ(fld_set_text(f, i, "t"), 1);
    EXPECT_EQ(fld_set_text(f, 3, "t"), 0);
    fld_destroy(f);
}

TEST(FieldLabel, TextCountIsAtLeastOne)
{
    Field *f = fld_create("x", nullptr, nullptr, 0, 0, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->text_count, 1);
    EXPECT_EQ(fld_set_text(f, 0, "t"), 1);
    fld_destroy(f);
}

TEST(FieldCreate, OneAllocationAndNullWhenItFails)
{
    // Allocations are counted as a difference from here, because the counter may already hold
    // those of earlier code.
    long before = mem_alloc_count();
    Field *f = fld_create(slots_template("@@@@####").c_str(), nullptr, nullptr, 0, 0, 4);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(mem_alloc_count() - before, 1);
    for (std::int16_t i = 0; i < 4; ++i)
        fld_set_char(f, i, 'a');
    // Filling the slots uses memory reserved at creation, so the count must not rise.
    EXPECT_EQ(mem_alloc_count() - before, 1);
    fld_destroy(f);
    mem_fail_nth(1);
    EXPECT_EQ(fld_create("##", nullptr, nullptr, 0, 0, 1), nullptr);
    // Ends the injected failure before the test returns; otherwise it could reach into tests that
    // run later.
    mem_fail_off();
}

// Five slots holding up to twelve characters.
class WideFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A capacity of 12 over five slots makes the field wide: the display shows a window on the
        // value, and view_start is the value position at its left edge.
        f = fld_create_wide(slots_template("#####").c_str(), nullptr, nullptr, 0, 0, 1, 12);
        ASSERT_NE(f, nullptr);
    }
    void TearDown() override { fld_destroy(f); }
    Field *f = nullptr;
};

// The display with '<' and '>' in place of the two marks.
std::string shown(const Field *f)
{
    std::string d(f->display);
    for (char &c : d)
        c = c == FLD_MARK_LEFT ? '<' : c == FLD_MARK_RIGHT ? '>' : c;
    return d;
}

TEST_F(WideFieldTest, HoldsItsCapacityInOneBlock)
{
    EXPECT_EQ(f->slot_count, 5);
    EXPECT_EQ(f->capacity, 12);
    EXPECT_EQ(fld_is_wide(f), 1);
    // Thirteen bytes are the twelve characters of the capacity plus the terminator.
    EXPECT_EQ(std::memcmp(f->value, std::string(13, '\0').data(), 13), 0);
    // Sixteen letters are cut to twelve. Five slots can't show them, so the last slot gives up its
    // character to the right mark, and 'e' is hidden although it falls inside the window.
    fld_set_value(f, "abcdefghijklmnop");
    EXPECT_STREQ(f->value, "abcdefghijkl");
    EXPECT_EQ(shown(f), "abcd>");
    // Position 11 is the last one that takes a character, and it can be written while it lies
    // outside the window.
    fld_set_char(f, 11, 'Z');
    EXPECT_STREQ(f->value, "abcdefghijkZ");

    long before = mem_alloc_count();
    Field *g = fld_create_wide(slots_template("#####").c_str(), nullptr, nullptr, 0, 0, 1, 255);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(mem_alloc_count() - before, 1);
    fld_set_value(g, std::string(300, 'x').c_str());
    EXPECT_EQ(std::strlen(g->value), 255u);
    fld_destroy(g);
}

TEST(WideFieldCreate, TooFewSlotsOrNoExtraRoomGiveAnOrdinaryField)
{
    struct Case {
        const char *tmpl;
        std::int16_t capacity;
        std::int16_t expected;
    } cases[] = {
        {"#####", 5, 5}, {"#####", 3, 5}, {"#####", 0, 5}, {"##", 20, 2},  // no room for a mark beside the cursor
        {"###", 20, 20},
    };
    // A field becomes wide only if it has at least three slots and a capacity above its slot
    // count; otherwise the capacity falls back to the slot count. Thus "#####" with 3 gives 5, and
    // "###" with 20 keeps 20.
    for (const Case &c : cases) {
        Field *f = fld_create_wide(slots_template(c.tmpl).c_str(), nullptr, nullptr, 0, 0, 1, c.capacity);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->capacity, c.expected) << c.tmpl << " " << c.capacity;
        EXPECT_EQ(fld_is_wide(f), c.expected > f->slot_count ? 1 : 0);
        EXPECT_EQ(fld_scroll_to(f, 0), 0);
        fld_destroy(f);
    }
}

TEST_F(WideFieldTest, TheViewFollowsTheCursorAndMarksShowHiddenText)
{
    fld_set_value(f, "abcdefgh");
    struct Step {
        std::int16_t pos;
        int moved;
        std::int16_t view_start;
        const char *display;
    } steps[] = {
        {0, 0, 0, "abcd>"}, {3, 0, 0, "abcd>"},
        {4, 1, 1, "<cde>"},  // the last slot is under the mark: one to the right
        {8, 1, 4, "<fgh "},  // after the value: on the last slot
        {7, 0, 4, "<fgh "}, {5, 0, 4, "<fgh "},
        {4, 1, 3, "<efgh"},                       // under the left mark: one to the left
        {1, 1, 0, "abcd>"}, {12, 1, 8, "<    "},  // the last position, far past the value's end
    };
    // Order matters: a step starts from the view the one before it left. Position 4 gives view 1
    // when reached from view 0, but view 3 when reached from view 4, because the view moves just
    // far enough to bring the cursor out from under a mark.
    for (const Step &s : steps) {
        SCOPED_TRACE(s.pos);
        EXPECT_EQ(fld_scroll_to(f, s.pos), s.moved);
        EXPECT_EQ(f->view_start, s.view_start);
        EXPECT_EQ(shown(f), s.display);
    }
}

TEST_F(WideFieldTest, AShorterValueBringsTheViewBack)
{
    fld_set_value(f, "abcdefghijkl");
    fld_scroll_to(f, 12);
    EXPECT_EQ(shown(f), "<jkl ");
    fld_set_value(f, "abcdefghij");
    // The view falls back until the end of the value stands on the last slot: length 10 minus 4
    // gives 6. For "abc" that would be below zero, so the view stops at 0.
    EXPECT_EQ(f->view_start, 6);
    EXPECT_EQ(shown(f), "<hij ");
    fld_set_value(f, "abc");
    EXPECT_EQ(f->view_start, 0);
    EXPECT_EQ(shown(f), "abc  ");
    fld_set_char(f, 2, '\0');
    EXPECT_EQ(shown(f), "ab   ");
}

TEST_F(WideFieldTest, InsertAndDeleteInPlace)
{
    long before = mem_alloc_count();
    fld_set_value(f, "abcdefgh");
    // Eight of twelve characters are in use, so nothing is pushed out and 0 is returned. The
    // insert in the full value further down returns 'l'.
    EXPECT_EQ(fld_insert_char(f, 2, 'X'), 0);
    EXPECT_STREQ(f->value, "abXcdefgh");
    EXPECT_EQ(shown(f), "abXc>");
    EXPECT_EQ(fld_delete_char(f, 0), 'a');
    EXPECT_STREQ(f->value, "bXcdefgh");
    EXPECT_EQ(fld_delete_char(f, 8), 0);
    EXPECT_STREQ(f->value, "bXcdefgh");
    fld_set_value(f, "abcdefghijkl");
    EXPECT_EQ(fld_insert_char(f, 0, 'Z'), 'l');
    EXPECT_STREQ(f->value, "Zabcdefghijk");
    fld_scroll_to(f, 12);
    EXPECT_EQ(shown(f), "<ijk ");
    // A shorter value brings the view back: no empty slot while text is hidden.
    EXPECT_EQ(fld_delete_char(f, 11), 'k');
    EXPECT_EQ(f->view_start, 7);
    EXPECT_EQ(shown(f), "<hij ");
    EXPECT_EQ(mem_alloc_count(), before);
}

TEST_F(WideFieldTest, CursorPositionsRunToTheOneAfterAFullValue)
{
    EXPECT_EQ(fld_first_slot(f), 0);
    // A wide field has one cursor position more than it has characters. Position 12 can be reached
    // from 11 but holds no character: writing or inserting there is fatal.
    EXPECT_EQ(fld_last_slot(f), 12);
    const int next[][2] = {{0, 1}, {4, 5}, {11, 12}, {12, -1}};
    for (const auto &c : next)
        EXPECT_EQ(fld_next_slot(f, static_cast<std::int16_t>(c[0])), c[1]) << c[0];
    EXPECT_EQ(fld_prev_slot(f, 12), 11);
    EXPECT_EQ(fld_prev_slot(f, 0), -1);
}

using WideFieldDeathTest = WideFieldTest;

// The alias reuses the fixture under a name ending in DeathTest, a suffix that makes googletest
// run the suite ahead of ordinary ones.
TEST_F(WideFieldDeathTest, FatalCodes)
{
    static Field broken;  // no value, no slot offsets
    struct Case {
        const char *what;
        // The call is wrapped so that it runs inside EXPECT_FATAL and not while the table is
        // built.
        std::function<void()> run;
        int code;
    } cases[] = {
        {"scroll an invalid field", [] { fld_scroll_to(&broken, 0); }, 3},
        {"scroll before the value", [&] { fld_scroll_to(f, -1); }, 4},
        {"scroll past the last position", [&] { fld_scroll_to(f, 13); }, 4},
        {"last slot", [] { fld_last_slot(&broken); }, 5},
        {"next slot past the positions", [&] { fld_next_slot(f, 13); }, 8},
        {"prev slot past the positions", [&] { fld_prev_slot(f, 13); }, 9},
        {"set char after a full value", [&] { fld_set_char(f, 12, 'x'); }, 10},
        {"insert into an invalid field", [] { fld_insert_char(&broken, 0, 'x'); }, 15},
        {"insert after a full value", [&] { fld_insert_char(f, 12, 'x'); }, 16},
        {"insert before the value", [&] { fld_insert_char(f, -1, 'x'); }, 16},
        {"delete from an invalid field", [] { fld_delete_char(&broken, 0); }, 17},
    };
    rec_install();
    for (const Case &c : cases)
        EXPECT_FATAL(c.run(), c.code, 0) << c.what;
}

using FieldDeathTest = FieldTest;

// A bad field and a bad position mostly have separate codes, such as 7 and 8 for fld_next_slot.
// fld_prev_slot reports 9 for both. The navigation limit is the width, 5, while fld_set_char
// already stops at the slot count, 4.
TEST_F(FieldDeathTest, FatalCodes)
{
    static Field broken;  // no value, no slot offsets
    struct Case {
        const char *what;
        std::function<void()> run;
        int code;
    } cases[] = {
        {"destroy", [] { fld_destroy(&broken); }, 1},
        {"first slot", [] { fld_first_slot(&broken); }, 2},
        {"value end", [] { fld_value_end(&broken); }, 6},
        {"next slot", [] { fld_next_slot(&broken, 0); }, 7},
        {"next slot past the width", [&] { fld_next_slot(f, 5); }, 8},
        {"next slot below 0", [&] { fld_next_slot(f, -1); }, 8},
        {"prev slot past the width", [&] { fld_prev_slot(f, 5); }, 9},
        {"prev slot of no field", [] { fld_prev_slot(nullptr, 0); }, 9},
        {"set char past the slots", [&] { fld_set_char(f, 4, 'x'); }, 10},
        {"set char", [] { fld_set_char(&broken, 0, 'x'); }, 11},
        {"set value", [] { fld_set_value(&broken, "x"); }, 12},
        {"get text", [] { fld_get_text(&broken, 0); }, 13},
        {"set text", [] { fld_set_text(&broken, 0, "x"); }, 14},
    };
    rec_install();
    for (const Case &c : cases)
        EXPECT_FATAL(c.run(), c.code, 0) << c.what;
}

}  // namespace
