// Image: an off-screen screen of characters and attributes (its LineStore)
// with the input fields defined on it, their table and per-row field lists.
#pragma once
#include <cstdint>

#include "image/field.h"
#include "image/line_store.h"
#include "support/ptr_table.h"

constexpr std::uint16_t IMG_FINISHED = 0x0001;  // painting is over
constexpr std::int16_t IMG_DESTROYED = -555;    // marker left in a destroyed image

struct Image {
    std::int16_t field_count;  // fields 0 .. field_count - 1, in order of definition
    std::int16_t rows;         // 1 + the highest row a newline or position code reached
    std::int16_t cols;         // width of the painted area
    PtrTable *fields;          // slot i holds field i
    PtrTable *row_index;       // entry r: 1 + index of row r's leftmost field, 0 none
    LineStore *lines;          // owned
    std::uint16_t flags;       // IMG_FINISHED
    std::int16_t call_count;   // img_printf calls made on this image
    std::int16_t paint_row;
    std::int16_t paint_col;
    std::uint8_t paint_attr;
    std::uint8_t gap_attr;  // attribute of the blanks and newlines filled in before a text run
};

// New empty image, or null when memory runs out.
Image *img_create();
void img_finish(Image *image);
void img_destroy(Image *image);
// 1 valid, 0 invalid; a destroyed image raises fatal 54.
int img_is_valid(const Image *image);
// Validity check for operations: fatal code when the image is invalid.
void img_require(const Image *image, std::int16_t code);
// Stores rows and cols of a finished image; returns rows.
std::int16_t img_get_extent(const Image *image, std::int16_t *rows, std::int16_t *cols);
// The field with that index, or null past the table (no validity check).
Field *img_field(const Image *image, std::int16_t index);
// Neighbours of field index; each gives index itself when there is none.
std::int16_t img_field_left(const Image *image, std::int16_t index);
std::int16_t img_field_right(const Image *image, std::int16_t index);
std::int16_t img_field_above(const Image *image, std::int16_t index);
std::int16_t img_field_below(const Image *image, std::int16_t index);
// Adds field as number field_count and links it into its row's list. Returns
// its index, or -1 when memory ran out (errno ENOMEM); the image owns the
// field either way (one that is not added is destroyed at once).
std::int16_t img_add_field(Image *image, Field *field);
// Replaces the image's lines by a caller-built text block (newline-ended lines,
// then a NUL) and its parallel attribute block, both from mem_alloc; the old
// blocks come back through old_text and old_attrs for the caller to release.
void img_load_text(Image *image, char *text, std::uint8_t *attrs, char **old_text, std::uint8_t **old_attrs);
// Line buffer capacity of images created from now on (initially 512).
std::int16_t img_set_default_capacity(std::int16_t capacity);
std::int16_t img_default_capacity();
