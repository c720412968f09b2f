// The PC driver on the emulated PC: geometry, cell transfers, cursor, keys, clock, tone.
#include <gtest/gtest.h>

#include <cerrno>

#include "display/driver.h"
#include "display/pc_driver.h"
#include "platform/headless/headless.h"
#include "platform/pc/pc.h"

TEST(PcDriver, StartsInMode3OnVga)
{
    headless_start();
    EXPECT_EQ(drv_columns(), 80);
    EXPECT_EQ(drv_rows(), 25);
    EXPECT_EQ(pc_video_segment, 0xB800);
    Cell cells[3] = {cell_make('A', 0x1F), cell_make('B', 0x2E), cell_make('C', 0x07)};
    drv_write_cells(2, 79, cells, 3);
    EXPECT_EQ(headless_char(2, 79), 'A');
    EXPECT_EQ(headless_attr(2, 79), 0x1F);
    EXPECT_EQ(headless_char(3, 0), 'B');
    EXPECT_EQ(headless_char(3, 1), 'C');
    headless_keys({0x011B});
    EXPECT_EQ(drv_read_key(), 0x011B);
}
