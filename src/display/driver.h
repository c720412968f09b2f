// The display driver table: every screen, cursor, key and clock operation of
// the library goes through the table that drv_current designates.
#pragma once
#include <cstdint>

using Attribute = std::uint8_t;  // bits 0-3 foreground, 4-6 background, 7 blink
using Cell = std::uint16_t;      // character in the low byte (first in memory), attribute in the high byte

inline Cell cell_make(std::uint8_t ch, Attribute attr) { return static_cast<Cell>(ch | (attr << 8)); }
inline std::uint8_t cell_char(Cell c) { return static_cast<std::uint8_t>(c & 0xFF); }
inline Attribute cell_attr(Cell c) { return static_cast<Attribute>(c >> 8); }

// Cursor shape codes.
constexpr std::int16_t CURSOR_HIDDEN = 0;
constexpr std::int16_t CURSOR_BLOCK = 1;
constexpr std::int16_t CURSOR_LOWER_HALF = 2;
constexpr std::int16_t CURSOR_BOTTOM_LINE = 3;
constexpr std::int16_t CURSOR_MIDDLE = 4;
constexpr std::int16_t CURSOR_UNDERLINE = 5;

// The 22 entries, in table order.
struct DisplayDriver {
    void (*reserved)(void);
    void (*drv_init)(void);
    void (*drv_terminate)(void);
    std::uint16_t (*drv_key_ready)(void);
    std::uint16_t (*drv_read_key)(void);
    int (*drv_shift_state)(void);
    void (*drv_flush_keys)(void);
    void (*drv_set_cursor)(std::int16_t row, std::int16_t col);
    void (*drv_get_cursor)(std::int16_t *row, std::int16_t *col);
    void (*drv_set_cursor_shape)(std::int16_t shape);
    std::int16_t (*drv_get_cursor_shape)(void);
    int (*drv_rows)(void);
    int (*drv_columns)(void);
    void (*drv_scroll)(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t lines,
                       Attribute attr);
    void (*drv_write_cells)(std::int16_t row, std::int16_t col, const Cell *cells, std::int16_t count);
    void (*drv_read_cells)(std::int16_t row, std::int16_t col, Cell *cells, std::int16_t count);
    void (*drv_set_mode)(std::int16_t mode);
    std::uint16_t (*drv_get_mode)(void);
    std::uint16_t (*drv_ticks)(void);
    void (*drv_tone)(std::uint16_t divisor, std::uint16_t duration);
    void (*drv_begin_update)(void);
    void (*drv_end_update)(void);
};

extern DisplayDriver *drv_current;
extern DisplayDriver default_driver;

// Terminate the current table (if it can be), switch to table, start it (if it can be).
void drv_install(DisplayDriver *table);
// Terminate the current driver and put the starter stubs back into its table.
void drv_reset();
// Wait n ticks; returns the last drv_ticks reading.
std::uint16_t drv_delay(std::uint16_t n);

// The operations, always called through drv_current at the moment of the call.
inline std::uint16_t drv_key_ready() { return drv_current->drv_key_ready(); }
inline std::uint16_t drv_read_key() { return drv_current->drv_read_key(); }
inline int drv_shift_state() { return drv_current->drv_shift_state(); }
inline void drv_flush_keys() { drv_current->drv_flush_keys(); }
inline void drv_set_cursor(std::int16_t row, std::int16_t col) { drv_current->drv_set_cursor(row, col); }
inline void drv_get_cursor(std::int16_t *row, std::int16_t *col) { drv_current->drv_get_cursor(row, col); }
inline void drv_set_cursor_shape(std::int16_t shape) { drv_current->drv_set_cursor_shape(shape); }
inline std::int16_t drv_get_cursor_shape() { return drv_current->drv_get_cursor_shape(); }
inline int drv_rows() { return drv_current->drv_rows(); }
inline int drv_columns() { return drv_current->drv_columns(); }
inline void drv_scroll(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t lines,
                       Attribute attr)
{
    drv_current->drv_scroll(top, left, bottom, right, lines, attr);
}
inline void drv_write_cells(std::int16_t row, std::int16_t col, const Cell *cells, std::int16_t count)
{
    drv_current->drv_write_cells(row, col, cells, count);
}
inline void drv_read_cells(std::int16_t row, std::int16_t col, Cell *cells, std::int16_t count)
{
    drv_current->drv_read_cells(row, col, cells, count);
}
inline void drv_set_mode(std::int16_t mode) { drv_current->drv_set_mode(mode); }
inline std::uint16_t drv_get_mode() { return drv_current->drv_get_mode(); }
inline std::uint16_t drv_ticks() { return drv_current->drv_ticks(); }
inline void drv_tone(std::uint16_t divisor, std::uint16_t duration) { drv_current->drv_tone(divisor, duration); }
inline void drv_begin_update() { drv_current->drv_begin_update(); }
inline void drv_end_update() { drv_current->drv_end_update(); }
