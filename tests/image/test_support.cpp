// The recording driver and the fatal-error pattern.
#include "test_support.h"

#include <cstring>

#include "testlib/driver_tap.h"

namespace {

// Keeps an in-memory screen that a display driver table writes to and reads from, so that tests
// can check characters, attributes and the number of write calls. rec_install has to run before
// anything is checked: it fills the grid, zeroes the counter and puts the table in force. The
// grid, counter and cursor are shared by the whole process, and the cursor's place and shape carry
// over from one installation to the next.
Cell g_screen[REC_ROWS][REC_COLS];
int g_writes = 0;
std::int16_t g_cur_row = 0, g_cur_col = 0, g_shape = CURSOR_UNDERLINE;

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
void write_cells(std::int16_t row, std::int16_t col, const Cell *cells, std::int16_t count)
{
    // Counts calls, not cells: a call that lies wholly off the screen still adds one.
    ++g_writes;
    // Clips cell by cell: five cells written at column 78 store the first two, at 78 and 79, and
    // drop the rest.
    for (int i = 0; i < count; ++i)
        if (row >= 0 && row < REC_ROWS && col + i >= 0 && col + i < REC_COLS)
            g_screen[row][col + i] = cells[i];
}
void read_cells(std::int16_t row, std::int16_t col, Cell *cells, std::int16_t count)
{
    // Cells off the screen read as blanks with attribute 0, so all count places of the buffer are
    // filled.
    for (int i = 0; i < count; ++i)
        cells[i] = (row >= 0 && row < REC_ROWS && col + i >= 0 && col + i < REC_COLS) ? g_screen[row][col + i]
                                                                                      : cell_make(' ', 0);
}

// The quiet stubs, with the cursor and the cells kept.
DisplayDriver make_recorder()
{
    // Works on a copy, so stub_driver itself stays as it is and the entries not set below keep its
    // behaviour.
    DisplayDriver t = stub_driver;
    t.drv_set_cursor = set_cursor;
    t.drv_get_cursor = get_cursor;
    t.drv_set_cursor_shape = set_shape;
    t.drv_get_cursor_shape = get_shape;
    t.drv_rows = rows;
    t.drv_columns = columns;
    t.drv_write_cells = write_cells;
    t.drv_read_cells = read_cells;
    return t;
}
DisplayDriver g_recorder = make_recorder();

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
    // The row is used as an index unchecked, so it must be 0 to 24.
    for (Cell c : g_screen[row])
        s += static_cast<char>(cell_char(c));
    return s;
}

Attribute rec_attr(int row, int col) { return cell_attr(g_screen[row][col]); }

int rec_writes() { return g_writes; }

std::string fatal_pattern(int code, int detail)
{
    std::string p = std::string(22, ' ') + std::to_string(code);
    // A detail of 0 stands for none, and the pattern then ends after the code.
    if (detail != 0)
        p += std::string(18, ' ') + std::to_string(detail);
    // The escaped period matches only a real period; a bare one would match any character.
    return p + "\\.";
}
