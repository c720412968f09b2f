// Scrolling a 19-row viewer window by one line: time per step and the driver
// calls it makes (one drv_scroll, one redrawn row plus the two arrow cells).
#include <benchmark/benchmark.h>

#include <string>

#include "display/driver.h"
#include "image/image.h"
#include "image/markup.h"
#include "platform/headless/headless.h"
#include "testlib/driver_tap.h"
#include "testlib/machine.h"
#include "window/border.h"
#include "window/view.h"
#include "window/window.h"

namespace {

// pc keeps the driver's own functions and table is the copy whose entries are replaced. The hooks
// receive no context pointer, so the tap and its counters are globals.
DriverTap g_tap;
long g_scrolls = 0;
long g_writes = 0;
long g_cells = 0;

void count_scroll(std::int16_t t, std::int16_t l, std::int16_t b, std::int16_t r, std::int16_t n, Attribute a)
{
    ++g_scrolls;
    // Forwards through pc, not table, which would call this function again.
    g_tap.pc.drv_scroll(t, l, b, r, n, a);
}

void count_write(std::int16_t row, std::int16_t col, const Cell *cells, std::int16_t count)
{
    ++g_writes;
    g_cells += count;
    g_tap.pc.drv_write_cells(row, col, cells, count);
}

void BM_ViewerScrollOneLine(benchmark::State &state)
{
    machine_reset();
    Image *image = img_create();
    for (int r = 0; r < 400; ++r)
        img_printf(image, "@p[%d,0]line %d of the makefile being viewed, with text across the row ........", r, r);
    img_finish(image);
    Window *w = win_open(image);
    win_set_border(w, win_titled_frame);
    win_set_height(w, 19);
    win_set_width(w, 76);
    win_move(w, 2, 0);
    win_show(w, 1, 1, 1, 1);

    // The copy comes first because it fills the table that the next two lines override. Installing
    // it after win_show keeps the window's first drawing out of the counts.
    tap_copy_pc(&g_tap);
    g_tap.table.drv_scroll = count_scroll;
    g_tap.table.drv_write_cells = count_write;
    drv_install(&g_tap.table);
    // The library may run this function several times with growing iteration counts, so each run
    // starts from zero.
    g_scrolls = g_writes = g_cells = 0;

    int direction = 1;
    for (auto _ : state) {
        // With 400 rows and 19 visible, scroll_row stays within 0 to 381. At 381 a step down would
        // give 382, so the direction flips and the next row is 380; each iteration thus really
        // moves the window.
        if (w->scroll_row + direction < 0 || w->scroll_row + direction > image->rows - 19)
            direction = -direction;
        win_scroll(w, static_cast<std::int16_t>(direction), 0);
    }
    double steps = static_cast<double>(state.iterations());
    state.counters["drv_scroll/step"] = static_cast<double>(g_scrolls) / steps;
    state.counters["drv_write_cells/step"] = static_cast<double>(g_writes) / steps;
    state.counters["cells/step"] = static_cast<double>(g_cells) / steps;

    // Put back before win_close, so that closing and later benchmarks do not run through the
    // counters.
    drv_current = &default_driver;
    win_close(w);
    img_destroy(image);
}
BENCHMARK(BM_ViewerScrollOneLine);

}  // namespace
