// Shared pieces of the dialog tests: a fresh machine with a patterned screen,
// a key tap that records the screen each time a dialog waits for a key, and
// helpers that build the expected screen text.
#pragma once
#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "dialog/no_memory.h"
#include "dialog/status.h"
#include "display/driver.h"
#include "display/frames.h"
#include "display/screen.h"
#include "platform/headless/headless.h"
#include "testlib/driver_tap.h"
#include "testlib/machine.h"
#include "testlib/mem_fault.h"
#include "window/edit.h"

// The screen as a dialog left it at one moment.
struct Shot {
    std::vector<std::string> rows;
    std::vector<std::string> attrs;
    int cursor_row;
    int cursor_col;
    int cursor_shape;  // BIOS scan lines, (start << 8) | end
};

// The attribute and the character of one cell of a shot.
inline std::uint8_t shot_attr(const Shot &s, int row, int col)
{
    return static_cast<std::uint8_t>(s.attrs[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)]);
}
inline const std::string &shot_char_row(const Shot &s, int row) { return s.rows[static_cast<std::size_t>(row)]; }

inline Shot take_shot()
{
    Shot s;
    s.rows = headless_screen();
    for (int r = 0; r < static_cast<int>(s.rows.size()); ++r)
        s.attrs.push_back(headless_attrs(r));
    headless_cursor(&s.cursor_row, &s.cursor_col);
    s.cursor_shape = headless_cursor_shape();
    return s;
}

inline bool cursor_hidden(const Shot &s) { return (s.cursor_shape >> 8) & 0x20; }

// The PC driver's table with drv_read_key wrapped: each read first records the
// screen, and after_read sees every key handed out.
struct KeyTap : DriverTap {
    std::vector<Shot> shots;
    std::function<void(std::uint16_t)> after_read;
};
inline KeyTap tap;

inline std::uint16_t tap_read_key()
{
    tap.shots.push_back(take_shot());
    std::uint16_t key = tap.pc.drv_read_key();
    if (tap.after_read)
        tap.after_read(key);
    return key;
}

// Character and attribute of pattern cell (r, c): every neighbour differs.
inline char pattern_char(int r, int c) { return static_cast<char>('a' + (r * 7 + c) % 26); }
inline std::uint8_t pattern_attr(int r, int c) { return static_cast<std::uint8_t>(0x01 + (r + c) % 6); }

// Calls of the no-memory procedure since the last dialog_reset.
inline int no_memory_calls = 0;
inline void count_no_memory() { ++no_memory_calls; }

// Calls of record_help, a help procedure, since the last dialog_reset: the
// help context and the item of each.
inline std::vector<std::pair<int, int>> help_calls;
inline int record_help(std::int16_t context, std::int16_t item)
{
    help_calls.emplace_back(context, item);
    return 1;
}

// Makes allocation n + 1 from now fail, with every one after it (mode 0) or
// alone (mode 1), and names that plan for SCOPED_TRACE.
inline std::string fail_plan(int mode, long n)
{
    if (mode == 0)
        mem_fail_after(n);
    else
        mem_fail_nth(n + 1);
    return (mode ? "only allocation " : "all from allocation ") + std::to_string(n + 1);
}

// A powered-on machine with the driver started under the key tap, identity
// attribute map, no saved rectangles, the screen filled with the pattern, and
// the no-memory procedure counting its calls.

inline void dialog_reset()
{
    mem_fail_off();
    no_memory_calls = 0;
    help_calls.clear();
    dlg_set_no_memory_proc(count_no_memory);
    machine_reset();
    machine_identity_attrs();
    scr_drop_all_saved();
    tap_copy_pc(&tap);
    tap.table.drv_read_key = tap_read_key;
    tap.shots.clear();
    tap.after_read = nullptr;
    drv_install(&tap.table);
    for (int r = 0; r < drv_rows(); ++r)
        for (int c = 0; c < drv_columns(); ++c) {
            Cell cell = cell_make(static_cast<std::uint8_t>(pattern_char(r, c)), pattern_attr(r, c));
            drv_write_cells(static_cast<std::int16_t>(r), static_cast<std::int16_t>(c), &cell, 1);
        }
    // The screen primitives' work row grows on first use; let that happen now,
    // before a test starts making allocations fail.
    std::string row(static_cast<std::size_t>(drv_columns()), ' ');
    Cell keep[80];
    drv_read_cells(0, 0, keep, 80);
    scr_write_text(0, 0, row.c_str(), 0x07, static_cast<std::int16_t>(drv_columns()), '\0');
    drv_write_cells(0, 0, keep, 80);
    errno = 0;
}

// The patterned screen's rows.
inline std::vector<std::string> pattern_rows()
{
    std::vector<std::string> rows(25, std::string(80, ' '));
    for (std::size_t r = 0; r < 25; ++r)
        for (std::size_t c = 0; c < 80; ++c)
            rows[r][c] = pattern_char(static_cast<int>(r), static_cast<int>(c));
    return rows;
}

// Writes text over rows from (row, col) on.
inline void overlay(std::vector<std::string> &rows, int row, int col, const std::string &text)
{
    rows[static_cast<std::size_t>(row)].replace(static_cast<std::size_t>(col), text.size(), text);
}

// n copies of byte ch.
inline std::string rep(int n, char ch) { return std::string(static_cast<std::size_t>(n), ch); }

// text padded with blanks (or cut) to width.
inline std::string pad(const std::string &text, int width)
{
    std::string s = text.substr(0, static_cast<std::size_t>(width));
    return s + rep(width - static_cast<int>(s.size()), ' ');
}

// The double frame around the given viewport lines, its corner at (row, col).
inline void overlay_double_box(std::vector<std::string> &rows, int row, int col, const std::vector<std::string> &lines)
{
    int w = static_cast<int>(lines[0].size());
    overlay(rows, row, col, "\xC9" + rep(w, '\xCD') + "\xBB");
    for (std::size_t i = 0; i < lines.size(); ++i)
        overlay(rows, row + 1 + static_cast<int>(i), col, "\xBA" + lines[i] + "\xBA");
    overlay(rows, row + 1 + static_cast<int>(lines.size()), col, "\xC8" + rep(w, '\xCD') + "\xBC");
}

// The rectangle (top, left) .. (bottom, right) of attrs all hold attr.
inline bool attrs_all(const Shot &s, int top, int left, int bottom, int right, std::uint8_t attr)
{
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            if (shot_attr(s, r, c) != attr)
                return false;
    return true;
}

inline bool screen_is_pattern()
{
    Shot s = take_shot();
    if (s.rows != pattern_rows())
        return false;
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c)
            if (shot_attr(s, r, c) != pattern_attr(r, c))
                return false;
    return true;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override { dialog_reset(); }
    void TearDown() override
    {
        mem_fail_off();
        dlg_status(nullptr, 0, 0, 0, 0, 0, nullptr);
        win_set_help_proc(nullptr);
        dlg_set_no_memory_proc(nullptr);
        tap.after_read = nullptr;
        scr_drop_all_saved();
    }
};
