// The driver tap and the table of quiet stubs.
#include "testlib/driver_tap.h"

// Supplies two starting points for a test's driver table: a copy of the running PC driver's
// entries, and a constant table of idle answers that needs no machine.
void tap_copy_pc(DriverTap *tap)
{
    // Called for its side effect only. The copy has to come after it, since before the start
    // drv_current would still hold the starter stubs.
    drv_rows();
    tap->pc = *drv_current;
    tap->table = tap->pc;
    tap->table.drv_init = nullptr;
}

namespace {
void nothing() {}
std::uint16_t no_key() { return 0; }
int no_shift() { return 0; }
void set_cursor(std::int16_t, std::int16_t) {}
void get_cursor(std::int16_t *row, std::int16_t *col)
{
    *row = 0;
    *col = 0;
}
void set_shape(std::int16_t) {}
std::int16_t get_shape() { return CURSOR_UNDERLINE; }
int rows() { return 25; }
int columns() { return 80; }
void scroll(std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t, Attribute) {}
void write_cells(std::int16_t, std::int16_t, const Cell *, std::int16_t) {}
void read_cells(std::int16_t, std::int16_t, Cell *cells, std::int16_t count)
{
    // A count of zero or less writes nothing.
    for (std::int16_t i = 0; i < count; ++i)
        cells[i] = cell_make(' ', 0);
}
void set_mode(std::int16_t) {}
std::uint16_t get_mode() { return 3; }
std::uint16_t ticks() { return 0; }
void tone(std::uint16_t, std::uint16_t) {}
}  // namespace

// no_key serves both the ready test and the read, so a read answers 0 at once instead of waiting
// for a key.
const DisplayDriver stub_driver = {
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
