// The terminal front end's set-up and its way out: the checks before
// anything is shown, curses set up with the terminal modes saved and the
// signal handlers in place, and the terminal given back on every way the
// process ends. Drawing, input, events and the emulated PC's calls have
// files of their own, all below this one.
#define NCURSES_WIDECHAR 1
#include "platform/terminal/terminal.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include "platform/pc/pc.h"
#include "platform/terminal/term_draw.h"
#include "platform/terminal/term_front.h"
#include "platform/terminal/term_guard.h"
#include "platform/terminal/term_info.h"
#include "platform/terminal/term_input.h"
#include "platform/terminal/term_pc.h"
#include "platform/terminal/term_quirks.h"
#include "platform/terminal/term_warm_up.h"

const char *term_unusable_reason(int in_fd, int out_fd, const char *term_name, char *buf, std::size_t size)
{
    if (!isatty(in_fd))
        return "standard input is not a terminal";
    if (!isatty(out_fd))
        return "standard output is not a terminal";
    if (term_name == nullptr || *term_name == '\0')
        return "TERM is not set";
    if (std::strcmp(term_name, "dumb") == 0)
        return "TERM is \"dumb\", a terminal that cannot show a full screen";
    int check = term_info_check(term_name, out_fd);
    if (check == -2)
        return TERM_NO_MEMORY;
    if (check < 0) {
        std::snprintf(buf, size, "TERM \"%s\" is not a terminal type this system knows", term_name);
        return buf;
    }
    if (check == 0) {
        std::snprintf(buf, size, "TERM \"%s\" is a terminal that cannot move its cursor", term_name);
        return buf;
    }
    return nullptr;
}

namespace {

constexpr const char *NO_MEMORY_LINE = "braxol: out of memory while setting up the terminal\n";  // TERM_NO_MEMORY
constexpr const char *LIBRARY_ENDED_LINE = "braxol: out of memory in the terminal library\n";

SCREEN *curses_screen;  // curses' screen, once newterm made it

// False when curses ran out of memory for the colours.
bool set_up_colours()
{
    term_front.palette = TermPalette{0, false};
    if (!has_colors())
        return true;
    errno = 0;
    if (start_color() == ERR)
        return errno != ENOMEM;  // otherwise the terminal is used without colours
    // Pair 0 (the blank margin around the PC screen, and the state curses
    // returns to after every update) stays the terminal's own colours, so an
    // update does not end by setting two colours nothing uses.
    use_default_colors();
    term_front.palette = term_palette_for(COLORS, COLOR_PAIRS);
    int pairs = term_palette_pairs(&term_front.palette);
    for (int p = 1; p <= pairs; ++p) {
        std::int16_t fg, bg;
        term_palette_pair(&term_front.palette, p, &fg, &bg);
        if (init_pair(static_cast<short>(p), fg, bg) == ERR)
            return false;
    }
    return true;
}

// Whoever ends the process, the terminal goes back. BRAXOL itself never ends
// with status 1: curses does, with a message of its own (or none), when an
// allocation of its own fails; that becomes status 2 and one line of ours.
void at_exit(int status, void *)
{
    if (status == 1 && term_front_holding()) {
        // Curses gave up: no last update through it, only the way out.
        bool setting_up = term_front.life != TermLife::RUNNING;
        term_guard_drop_held_errors();
        term_front.life = TermLife::BROKEN;
        term_stop();
        std::fputs(setting_up ? NO_MEMORY_LINE : LIBRARY_ENDED_LINE, stderr);
        std::fflush(stderr);
        _exit(TERM_EXIT_NO_TERMINAL);
    }
    term_stop();
}

// Curses' set-up allocates without checking: when memory runs out it may end
// the process (at_exit) or crash in its own code. While it runs a crash ends
// the run with status 2 and one line, the terminal given back.
void watch_setup(bool on) { term_guard_crash_exit(on ? NO_MEMORY_LINE : nullptr, TERM_EXIT_NO_TERMINAL); }

// Gives back whatever term_start took so far, then one line and status 2.
[[noreturn]] void start_failed(const char *reason)
{
    watch_setup(false);
    term_stop();
    std::fprintf(stderr, "braxol: %s\n", reason);
    std::exit(TERM_EXIT_NO_TERMINAL);
}

// The user's locale, which says how glyphs are written. The C library tells a
// locale it could not load for want of memory from a missing one only at
// times (errno ENOMEM), and a second try may load it, so a failure is tried
// once more before the C locale is taken as the user's. False: no memory.
bool set_user_locale()
{
    errno = 0;
    if (std::setlocale(LC_CTYPE, "") != nullptr)
        return true;
    bool no_memory = errno == ENOMEM;
    errno = 0;
    if (std::setlocale(LC_CTYPE, "") != nullptr)
        return true;
    return !no_memory && errno != ENOMEM;
}

}  // namespace

