// Field: an input field defined in an image, made from a template whose
// FLD_SLOT bytes are input slots; one allocation holds the record, its slot
// offsets, text pointers, value and display.
//
// Wide fields. An ordinary field holds one character per slot: its capacity
// is its slot count. A wide field (fld_create_wide, or the markup option
// "w<digits>") holds up to capacity characters, more than it has slots, and
// shows them through its slots as through a window: slot i shows the value's
// character at position view_start + i. While text lies before the first
// visible position, the first slot shows FLD_MARK_LEFT instead; while text lies
// beyond the last slot, the last slot shows FLD_MARK_RIGHT.
//
// Slot indices in the value operations below are positions in the value
// (0 .. capacity - 1), which for an ordinary field are the slots themselves.
// The cursor positions of a field run from fld_first_slot to fld_last_slot:
// an ordinary field's are its slots (typing on the last one overwrites it); a
// wide field has one more, capacity, just after a full value, where nothing
// can be typed. fld_scroll_to moves the view so that a cursor position is
// shown on a slot that no mark covers.
#pragma once
#include <cstdint>

struct FieldHooks;  // the five hook procedures of a field, defined by the window layer

constexpr char FLD_SLOT = 2;                     // template byte that marks an input slot
constexpr std::uint16_t FLD_PROTECTED = 0x0001;  // the edit cursor never lands on the field
constexpr std::uint16_t FLD_OWN_ATTRS = 0x0002;  // draw with own_attr / own_current_attr
constexpr char FLD_MARK_LEFT = '\x11';           // CP437 left-pointing triangle: text lies before the view
constexpr char FLD_MARK_RIGHT = '\x10';          // CP437 right-pointing triangle: text lies after the view
constexpr std::int16_t FLD_WIDE_MIN_SLOTS = 3;   // a wide field needs a slot beside each mark for the cursor

struct Field {
    std::int16_t *slot_offsets;  // column of each slot within the template, ascending
    std::int16_t width;          // template length
    std::int16_t slot_count;
    char *value;              // capacity + 1 bytes, NUL-terminated, zero after the end
    char *display;            // width + 1 bytes: fixed characters, value, blank or mark in each slot
    const FieldHooks *hooks;  // not owned
    char *bound_string;       // not owned; may be null
    std::int16_t text_count;  // at least 1
    const char **texts;       // text_count attached texts, not owned
    std::int16_t row;
    std::int16_t col;
    std::uint8_t own_attr;
    std::uint8_t own_current_attr;
    std::int16_t prev_in_row;  // previous field on the same row, -1 none
    std::int16_t next_in_row;  // next field on the same row, -1 none
    std::int16_t pos_in_row;   // position among the fields of its row
    std::uint16_t flags;       // FLD_PROTECTED, FLD_OWN_ATTRS
    std::int16_t capacity;     // characters the value holds: slot_count, or more in a wide field
    std::int16_t view_start;   // value position shown in the first slot; always 0 in an ordinary field
};

// New field from a NUL-terminated template, or null when memory runs out.
Field *fld_create(const char *tmpl, char *bound_string, const FieldHooks *hooks, std::int16_t row, std::int16_t col,
                  std::int16_t text_count);
// As fld_create, with a value of up to capacity characters. A capacity at or
// below the slot count, or a template of fewer than FLD_WIDE_MIN_SLOTS slots,
// gives an ordinary field. The bound string must have room for capacity + 1 bytes.
Field *fld_create_wide(const char *tmpl, char *bound_string, const FieldHooks *hooks, std::int16_t row,
                       std::int16_t col, std::int16_t text_count, std::int16_t capacity);
// 1 when the field holds more characters than it has slots.
int fld_is_wide(const Field *field);
void fld_destroy(Field *field);
int fld_is_valid(const Field *field);
// Validity check for operations: fatal code when the field is invalid.
void fld_require(const Field *field, std::int16_t code);
// The value becomes the first capacity characters of s. A wide field's view
// then moves back as far as needed to show as much of the value as fits.
void fld_set_value(Field *field, const char *s);
// Position i (0 .. capacity - 1) gets c; a shorter value is first extended with blanks up to i.
void fld_set_char(Field *field, std::int16_t slot, char c);
// Inserts c (not NUL) at position pos (0 .. capacity - 1) in place, without
// allocating; at or past the value's end it is fld_set_char. Returns the
// character pushed off the end of a full value (0 none).
char fld_insert_char(Field *field, std::int16_t pos, char c);
// Removes the character at pos in place, without allocating; returns it, or 0
// (nothing changes) when pos is not inside the value.
char fld_delete_char(Field *field, std::int16_t pos);
// Moves a wide field's view as little as possible so that cursor position pos
// (0 .. capacity) is on a slot no mark covers and no slot is left empty while
// text is hidden before the view; 1 when the view moved (the display then
// changed), 0 when it stayed. Nothing happens to an ordinary field.
int fld_scroll_to(Field *field, std::int16_t pos);
// 1 stored; 0 when index is outside 0 .. text_count - 1.
int fld_set_text(Field *field, std::int16_t index, const char *text);
const char *fld_get_text(const Field *field, std::int16_t index);
std::int16_t fld_first_slot(const Field *field);
std::int16_t fld_value_end(const Field *field);
// The last cursor position: slot_count - 1 in an ordinary field, capacity in a
// wide one, -1 when the field has no slots.
std::int16_t fld_last_slot(const Field *field);
// Next and previous cursor positions, -1 when there is none; an index past the
// last position but inside the template is accepted.
std::int16_t fld_next_slot(const Field *field, std::int16_t slot);
std::int16_t fld_prev_slot(const Field *field, std::int16_t slot);
