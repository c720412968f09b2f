// Events of the terminal front end: a resize repaints at the new size, Ctrl-Z
// gives the terminal back before the process stops and takes it again after,
// and the emulated PC's calls show the screen and read keys.
#define NCURSES_WIDECHAR 1
#include "platform/terminal/term_events.h"

#include <curses.h>
#include <sys/ioctl.h>

#include "platform/terminal/term_draw.h"
#include "platform/terminal/term_front.h"
#include "platform/terminal/term_guard.h"
#include "platform/terminal/term_info.h"
#include "platform/terminal/term_input.h"

namespace {

constexpr int CLOCK_PRESENT_MS = 10;  // at most this often for clock reads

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

void fe_present()
{
    if (term_front.life != TermLife::RUNNING)
        return;
    term_front_handle_events();
    if (term_front_now_ms() - term_front.last_present_ms < CLOCK_PRESENT_MS)
        return;
    term_draw_present();
}

void fe_pump_input(int timeout_ms)
{
    if (term_front.life != TermLife::RUNNING)
        return;
    term_front_handle_events();
    term_draw_present();  // a key wait or a key poll: the screen is exactly what the program shows
    term_input_pump(timeout_ms);
}

void fe_idle(int timeout_us)
{
    if (term_front.life != TermLife::RUNNING)
        return;
    term_input_idle(timeout_us);
}

void fe_speaker(int on, std::uint16_t)
{
    if (term_front.life != TermLife::RUNNING)
        return;
    if (on && !term_front.speaker_on) {
        term_guard_output_begin();
        beep();
        term_guard_output_end();
    }
    term_front.speaker_on = on != 0;
}

}  // namespace

const PcFrontEnd term_events_front_end = {
    .present = fe_present,
    .pump_input = fe_pump_input,
    .get_time = nullptr,
    .speaker = fe_speaker,
    .idle = fe_idle,
};

void term_front_handle_events()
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
