// Shared helpers of the window tests: a fresh headless machine and library
// state, a recording table layered over the started PC driver, images built
// from markup, and fatal-error expectations.
#pragma once
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "display/driver.h"
#include "display/fatal.h"
#include "display/frames.h"
#include "display/screen.h"
#include "image/image.h"
#include "image/markup.h"
#include "platform/headless/headless.h"
#include "testlib/capture.h"
#include "testlib/driver_tap.h"
#include "testlib/machine.h"
#include "testlib/mem_fault.h"
#include "window/border.h"
#include "window/edit.h"
#include "window/text_field.h"
#include "window/view.h"
#include "window/window.h"

struct ScrollCall {
    std::int16_t top, left, bottom, right, lines;
    Attribute attr;
};

// Driver calls seen since the recorder was installed or cleared.
struct Recorder : DriverTap {
    std::vector<ScrollCall> scrolls;
    std::vector<int> write_rows;    // row of each drv_write_cells call
    std::vector<int> write_cols;    // its column
    std::vector<int> write_counts;  // its cell count
    int begins = 0;
    int ends = 0;
    int ticks = 0;
    int calls = 0;       // every call of any entry
    std::string events;  // 'S' drv_scroll, 'T' drv_ticks, 'W' drv_write_cells, 'B' drv_tone, in order
    std::vector<std::pair<std::uint16_t, std::uint16_t>> tones;  // divisor and duration of each drv_tone
    void clear()
    {
        events.clear();
        tones.clear();
        scrolls.clear();
        write_rows.clear();
        write_cols.clear();
        write_counts.clear();
        begins = ends = ticks = calls = 0;
    }
};
inline Recorder rec;

inline void rec_scroll(std::int16_t t, std::int16_t l, std::int16_t b, std::int16_t r, std::int16_t n, Attribute a)
{
    ++rec.calls;
    rec.events += 'S';
    rec.scrolls.push_back({t, l, b, r, n, a});
    rec.pc.drv_scroll(t, l, b, r, n, a);
}
inline void rec_write(std::int16_t row, std::int16_t col, const Cell *cells, std::int16_t count)
{
    ++rec.calls;
    rec.events += 'W';
    rec.write_rows.push_back(row);
    rec.write_cols.push_back(col);
    rec.write_counts.push_back(count);
    rec.pc.drv_write_cells(row, col, cells, count);
}
inline void rec_begin()
{
    ++rec.calls;
    ++rec.begins;
    rec.pc.drv_begin_update();
}
inline void rec_end()
{
    ++rec.calls;
    ++rec.ends;
    rec.pc.drv_end_update();
}
inline std::uint16_t rec_ticks()
{
    ++rec.calls;
    ++rec.ticks;
    rec.events += 'T';
    return rec.pc.drv_ticks();
}
inline void rec_set_cursor(std::int16_t r, std::int16_t c)
{
    ++rec.calls;
    rec.pc.drv_set_cursor(r, c);
}
// Noted, not sounded, so that a test does not wait for its duration.
inline void rec_tone(std::uint16_t divisor, std::uint16_t duration)
{
    ++rec.calls;
    rec.events += 'B';
    rec.tones.emplace_back(divisor, duration);
}

// Starts the PC driver, then installs a copy of its table that records calls.
inline void install_recorder()
{
    tap_copy_pc(&rec);
    rec.table.drv_terminate = nullptr;
    rec.table.drv_scroll = rec_scroll;
    rec.table.drv_write_cells = rec_write;
    rec.table.drv_begin_update = rec_begin;
    rec.table.drv_end_update = rec_end;
    rec.table.drv_ticks = rec_ticks;
    rec.table.drv_set_cursor = rec_set_cursor;
    rec.table.drv_tone = rec_tone;
    rec.clear();
    drv_install(&rec.table);
}

// Distinct rows written since the last clear, in order of first write.
inline std::vector<int> rows_written()
{
    std::vector<int> rows;
    for (int r : rec.write_rows)
        if (std::find(rows.begin(), rows.end(), r) == rows.end())
            rows.push_back(r);
    return rows;
}

// A powered-on 80x25 machine, the identity attribute map, no saved rectangles, no help procedure.
inline void window_reset()
{
    mem_fail_off();
    machine_reset();
    machine_identity_attrs();
    scr_drop_all_saved();
    win_set_help_proc(nullptr);
}

// An image of rows lines, each "Lnn" followed by filler up to cols columns.
inline Image *make_lines_image(int rows, int cols)
{
    Image *image = img_create();
    for (int r = 0; r < rows; ++r) {
        std::string line = "L" + std::to_string(r);
        while (static_cast<int>(line.size()) < cols)
            line += static_cast<char>('a' + (line.size() % 26));
        img_printf(image, "@p[%d,0]%s", r, line.c_str());
    }
    img_finish(image);
    return image;
}

// Screen row text from column col, n characters.
inline std::string screen_text(int row, int col, int n)
{
    return headless_row(row).substr(static_cast<std::size_t>(col), static_cast<std::size_t>(n));
}

inline std::string fatal_pattern(int code) { return " " + std::to_string(code) + "\\."; }

// The statement ends the process through fatal_error with that code (detail 0).
#define EXPECT_FATAL(statement, code)                                                                                  \
    EXPECT_EXIT(                                                                                                       \
        {                                                                                                              \
            stdout_to_stderr();                                                                                        \
            statement;                                                                                                 \
        },                                                                                                             \
        ::testing::ExitedWithCode(EXIT_FATAL), fatal_pattern(code))

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { window_reset(); }
    void TearDown() override
    {
        mem_fail_off();
        for (Window *w : windows)
            win_close(w);
        for (Image *i : images)
            img_destroy(i);
        drv_current = &default_driver;
    }
    Image *keep(Image *image)
    {
        images.push_back(image);
        return image;
    }
    Window *open(Image *image)
    {
        Window *w = win_open(image);
        EXPECT_NE(w, nullptr);
        windows.push_back(w);
        return w;
    }
    // Closes w now (it is no longer closed at teardown).
    void close(Window *w)
    {
        windows.erase(std::find(windows.begin(), windows.end(), w));
        win_close(w);
    }
    // Puts the keyboard's insert state on by reading an Insert key.
    void insert_on()
    {
        headless_keys({KEY_INS});
        drv_read_key();
        ASSERT_NE(drv_shift_state() & 0x80, 0);
    }
    std::vector<Image *> images;
    std::vector<Window *> windows;
};

// A border procedure that logs its messages; BP_INIT sets log_margins and
// returns log_init_result.
struct BorderCall {
    std::int16_t message, value;
    std::string text;  // "(null)" for a null text
};
inline std::vector<BorderCall> border_log;
inline std::int16_t log_init_result = 1;
inline std::int16_t log_margins[4] = {-1, -1, 1, 1};  // top, left, bottom, right

inline std::int16_t logging_border(Window *window, std::int16_t message, std::int16_t value, const char *text)
{
    border_log.push_back({message, value, text ? text : "(null)"});
    if (message == BP_INIT) {
        win_border_margins(window->border, log_margins[0], log_margins[1], log_margins[2], log_margins[3]);
        return log_init_result;
    }
    return 1;
}

inline void reset_border_log()
{
    border_log.clear();
    log_init_result = 1;
    log_margins[0] = -1;
    log_margins[1] = -1;
    log_margins[2] = 1;
    log_margins[3] = 1;
}
