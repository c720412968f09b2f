// Screen cell primitives: clipped runs of text with one attribute or one
// attribute per character, single cells, attribute rewrites, and readers.
#pragma once
#include <array>
#include <cstdint>

#include "display/driver.h"

extern std::array<std::uint8_t, 256> attr_map;  // attribute translation table (identity at start)
extern int attr_map_on;                         // nonzero: translation applied (1 at start)
extern Cell *scratch_row;                       // one-row work buffer of the run primitives
extern int scratch_cells;                       // its capacity in cells

std::uint8_t scr_map_attr(std::uint8_t attr);
std::uint8_t scr_set_map_attr(std::uint8_t attr, std::uint8_t value);
int scr_map_on();
int scr_map_off();
int scr_grow_scratch();
const char *scr_write_text(std::int16_t row, std::int16_t col, const char *text, Attribute attr, std::int16_t width,
                           char stop);
const char *scr_write_text_attrs(std::int16_t row, std::int16_t col, const char *text, const std::uint8_t *attrs,
                                 std::int16_t width, char stop);
void scr_put_cell(std::int16_t row, std::int16_t col, std::uint8_t ch, Attribute attr);
std::uint8_t scr_get_char(std::int16_t row, std::int16_t col);
const std::uint8_t *scr_read_attrs(std::int16_t row, std::int16_t col, std::int16_t count);
void scr_write_attrs(std::int16_t row, std::int16_t col, const std::uint8_t *attrs, std::int16_t count);
