// The recording driver and the fatal-error pattern.
#include "test_support.h"

#include <cstring>

namespace {

Cell g_screen[REC_ROWS][REC_COLS];
int g_writes = 0;
std::int16_t g_cur_row = 0, g_cur_col = 0, g_shape = CURSOR_UNDERLINE;

void nothing() {}
std::uint16_t no_key() { return 0; }
int no_shift() { return 0; }
void set_cursor(std::int16_t row, std::int16_t col)
{
    g_cur_row = row;
    g_cur_col = col;
}
void get_cursor(std::int16_t *row, std::int16_t *col)
{
    *row = g_cur_row;
    *col = g_cur_col;
}
void set_shape(std::int16_t shape) { g_shape = shape; }
std::int16_t get_shape() { return g_shape; }
int rows() { return REC_ROWS; }
int columns() { return REC_COLS; }
void scroll(std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t, Attribute) {}
void write_cells(std::int16_t row, std::int16_t col, const Cell *cells, std::int16_t count)
{
    ++g_writes;
    for (int i = 0; i < count; ++i)
        if (row >= 0 && row < REC_ROWS && col + i >= 0 && col + i < REC_COLS)
            g_screen[row][col + i] = cells[i];
}
void read_cells(std::int16_t row, std::int16_t col, Cell *cells, std::int16_t count)
{
    for (int i = 0; i < count; ++i)
        cells[i] = (row >= 0 && row < REC_ROWS && col + i >= 0 && col + i < REC_COLS) ? g_screen[row][col + i]
                                                                                      : cell_make(' ', 0);
}
void set_mode(std::int16_t) {}
std::uint16_t get_mode() { return 3; }
std::uint16_t ticks() { return 0; }
void tone(std::uint16_t, std::uint16_t) {}

DisplayDriver g_recorder = {
    .reserved = nullptr,
    .drv_init = nullptr,
    .drv_terminate = nullptr,
    .drv_key_ready = no_key,
    .drv_read_key = no_key,
    .drv_shift_state = no_shift,
    .drv_flush_keys = nothing,
    .drv_set_cursor = set_cursor,
    .drv_get_cursor = get_cursor,
    .drv_set_cursor_shape = set_shape,
    .drv_get_cursor_shape = get_shape,
    .drv_rows = rows,
    .drv_columns = columns,
    .drv_scroll = scroll,
    .drv_write_cells = write_cells,
    .drv_read_cells = read_cells,
    .drv_set_mode = set_mode,
    .drv_get_mode = get_mode,
    .drv_ticks = ticks,
    .drv_tone = tone,
    .drv_begin_update = nothing,
    .drv_end_update = nothing,
};

}  // namespace

void rec_install()
{
    for (auto &row : g_screen)
        for (Cell &c : row)
            c = cell_make('.', 0);
    g_writes = 0;
    drv_install(&g_recorder);
}

std::string rec_row(int row)
{
    std::string s;
    for (Cell c : g_screen[row])
        s += static_cast<char>(cell_char(c));
    return s;
}

Attribute rec_attr(int row, int col) { return cell_attr(g_screen[row][col]); }

int rec_writes() { return g_writes; }

std::string fatal_pattern(int code, int detail)
{
    std::string p = std::string(22, ' ') + std::to_string(code);
    if (detail != 0)
        p += std::string(18, ' ') + std::to_string(detail);
    return p + "\\.";
}
