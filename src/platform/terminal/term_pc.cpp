// The emulated PC's calls into the terminal front end: show the screen,
// read keys, sleep taking input, sound the speaker. When the screen is shown
// is the PC's rule (PcFrontEnd::present); a present here answers pending
// events, then draws at once.
#define NCURSES_WIDECHAR 1
#include "platform/terminal/term_pc.h"

#include <curses.h>

#include "platform/terminal/term_draw.h"
#include "platform/terminal/term_events.h"
#include "platform/terminal/term_front.h"
#include "platform/terminal/term_guard.h"
#include "platform/terminal/term_input.h"

namespace {

void fe_present()
{
    if (term_front.life != TermLife::RUNNING)
        return;
    term_events_handle();
    term_draw_present();
}

void fe_pump_input(int timeout_ms)
{
    if (term_front.life != TermLife::RUNNING)
        return;
    term_events_handle();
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

const PcFrontEnd term_pc_front_end = {
    .present = fe_present,
    .pump_input = fe_pump_input,
    .get_time = nullptr,
    .speaker = fe_speaker,
    .idle = fe_idle,
};
