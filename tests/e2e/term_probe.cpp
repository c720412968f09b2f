// term_probe: a test program for the terminal front end. It paints known cells
// through the driver table on the emulated PC, logs the keys it reads, and
// ends in the ways the program can end (normally, fatal error, abort).
//
//   term_probe MODE [LOG]
//
// Modes: cells, colours, edges, hidden (the cursor hidden throughout),
// animate, keys, interactive, fatal, abort, status, crash (the last four end
// their way on any key).
// LOG gets "pid N", "ready" once the screen is painted, and one line per key
// ("KKKK SS": key code and shift state, hex). Every mode but keys ends on 'q'.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "display/driver.h"
#include "display/fatal.h"
#include "platform/dos/process.h"
#include "platform/pc/pc.h"
#include "platform/terminal/terminal.h"

namespace {

int log_fd = -1;

void log_line(const char *text)
{
    if (log_fd < 0)
        return;
    ssize_t ignored = write(log_fd, text, std::strlen(text));
    (void)ignored;
}

void put_text(int row, int col, const char *text, Attribute attr)
{
    Cell cells[256];
    int n = 0;
    for (; text[n] != '\0' && n < 256; ++n)
        cells[n] = cell_make(static_cast<std::uint8_t>(text[n]), attr);
    drv_write_cells(static_cast<std::int16_t>(row), static_cast<std::int16_t>(col), cells,
                    static_cast<std::int16_t>(n));
}

void clear_screen(Attribute attr)
{
    drv_scroll(0, 0, static_cast<std::int16_t>(drv_rows() - 1), static_cast<std::int16_t>(drv_columns() - 1), 0, attr);
}

// Every byte 0-255 as a 16 x 16 block at the top left, white on black.
void paint_cells()
{
    for (int r = 0; r < 16; ++r) {
        Cell row[16];
        for (int c = 0; c < 16; ++c)
            row[c] = cell_make(static_cast<std::uint8_t>(r * 16 + c), 0x07);
        drv_write_cells(static_cast<std::int16_t>(r), 0, row, 16);
    }
    put_text(17, 0, "CELLS", 0x07);
}

// Every attribute: row attr / 16, column (attr % 16) * 5, the text "HHx".
void paint_colours()
{
    for (int a = 0; a < 256; ++a) {
        char text[8];
        std::snprintf(text, sizeof text, "%02Xx", a);
        put_text(a / 16, (a % 16) * 5, text, static_cast<Attribute>(a));
    }
    put_text(17, 0, "COLOURS", 0x07);
}

// Marks in the four corners and the middle row, to see what the terminal shows.
void paint_edges()
{
    int last_row = drv_rows() - 1;
    int last_col = drv_columns() - 1;
    put_text(0, 0, "A", 0x07);
    put_text(0, last_col, "B", 0x07);
    put_text(last_row, 0, "C", 0x07);
    put_text(last_row, last_col, "D", 0x07);
    put_text(12, 30, "MIDDLE", 0x07);
}

void paint_lines()
{
    for (int r = 0; r < drv_rows(); ++r) {
        char text[32];
        std::snprintf(text, sizeof text, "line %02d of the probe", r);
        put_text(r, 0, text, 0x07);
    }
}

// 24 steps two ticks apart, as the exploding frame animates, each a different
// glyph in the same cell: the screen must follow on clock reads alone.
void animate()
{
    for (int step = 0; step < 24; ++step) {
        Cell glyph = cell_make(static_cast<std::uint8_t>(0xE0 + step), 0x07);
        drv_write_cells(0, 0, &glyph, 1);
        drv_delay(2);
    }
    put_text(2, 0, "done", 0x07);
}

void wait_for_q()
{
    while ((drv_read_key() & 0xFF) != 'q') {}
}

int run_keys()
{
    put_text(0, 0, "KEYS", 0x07);
    log_line("ready\n");
    for (;;) {
        std::uint16_t code = drv_read_key();
        int shift = drv_shift_state();
        char line[32];
        std::snprintf(line, sizeof line, "%04X %02X\n", code, shift);
        log_line(line);
        std::snprintf(line, sizeof line, "LAST %04X", code);
        put_text(1, 0, line, 0x07);
        if (code == 0x1051)  // 'Q'
            return 0;
    }
}

// Keys '0' to '5' set the cursor shape; 'c' changes a run of 20 cells; 's'
// scrolls the screen up by one line and writes the new bottom line; 'b'
// sounds the speaker.
int run_interactive()
{
    paint_lines();
    log_line("ready\n");
    int changes = 0;
    int scrolls = 0;
    for (;;) {
        std::uint16_t code = drv_read_key();
        std::uint8_t ch = static_cast<std::uint8_t>(code);
        if (ch == 'q')
            return 0;
        if (ch >= '0' && ch <= '5') {
            drv_set_cursor(5, 10);
            drv_set_cursor_shape(static_cast<std::int16_t>(ch - '0'));
        } else if (ch == 'c') {
            ++changes;
            Cell run[20];
            for (Cell &c : run)
                c = cell_make(static_cast<std::uint8_t>('a' + changes % 26), 0x1E);
            drv_write_cells(10, 30, run, 20);
        } else if (ch == 'b') {
            drv_tone(1193, 2);
        } else if (ch == 's') {
            ++scrolls;
            drv_scroll(0, 0, static_cast<std::int16_t>(drv_rows() - 1), static_cast<std::int16_t>(drv_columns() - 1), 1,
                       0x07);
            char text[32];
            std::snprintf(text, sizeof text, "new line %d", scrolls);
            put_text(drv_rows() - 1, 0, text, 0x07);
        }
        char line[32];
        std::snprintf(line, sizeof line, "%04X\n", code);
        log_line(line);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    const char *mode = argc > 1 ? argv[1] : "cells";
    term_require_terminal();
    if (argc > 2)
        log_fd = open(argv[2], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    pc_power_on(PcAdapter::VGA);
    term_start();
    char line[32];
    std::snprintf(line, sizeof line, "pid %d\n", static_cast<int>(getpid()));
    log_line(line);
    clear_screen(0x07);

    if (std::strcmp(mode, "keys") == 0)
        return run_keys();
    if (std::strcmp(mode, "interactive") == 0)
        return run_interactive();
    if (std::strcmp(mode, "cells") == 0)
        paint_cells();
    else if (std::strcmp(mode, "colours") == 0)
        paint_colours();
    else if (std::strcmp(mode, "edges") == 0)
        paint_edges();
    else if (std::strcmp(mode, "hidden") == 0) {
        drv_set_cursor_shape(CURSOR_HIDDEN);
        put_text(0, 0, "HIDDEN", 0x07);
    } else if (std::strcmp(mode, "animate") == 0)
        animate();
    else if (std::strcmp(mode, "fatal") == 0 || std::strcmp(mode, "abort") == 0 || std::strcmp(mode, "status") == 0 ||
             std::strcmp(mode, "crash") == 0)
        put_text(0, 0, mode, 0x07);
    else {
        std::fprintf(stderr, "term_probe: unknown mode %s\n", mode);
        return 64;
    }
    log_line("ready\n");
    if (std::strcmp(mode, "fatal") == 0) {
        drv_read_key();
        std::printf("held while the screen is up\n");
        fatal_error(81, 0);
    }
    if (std::strcmp(mode, "abort") == 0) {
        drv_read_key();
        dos_abort();
    }
    if (std::strcmp(mode, "crash") == 0) {
        drv_read_key();
        // A store to a read-only page: a real fault, which no sanitizer check pre-empts.
        void *page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile char *>(page) = 1;
    }
    if (std::strcmp(mode, "status") == 0) {
        drv_read_key();
        std::fprintf(stderr, "leaving with status 97\n");
        dos_exit(97);
    }
    wait_for_q();
    return 0;
}
