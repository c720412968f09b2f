// Text field editing: typing in overtype and insert mode, deletion, slot
// movement, the cursor shape by the keyboard's insert state, loading and
// storing the bound strings, and the fatal codes.
#include <cstring>

#include "window_fixture.h"

namespace {

std::vector<std::int16_t> shapes;  // cursor shape after each key
void text_key_noting_shape(Window *w)
{
    // The key is handled first, because Ins changes the shape while it is being handled and the
    // list must hold the shape that results.
    win_text_key(w);
    shapes.push_back(drv_get_cursor_shape());
}
// The text field hooks with only on_key wrapped, so entering, leaving, loading and storing work as
// in a normal text field.
const FieldHooks NOTING_HOOKS = {
    .on_enter = win_text_enter,
    .on_leave = win_text_leave,
    .on_key = text_key_noting_shape,
    .on_load = win_text_load,
    .on_store = win_text_store,
};

class TextFieldTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        shapes.clear();
        // Both buffers are bound to fields and outlive a single form, so no text of an earlier one
        // may remain in them.
        std::memset(wide, 0, sizeof wide);
        std::memset(code, 0, sizeof code);
    }
    // Field 0: 40 slots at (2, 10) bound to wide; field 1: "##-##" at (4, 10) bound to code.
    Window *form(const char *wide_value, const char *code_value, const FieldHooks *hooks = &win_text_hooks)
    {
        // The strings are filled before win_show, whose load flag copies them into the fields. A
        // value has to fit its buffer, since strcpy does not check.
        std::strcpy(wide, wide_value);
        std::strcpy(code, code_value);
        Image *image = keep(img_create());
        // Each field takes its bound string and then its hooks, and the d1 form of the first also
        // takes a status text. @[40,#] stands for 40 slots in a row.
        img_printf(image, "@p[2,10]@fd1[@[40,#]]@p[4,10]@f[##-##]", wide, hooks, "TYPE THE NAME", code, hooks);
        img_finish(image);
        Window *w = open(image);
        win_set_attributes(w, 0x07, 0x07, 0x70);
        win_show(w, 1, 1, 1, 1);
        return w;
    }
    char wide[64];
    // Holds the four slot characters and the ending zero. The dash of "##-##" belongs to the
    // template and is not stored.
    char code[8];
};

struct TypingCase {
    const char *name;
    const char *start;                // the wide field's value
    bool insert;                      // insert state on
    std::vector<std::uint16_t> keys;  // Esc follows
    std::string stored;
};

std::vector<std::uint16_t> typed(const char *text)
{
    std::vector<std::uint16_t> keys;
    for (const char *c = text; *c; ++c)
        keys.push_back(static_cast<std::uint8_t>(*c));
    return keys;
}

