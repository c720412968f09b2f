// The PC back end of the driver table: BIOS video and keyboard services, the
// DOS clock, the text-mode video buffer, the CRT status port and the timer.
#pragma once
#include <cstdint>

constexpr std::int16_t MODE_43_LINES = 0x101;

extern int pc_columns;                  // text columns as the BIOS reports them
extern int pc_rows;                     // 25, or 43 while pc_tall_mode is on
extern std::uint16_t pc_video_segment;  // 0xB800, 0xB000, 0xA000, or 0 (none)
extern int pc_tall_mode;                // MODE_43_LINES while the 8x8 font is loaded, else 0
extern int pc_last_minute;              // minute remembered by drv_ticks

// The table's drv_init: fills entries 3-21 of drv_current and reads the geometry.
void drv_pc_init();
// 1 when an EGA-class adapter (EGA, VGA and later) answers, else 0.
int drv_pc_ega_present();
