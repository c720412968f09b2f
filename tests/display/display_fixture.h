// Shared helpers of the display tests: a fresh machine and library state and
// a counting table layered over the started PC driver.
#pragma once
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/driver.h"
#include "display/frames.h"
#include "display/screen.h"
#include "platform/headless/headless.h"
#include "testlib/capture.h"
#include "testlib/driver_tap.h"
#include "testlib/machine.h"
#include "testlib/mem_fault.h"

// A powered-on machine with the driver unstarted, the identity attribute map,
// no scratch buffer and no saved rectangles.
inline void display_reset(PcAdapter adapter = PcAdapter::VGA)
{
    mem_fail_off();
    machine_reset(adapter);
    machine_identity_attrs();
    mem_free(scratch_row);
    scratch_row = nullptr;
    scratch_cells = 0;
    scr_drop_all_saved();
}

struct CountingDriver : DriverTap {
    std::vector<int> writes;  // count of each drv_write_cells call
    std::vector<int> reads;   // count of each drv_read_cells call
};
inline CountingDriver counting;

inline void counting_write(std::int16_t row, std::int16_t col, const Cell *cells, std::int16_t count)
{
    counting.writes.push_back(count);
    counting.pc.drv_write_cells(row, col, cells, count);
}

inline void counting_read(std::int16_t row, std::int16_t col, Cell *cells, std::int16_t count)
{
    counting.reads.push_back(count);
    counting.pc.drv_read_cells(row, col, cells, count);
}

// Starts the PC driver, then installs a copy of its table that counts cell transfers.
inline void install_counting_driver()
{
    tap_copy_pc(&counting);
    counting.table.drv_write_cells = counting_write;
    counting.table.drv_read_cells = counting_read;
    counting.writes.clear();
    counting.reads.clear();
    drv_install(&counting.table);
}

// Fills rows 0 .. rows - 1 with a pattern whose cells all differ.
inline void fill_screen_pattern()
{
    for (int r = 0; r < drv_rows(); ++r)
        for (int c = 0; c < drv_columns(); ++c) {
            Cell cell = cell_make(static_cast<std::uint8_t>('!' + (r * 7 + c) % 90), static_cast<Attribute>(r + c));
            drv_write_cells(static_cast<std::int16_t>(r), static_cast<std::int16_t>(c), &cell, 1);
        }
}
