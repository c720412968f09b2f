// Field: an input field defined in an image, made from a template whose
// FLD_SLOT bytes are input slots; one allocation holds the record, its slot
// offsets, text pointers, value and display.
#pragma once
#include <cstdint>

struct FieldHooks;  // the five hook procedures of a field, defined by the window layer

constexpr char FLD_SLOT = 2;                     // template byte that marks an input slot
constexpr std::uint16_t FLD_PROTECTED = 0x0001;  // the edit cursor never lands on the field
constexpr std::uint16_t FLD_OWN_ATTRS = 0x0002;  // draw with own_attr / own_current_attr

struct Field {
    std::int16_t *slot_offsets;  // column of each slot within the template, ascending
    std::int16_t width;          // template length
    std::int16_t slot_count;
    char *value;              // slot_count + 1 bytes, NUL-terminated, zero after the end
    char *display;            // width + 1 bytes: fixed characters, value or blank in each slot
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
};

// New field from a NUL-terminated template, or null when memory runs out.
Field *fld_create(const char *tmpl, char *bound_string, const FieldHooks *hooks, std::int16_t row, std::int16_t col,
                  std::int16_t text_count);
void fld_destroy(Field *field);
int fld_is_valid(const Field *field);
// Validity check for operations: fatal code when the field is invalid.
void fld_require(const Field *field, std::int16_t code);
// The value becomes the first slot_count characters of s.
void fld_set_value(Field *field, const char *s);
// Slot i gets c; a shorter value is first extended with blanks up to slot i.
void fld_set_char(Field *field, std::int16_t slot, char c);
// 1 stored; 0 when index is outside 0 .. text_count - 1.
int fld_set_text(Field *field, std::int16_t index, const char *text);
const char *fld_get_text(const Field *field, std::int16_t index);
std::int16_t fld_first_slot(const Field *field);
std::int16_t fld_value_end(const Field *field);
std::int16_t fld_next_slot(const Field *field, std::int16_t slot);
std::int16_t fld_prev_slot(const Field *field, std::int16_t slot);
