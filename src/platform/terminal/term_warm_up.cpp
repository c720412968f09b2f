// The warm-up update at start: everything curses and the C library
// allocate for drawing, allocated before the run, and a check that curses
// came back from its set-up whole.
#define NCURSES_WIDECHAR 1
#include "platform/terminal/term_warm_up.h"

#include <cstdio>

#include <curses.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/terminal/term_draw.h"
#include "platform/terminal/term_front.h"
#include "platform/terminal/term_info.h"

namespace {

// Whether the strings the front end moves the cursor and sets colours with
// came back from curses whole, and curses itself still addresses the
// cursor: an allocation that failed while curses set up its cursor
// movement leaves it moving by small steps only, and the screens run
// together. sink holds what curses sends, from its start.
bool curses_whole(int sink)
{
    char buf[64];
    int cup = term_info_string("cup", LINES - 1, COLS - 1, buf, sizeof buf);
    if (cup <= 0)
        return false;
    if (has_colors() &&
        !((term_info_string("setaf", 1, 0, buf, sizeof buf) > 0 &&
           term_info_string("setab", 1, 0, buf, sizeof buf) > 0) ||
          (term_info_string("setf", 1, 0, buf, sizeof buf) > 0 && term_info_string("setb", 1, 0, buf, sizeof buf) > 0)))
        return false;
    // The way curses takes across the whole screen is never longer than
    // addressing the cursor, unless it has lost that.
    // The public mvcur writes to standard output (held meanwhile): for this
    // one move it goes to sink too.
    std::fflush(stdout);
    int held = fcntl(1, F_DUPFD_CLOEXEC, 3);
    if (held < 0 || dup2(sink, 1) < 0) {
        if (held >= 0)
            close(held);
        return false;
    }
    off_t before = lseek(sink, 0, SEEK_END);
    bool moved = before >= 0 && mvcur(0, 0, LINES - 1, COLS - 1) != ERR;
    std::fflush(stdout);
    off_t after = lseek(sink, 0, SEEK_END);
    dup2(held, 1);
    close(held);
    return moved && after >= before && after - before <= cup;
}

}  // namespace

// Curses allocates on its first updates (parameter buffers, the strings of
// each colour and attribute, cursor-movement tables) and the C library when
// it first converts a glyph: this update, sent to a file of its own rather
// than the terminal, uses every attribute and every glyph, so that those
// allocations are made now, and any that failed ends the set-up.
bool term_warm_up()
{
    int sink = memfd_create("braxol-warm-up", MFD_CLOEXEC);
    if (sink < 0)
        return false;
    std::fflush(term_front.out);
    int real = fcntl(term_front.out_fd, F_DUPFD_CLOEXEC, 3);
    if (real < 0 || dup2(sink, term_front.out_fd) < 0) {
        close(sink);
        if (real >= 0)
            close(real);
        return false;
    }
    // Until its first endwin curses sends its output after every cursor
    // movement, a write for each line an update touches; an endwin and an
    // update here, where neither reaches the terminal, leave it sending each
    // update in one write.
    endwin();
    bool ok = true;
    for (int round = 0; round < 3 && ok; ++round) {
        for (int i = 0; i < 256; ++i) {
            // Every attribute with letters, then with a shade; then every glyph.
            std::uint16_t cell = static_cast<std::uint16_t>(round == 0   ? i << 8 | ('A' + i % 26)
                                                            : round == 1 ? i << 8 | 0xB0
                                                                         : 0x0700 | i);
            ok = term_draw_cell(i / 32 % LINES, i % 32 * 2 % COLS, cell) && ok;
        }
        wmove(stdscr, LINES - 1, COLS - 1);
        curs_set(round % 2);  // ERR only where the terminal cannot hide or show it
        ok = wnoutrefresh(stdscr) != ERR && doupdate() != ERR && ok;
    }
    term_draw_send_shape(2);
    werase(stdscr);
    ok = ok && wnoutrefresh(stdscr) != ERR && doupdate() != ERR && curses_whole(sink);
    std::fflush(term_front.out);
    dup2(real, term_front.out_fd);
    close(real);
    close(sink);
    clearok(curscr, TRUE);
    return ok;
}
