// The driver table, its starter stubs (lazy start), install, reset and delay.
// The table and the PC driver (pc_driver.cpp) are one object in two parts:
// the default table starts the PC driver, which fills the table's entries.
#include "display/driver.h"

#include "display/pc_driver.h"

namespace {

// Each stub starts the current driver, then calls the same entry again.
std::uint16_t stub_key_ready()
{
    drv_current->drv_init();
    return drv_current->drv_key_ready();
}
std::uint16_t stub_read_key()
{
    drv_current->drv_init();
    return drv_current->drv_read_key();
}
int stub_shift_state()
{
    drv_current->drv_init();
    return drv_current->drv_shift_state();
}
void stub_flush_keys()
{
    drv_current->drv_init();
    drv_current->drv_flush_keys();
}
void stub_set_cursor(std::int16_t row, std::int16_t col)
{
    drv_current->drv_init();
    drv_current->drv_set_cursor(row, col);
}
void stub_get_cursor(std::int16_t *row, std::int16_t *col)
{
    drv_current->drv_init();
    drv_current->drv_get_cursor(row, col);
}
void stub_set_cursor_shape(std::int16_t shape)
{
    drv_current->drv_init();
    drv_current->drv_set_cursor_shape(shape);
}
std::int16_t stub_get_cursor_shape()
{
    drv_current->drv_init();
    return drv_current->drv_get_cursor_shape();
}
int stub_rows()
{
    drv_current->drv_init();
    return drv_current->drv_rows();
}
int stub_columns()
{
    drv_current->drv_init();
    return drv_current->drv_columns();
}
void stub_scroll(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t lines,
                 Attribute attr)
{
    drv_current->drv_init();
    drv_current->drv_scroll(top, left, bottom, right, lines, attr);
}
void stub_write_cells(std::int16_t row, std::int16_t col, const Cell *cells, std::int16_t count)
{
    drv_current->drv_init();
    drv_current->drv_write_cells(row, col, cells, count);
}
void stub_read_cells(std::int16_t row, std::int16_t col, Cell *cells, std::int16_t count)
{
    drv_current->drv_init();
    drv_current->drv_read_cells(row, col, cells, count);
}
void stub_set_mode(std::int16_t mode)
{
    drv_current->drv_init();
    drv_current->drv_set_mode(mode);
}
std::uint16_t stub_get_mode()
{
    drv_current->drv_init();
    return drv_current->drv_get_mode();
}
std::uint16_t stub_ticks()
{
    drv_current->drv_init();
    return drv_current->drv_ticks();
}
void stub_tone(std::uint16_t divisor, std::uint16_t duration)
{
    drv_current->drv_init();
    drv_current->drv_tone(divisor, duration);
}
void stub_begin_update()
{
    drv_current->drv_init();
    drv_current->drv_begin_update();
}
void stub_end_update()
{
    drv_current->drv_init();
    drv_current->drv_end_update();
}

// A table of the starter stubs with the given start and end entries.
constexpr DisplayDriver starter_table(void (*init)(), void (*terminate)())
{
    return {
        .reserved = nullptr,
        .drv_init = init,
        .drv_terminate = terminate,
        .drv_key_ready = stub_key_ready,
        .drv_read_key = stub_read_key,
        .drv_shift_state = stub_shift_state,
        .drv_flush_keys = stub_flush_keys,
        .drv_set_cursor = stub_set_cursor,
        .drv_get_cursor = stub_get_cursor,
        .drv_set_cursor_shape = stub_set_cursor_shape,
        .drv_get_cursor_shape = stub_get_cursor_shape,
        .drv_rows = stub_rows,
        .drv_columns = stub_columns,
        .drv_scroll = stub_scroll,
        .drv_write_cells = stub_write_cells,
        .drv_read_cells = stub_read_cells,
        .drv_set_mode = stub_set_mode,
        .drv_get_mode = stub_get_mode,
        .drv_ticks = stub_ticks,
        .drv_tone = stub_tone,
        .drv_begin_update = stub_begin_update,
        .drv_end_update = stub_end_update,
    };
}

// The stubs back in t, its own start and end entries kept.
void put_stubs(DisplayDriver *t) { *t = starter_table(t->drv_init, t->drv_terminate); }

constexpr std::uint32_t TICK_MODULUS = 65535;

}  // namespace

constinit DisplayDriver default_driver = starter_table(drv_pc_init, nullptr);

DisplayDriver *drv_current = &default_driver;

void drv_install(DisplayDriver *table)
{
    if (drv_current->drv_terminate)
        drv_current->drv_terminate();
    drv_current = table;
    if (table->drv_init)
        table->drv_init();
}

void drv_reset()
{
    if (drv_current->drv_terminate)
        drv_current->drv_terminate();
    put_stubs(drv_current);
}

std::uint16_t drv_delay(std::uint16_t n)
{
    std::uint16_t first = drv_ticks();
    std::uint32_t target = static_cast<std::uint32_t>(first) + n;
    std::uint16_t t = first;
    if (target < TICK_MODULUS) {
        std::uint16_t last = first;
        for (;;) {
            t = drv_ticks();
            if (t >= target || t < last)
                return t;
            last = t;
        }
    }
    // The target lies past the counter's wrap: measure elapsed ticks modulo
    // the counter's range; a reading that comes out as less elapsed than the
    // previous one means the counter stepped back, which also ends the wait.
    std::uint32_t last_elapsed = 0;
    for (;;) {
        t = drv_ticks();
        std::uint32_t elapsed = (static_cast<std::uint32_t>(t) + TICK_MODULUS - first) % TICK_MODULUS;
        if (elapsed >= n || elapsed < last_elapsed)
            return t;
        last_elapsed = elapsed;
    }
}