void term_require_terminal()
{
    if (term_front.life == TermLife::NEW && on_exit(at_exit, nullptr) != 0)
        term_front.life = TermLife::CHECKED;  // no hook: nothing would give the terminal back
    // The terminfo lookup is curses' set-up too: its own words, should it
    // give up, are held back so that ours are the only line.
    TermLife before = term_front.life;
    bool check_held = !term_front_holding();
    if (check_held) {
        term_guard_begin(-1, -1, TERM_HOLD_STDERR);
        term_front.life = TermLife::CHECKING;
    }
    watch_setup(true);
    char buf[256];
    const char *reason = term_unusable_reason(0, 1, std::getenv("TERM"), buf, sizeof buf);
    watch_setup(false);
    if (check_held) {
        term_guard_finish();
        term_front.life = before;
    }
    if (reason == nullptr) {
        if (!term_front_holding())
            term_front.life = TermLife::CHECKED;
        return;
    }
    if (reason == TERM_NO_MEMORY)
        std::fprintf(stderr, "braxol: %s\n", reason);
    else
        std::fprintf(stderr, "braxol: %s; BRAXOL needs an interactive terminal\n", reason);
    std::exit(TERM_EXIT_NO_TERMINAL);
}

void term_start()
{
    if (term_front_holding())
        return;
    if (term_front.life != TermLife::CHECKED)
        term_require_terminal();
    TermFront &f = term_front;
    const char *term_name = std::getenv("TERM");
    if (!set_user_locale())
        start_failed(TERM_NO_MEMORY);
    f.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    f.in_fd = 0;
    f.out_fd = fcntl(1, F_DUPFD_CLOEXEC, 3);
    f.out = f.out_fd >= 0 ? fdopen(f.out_fd, "w") : nullptr;
    if (f.out == nullptr || pipe2(f.wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        int error = errno;
        char reason[128];
        std::snprintf(reason, sizeof reason, "cannot set up the terminal: %s", std::strerror(error));
        start_failed(error == ENOMEM ? TERM_NO_MEMORY : reason);
    }
    // From here on every way out gives the terminal back: the modes are
    // saved and the handlers in place before curses changes anything.
    term_guard_begin(f.in_fd, f.out_fd, TERM_HOLD_BOTH);
    f.life = TermLife::SETTING_UP;
    term_guard_install_signals(f.wake[1]);
    watch_setup(true);

    use_tioctl(TRUE);
    errno = 0;
    curses_screen = newterm(term_name, f.out, stdin);
    if (curses_screen == nullptr) {
        // The type was found a moment ago, so what newterm lacked is memory
        // unless the terminal database changed meanwhile.
        char reason[160];
        std::snprintf(reason, sizeof reason, "cannot set up the terminal \"%s\"", term_name);
        start_failed(errno == ENOMEM || term_info_check(term_name, f.out_fd) > 0 ? TERM_NO_MEMORY : reason);
    }
    set_term(curses_screen);
    term_front_prepare_reset();  // from now on a way out resets the screen too
    if (cbreak() == ERR || noecho() == ERR)
        start_failed("cannot set the terminal's input modes");
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);
    typeahead(-1);  // never cut an update short because keys are waiting
    idlok(stdscr, TRUE);
    scrollok(stdscr, FALSE);
    if (!set_up_colours())
        start_failed("out of memory while setting up the terminal's colours");
    term_front_program_modes();
    def_prog_mode();

    term_input_set_up(term_name, term_info_get);
    term_draw_set_up_shape(term_name);
    term_front_prepare_reset();  // again, now with the cursor shape's reset
    f.acs_arrows = term_quirks_acs_arrows(term_name);
    term_draw_forget();
    f.speaker_on = false;
    if (!term_warm_up())
        start_failed(TERM_NO_MEMORY);
    watch_setup(false);

    f.life = TermLife::RUNNING;
    pc_attach_front_end(&term_pc_front_end);
    term_draw_blank();
}

void term_stop()
{
    TermFront &f = term_front;
    if (!term_front_holding())
        return;
    bool running = f.life == TermLife::RUNNING;
    if ((running || (curses_screen != nullptr && f.life == TermLife::BROKEN)) && term_guard_active()) {
        term_guard_output_begin();
        if (running)
            term_draw_update();
        // The prepared way out, not endwin, which would put the cursor on the
        // bottom line just before the end of the alternate screen: a plain
        // clear in the terminal's own colours, the cursor top-left, and that
        // end last. The screen is left clean whether the terminal honours
        // the alternate screen, ignores it (GNU screen without altscreen) or
        // has none; term_guard_finish puts the modes back.
        term_guard_send_reset();
        term_guard_output_end();
    } else if (curses_screen != nullptr && term_guard_active()) {
        // Set-up failed after newterm: nothing was drawn yet.
        term_guard_output_begin();
        endwin();
        term_guard_output_end();
    }
    term_guard_finish();
    f.life = TermLife::CHECKED;
    if (running)
        pc_attach_front_end(nullptr);
    // The screen is not deleted: the process is ending, and freeing curses'
    // terminal data allocates, which can fail.
    if (f.out != nullptr)
        std::fflush(f.out);
    if (f.wake[0] >= 0) {
        close(f.wake[0]);
        close(f.wake[1]);
        f.wake[0] = f.wake[1] = -1;
    }
}