// Joins two key scripts, so that {KEY_RIGHT} + typed("xy") becomes Right, 'x', 'y'. The left
// operand is a copy, so the caller's script is unchanged.
std::vector<std::uint16_t> operator+(std::vector<std::uint16_t> a, const std::vector<std::uint16_t> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(TextFieldTest, KeysEditTheWideField)
{
    const std::string forty_one = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcde";
    // The 40th character, 'd', fills slot 39 and the cursor has nowhere further to go. The 41st,
    // 'e', therefore lands on the same slot, leaving the first 39 characters and "e".
    const std::string stored_41 = forty_one.substr(0, 39) + "e";
    const std::string full(40, 'F');
    // Backspace on slot 3 of "ABCDE" steps to slot 2 and deletes the C, giving "ABDE"; 'z' then
    // overtypes the D for "ABzE". End on "AB" goes to slot 2, two Rights lead to slot 4, and 'X'
    // there leaves slots 2 and 3 as blanks: "AB  X".
    const TypingCase cases[] = {
        {"typing fills the slots", "", false, typed("hello"), "hello"},
        {"the 41st character overwrites the last slot", "", false, typed(forty_one.c_str()), stored_41},
        {"in insert mode it replaces the lost last character", "", true, typed(forty_one.c_str()), stored_41},
        {"overtype in the middle", "ABCDE", false, std::vector<std::uint16_t>{KEY_RIGHT} + typed("xy"), "AxyDE"},
        {"insert in the middle", "ABCDE", true, std::vector<std::uint16_t>{KEY_RIGHT} + typed("xy"), "AxyBCDE"},
        {"insert at slot 0 of a full field", full.c_str(), true, typed("x"), "x" + full.substr(0, 39)},
        {"backspace on slot 3", "ABCDE", false, {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_BACKSPACE, 'z'}, "ABzE"},
        {"backspace on slot 0 does nothing", "ABCDE", false, {KEY_BACKSPACE, 'z'}, "zBCDE"},
        {"delete here", "ABCDE", false, {KEY_RIGHT, KEY_RIGHT, KEY_DEL}, "ABDE"},
        {"delete at the end does nothing", "ABCDE", false, {KEY_END, KEY_DEL, KEY_RIGHT, KEY_DEL}, "ABCDE"},
        {"end goes after the value", "ABCDE", false, std::vector<std::uint16_t>{KEY_END} + typed("x"), "ABCDEx"},
        {"end on an empty value goes to slot 0", "", false, std::vector<std::uint16_t>{KEY_END} + typed("q"), "q"},
        {"end on a full value goes to the last slot", full.c_str(), false,
         std::vector<std::uint16_t>{KEY_END} + typed("x"), full.substr(0, 39) + "x"},
        {"home", "ABCDE", false, std::vector<std::uint16_t>{KEY_END, KEY_HOME} + typed("x"), "xBCDE"},
        {"left on slot 0 stays", "ABCDE", false, std::vector<std::uint16_t>{KEY_LEFT} + typed("x"), "xBCDE"},
        {"typing past the value leaves blanks", "AB", false, {KEY_END, KEY_RIGHT, KEY_RIGHT, 'X'}, "AB  X"},
        {"other keys are ignored", "AB", false, {KEY_TAB, KEY_F2, KEY_CTRL_LEFT, key_ctrl('A')}, "AB"},
    };
    for (const TypingCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Cases that expect overtype follow ones with insert on, so the state is reset before
        // every case, and insert_on has to come after the reset.
        window_reset();
        if (c.insert)
            insert_on();
        Window *w = form(c.start, "");
        for (std::uint16_t k : c.keys)
            headless_keys({k});
        headless_keys({KEY_ESC});
        EXPECT_EQ(win_edit(w), 0);
        // Esc gives the result 0 but does not discard the typing: the bound string holds the
        // edited value.
        EXPECT_EQ(std::string(wide), c.stored);
        // Slots after the value are shown as blanks. For "hello" that is five letters and 35
        // blanks.
        std::string shown = c.stored + std::string(40 - c.stored.size(), ' ');
        EXPECT_EQ(screen_text(2, 10, 40), shown);
    }
}

TEST_F(TextFieldTest, TheSlotsOfATemplateSkipItsFixedCharacters)
{
    // Only slots count, so the four characters "1234" fill "##-##". Inserting 'x' at slot 0 pushes
    // the 4 off the end for "x123", and after the second character typing goes on behind the dash.
    const TypingCase cases[] = {
        {"overtype", "1234", false, typed("x"), "x234"},
        {"insert at slot 0 of the full field", "1234", true, typed("x"), "x123"},
        {"right on the last slot stays", "1234", false, {KEY_END, KEY_RIGHT, 'x'}, "123x"},
        {"typing across the dash", "", false, typed("abcd"), "abcd"},
    };
    for (const TypingCase &c : cases) {
        SCOPED_TRACE(c.name);
        window_reset();
        if (c.insert)
            insert_on();
        Window *w = form("", c.start);
        // The form starts on the wide field, so Down moves to the template field before the script
        // begins.
        headless_keys({KEY_DOWN});
        for (std::uint16_t k : c.keys)
            headless_keys({k});
        headless_keys({KEY_ESC});
        win_edit(w);
        EXPECT_EQ(std::string(code), c.stored);
        EXPECT_EQ(headless_char(4, 12), '-');
    }
}

TEST_F(TextFieldTest, EscAndEnterBothStoreEveryField)
{
    Window *w = form("old", "12");
    // The 'n' overtypes the first letter of "old" and the 'x' the first digit of "12". The move
    // between them keeps the first change, and both values reach their strings at the end.
    headless_keys({'n', KEY_DOWN, 'x', KEY_ESC});
    EXPECT_EQ(win_edit(w), 0);
    EXPECT_STREQ(wide, "nld");
    EXPECT_STREQ(code, "x2");

    // The second run goes on where the first ended: field 1, slot 1.
    headless_keys({'y', KEY_ENTER});
    EXPECT_EQ(win_edit(w), 2);  // Enter on the last field finishes with its index + 1
    EXPECT_STREQ(code, "xy");

    // Showing with the load flag reloads the fields from the strings.
    std::strcpy(wide, "fresh");
    win_show(w, 1, 0, 0, 1);
    EXPECT_EQ(screen_text(2, 10, 6), "fresh ");
}

TEST_F(TextFieldTest, TheCursorShapeFollowsTheInsertState)
{
    Window *w = form("", "", &NOTING_HOOKS);
    // This shape stands for whatever was set before the form. win_edit has to save it and bring it
    // back, however often Ins changes the shape in between.
    drv_set_cursor_shape(CURSOR_BLOCK);
    headless_keys({KEY_INS, KEY_INS, KEY_INS, KEY_ESC});
    win_edit(w);
    // After each key: on, off, on, then Esc (insert still on).
    EXPECT_EQ(shapes,
              (std::vector<std::int16_t>{CURSOR_LOWER_HALF, CURSOR_UNDERLINE, CURSOR_LOWER_HALF, CURSOR_LOWER_HALF}));
    EXPECT_EQ(win_saved_shape, CURSOR_BLOCK);
    EXPECT_EQ(drv_get_cursor_shape(), CURSOR_BLOCK);

    // The next run starts from the keyboard's state, not from a count of presses.
    shapes.clear();
    // Insert is still on from the run before, so Left already shows the lower half cursor. The
    // single Ins then switches insert off, and Esc leaves it so.
    headless_keys({KEY_LEFT, KEY_INS, KEY_ESC});
    win_edit(w);
    EXPECT_EQ(shapes, (std::vector<std::int16_t>{CURSOR_LOWER_HALF, CURSOR_UNDERLINE, CURSOR_UNDERLINE}));
}

TEST_F(TextFieldTest, TheCursorSitsOnTheCurrentSlot)
{
    Window *w = form("ABC", "");
    // Set by hand because the cursor is placed only while editing, and the loop is not running
    // here.
    w->flags |= WIN_EDITING;
    win_set_field(w, 0);
    int row, col;
    win_goto_slot(w, 2);
    headless_cursor(&row, &col);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(col, 12);
    // The slot functions return 1 when the cursor moved and 0 when it could not, as on slot 39,
    // the last of 40, and on slot 0 going left.
    EXPECT_EQ(win_next_slot(w), 1);
    EXPECT_EQ(w->cur_slot, 3);
    win_goto_slot(w, 39);
    EXPECT_EQ(win_next_slot(w), 0);
    win_goto_slot(w, 0);
    EXPECT_EQ(win_prev_slot(w), 0);
    win_set_field(w, 1);
    win_goto_slot(w, 2);
    headless_cursor(&row, &col);
    EXPECT_EQ(col, 13);  // slot 2 of "##-##" is column 3
    // Slot -1 is a valid state meaning no slot. Next and previous both refuse to move from it.
    win_set_slot(w, -1);
    EXPECT_EQ(w->cur_slot, -1);
    EXPECT_EQ(win_next_slot(w), 0);
    EXPECT_EQ(win_prev_slot(w), 0);
    headless_cursor(&row, &col);
    EXPECT_EQ(row, 25);  // no slot: hidden
}

TEST_F(TextFieldTest, CharacterOperationsReturnWhatTheyDisplaced)
{
    Window *w = form("", "");
    w->flags |= WIN_EDITING;
    win_set_field(w, 1);  // "##-##"
    fld_set_value(img_field(w->image, 1), "1234");
    install_recorder();
    win_goto_slot(w, 1);
    // Forgets the calls made by win_goto_slot, so that the counts below belong to the overtype
    // alone.
    rec.clear();
    // Overtyping does not advance the slot. "1234" becomes "1x34" with slot 1 still current, and
    // the insert below uses that same slot.
    EXPECT_EQ(win_overtype_char(w, 'x'), '2');
    ASSERT_EQ(rec.write_counts.size(), 1u);  // one cell
    EXPECT_EQ(rec.write_counts[0], 1);
    EXPECT_EQ(headless_char(4, 11), 'x');
    EXPECT_EQ(headless_attr(4, 11), 0x70);

    rec.clear();
    EXPECT_EQ(win_insert_char(w, 'y'), '4');  // pushed off the end
    EXPECT_STREQ(img_field(w->image, 1)->value, "1yx3");
    EXPECT_EQ(screen_text(4, 10, 5), "1y-x3");
    // An insert shifts every character behind it, and across the dash too, so the five cells of
    // the field are written at once.
    EXPECT_EQ(rec.write_counts[0], 5);  // the whole field

    EXPECT_EQ(win_delete_char(w), 'y');
    EXPECT_STREQ(img_field(w->image, 1)->value, "1x3");
    EXPECT_EQ(screen_text(4, 10, 5), "1x-3 ");
    win_goto_slot(w, 3);
    // The value "1x3" has three characters, so slot 3 lies just behind it. Nothing can be deleted
    // there, and an insert displaces nothing; both return 0.
    EXPECT_EQ(win_delete_char(w), 0);
    EXPECT_EQ(win_insert_char(w, 'w'), 0);  // at the end: set in place
    EXPECT_STREQ(img_field(w->image, 1)->value, "1x3w");
    EXPECT_EQ(win_overtype_char(w, 'z'), 'w');
    EXPECT_STREQ(img_field(w->image, 1)->value, "1x3z");
}

TEST_F(TextFieldTest, FieldsWiderThanTheWorkingCopyStillInsertAndDelete)
{
    // Markup templates stop at 80 characters; a field made directly can be longer.
    std::string tmpl(100, FLD_SLOT);
    Image *image = keep(img_create());
    Field *f = fld_create(tmpl.c_str(), nullptr, &win_text_hooks, 0, 0, 1);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(img_add_field(image, f), 0);
    img_finish(image);
    Window *w = open(image);
    // One slot of the 100 is left free. The first insert fills it and returns 0, while the second
    // has to push a 'v' off the end.
    std::string value(99, 'v');
    fld_set_value(f, value.c_str());
    win_goto_slot(w, 0);
    EXPECT_EQ(win_insert_char(w, 'a'), 0);
    EXPECT_EQ(std::strlen(f->value), 100u);
    EXPECT_EQ(win_insert_char(w, 'b'), 'v');
    EXPECT_EQ(win_delete_char(w), 'b');
    EXPECT_EQ(f->value[0], 'a');
    // Makes the next allocation fail. A delete in a field this wide needs memory for its copy, and
    // without it the delete must return 0 and leave the value as it was.
    mem_fail_nth(1);
    EXPECT_EQ(win_delete_char(w), 0);
    mem_fail_off();
    EXPECT_EQ(f->value[0], 'a');
}

TEST_F(TextFieldTest, EnteringShowsTheStatusTextAndLeavingClearsIt)
{
    Window *w = form("", "");
    win_set_border(w, win_status_line);
    w->flags |= WIN_EDITING;
    win_text_enter(w);
    EXPECT_EQ(screen_text(24, 0, 14), "TYPE THE NAME ");
    // A result of 1 allows the leave, and the status text is blanked at the same time.
    EXPECT_EQ(win_text_leave(w), 1);
    EXPECT_EQ(screen_text(24, 0, 14), std::string(14, ' '));
}

TEST_F(TextFieldTest, BadSlotsAreFatal)
{
    Window *w = form("", "");
    // The bounds differ: -1 is accepted as "no slot", so -2 is the first bad value below. For 40
    // slots the last index is 39, which makes 40 the first bad one above.
    EXPECT_FATAL(win_set_slot(w, -2), 22);
    EXPECT_FATAL(win_goto_slot(w, -2), 110);
    EXPECT_FATAL(win_goto_slot(w, 40), 111);
    Window *plain = open(keep(make_lines_image(2, 3)));
    EXPECT_FATAL(win_set_slot(plain, 0), 23);
    // Without fields there is no current field to read: the slot and field
    // operations report it.
    EXPECT_FATAL(win_goto_slot(plain, 0), 23);
    EXPECT_FATAL(win_overtype_char(plain, 'x'), 11);
    EXPECT_FATAL(win_insert_char(plain, 'x'), 11);
    // Deleting is the exception here: without a current field it returns 0, as it does when there
    // is nothing to delete.
    EXPECT_EQ(win_delete_char(plain), 0);
}

}  // namespace
