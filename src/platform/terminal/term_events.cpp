// Events of the terminal front end: a resize repaints at the new size, and
// Ctrl-Z gives the terminal back before the process stops and takes it
// again after.
#define NCURSES_WIDECHAR 1
#include "platform/terminal/term_events.h"

#include <curses.h>
#include <sys/ioctl.h>

#include "platform/terminal/term_draw.h"
#include "platform/terminal/term_front.h"
#include "platform/terminal/term_guard.h"
#include "platform/terminal/term_info.h"

namespace {

void follow_size()
{
    winsize ws;
    if (ioctl(term_front.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
        (ws.ws_row != LINES || ws.ws_col != COLS)) {
        resizeterm(ws.ws_row, ws.ws_col);
        werase(stdscr);
    }
    term_front_prepare_reset();
    term_draw_repaint_all();
}

// Ctrl-Z: the terminal given back as at the end (the screen cleared in its
// own colours, the cursor and its shape as they were, the alternate screen
// left), stop, and on return the screen taken again and repainted whole.
void suspend()
{
    term_guard_output_begin();
    term_guard_send_reset();
    term_guard_restore_modes();
    term_guard_output_end();
    term_guard_stop_self();
    reset_prog_mode();
    term_front_program_modes();
    term_guard_output_begin();
    char smcup[64];
    int n = term_info_string("smcup", 0, 0, smcup, sizeof smcup);
    if (n > 0)
        term_front_write(smcup, n);
    // The way out showed the cursor; curses must know, or it would not hide it again.
    curs_set(1);
    term_guard_output_end();
    follow_size();
}

}  // namespace

void term_events_handle()
{
    int events = term_guard_take_events();
    if (events & TERM_EVENT_SUSPEND) {
        suspend();
        events = term_guard_take_events() & ~TERM_EVENT_CONTINUE;
        term_draw_present();
    }
    if (events & TERM_EVENT_CONTINUE) {
        // Stopped by someone else: the modes and the screen may have changed.
        reset_prog_mode();
        term_front_program_modes();
        follow_size();
        term_draw_present();
    }
    if (events & TERM_EVENT_RESIZE) {
        follow_size();
        term_draw_present();
    }
}
