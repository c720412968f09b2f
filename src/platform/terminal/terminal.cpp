// The terminal front end: draws the emulated screen with ncursesw, decodes the
// terminal's keys into the PC's keyboard queue, follows the cursor, and
// answers resizing, suspend and resume.
#define NCURSES_WIDECHAR 1
#include "platform/terminal/terminal.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/pc/cp437.h"
#include "platform/pc/pc.h"
#include "platform/terminal/term_colour.h"
#include "platform/terminal/term_cp437.h"
#include "platform/terminal/term_guard.h"
#include "platform/terminal/term_info.h"
#include "platform/terminal/term_keys.h"
#include "platform/terminal/term_quirks.h"
#include "platform/terminal/term_screen.h"

namespace {

constexpr int DEFAULT_ESC_DELAY_MS = 25;
constexpr int CLOCK_PRESENT_MS = 10;  // at most this often for clock reads
constexpr int INPUT_MAX = 256;
constexpr int SHADOW_SIDE = 256;  // rows and columns are 8-bit on the PC
constexpr int RESET_MAX = 512;

struct Front {
    bool started;  // attached to the PC, the screen up
    bool holding;  // the guard holds the terminal (term_start on, or the check)
    bool exit_hooked;
    bool checked;  // term_require_terminal found the terminal usable
    bool broken;   // curses ended the process: it is not to be used again
    bool utf8;
    int in_fd;   // where keys come from (standard input)
    int out_fd;  // curses' own copy of the terminal on standard output
    FILE *out;
    SCREEN *screen;
    TermPalette palette;
    TermKeys keys;
    int esc_delay_ms;
    TermShapeWay shape_way;
    char shape_reset[64];   // puts the terminal's own cursor shape back
    bool acs_arrows;        // the line-drawing set's arrows are arrows
    char reset[RESET_MAX];  // the way out (term_info_reset)
    int reset_length;
    std::uint8_t input[INPUT_MAX];
    int input_length;
    long long last_byte_ms;
    int wake[2];
    long long last_present_ms;
    bool shadow_valid;
    int shadow_rows;
    int shadow_columns;
    int cursor_visible;  // -1 unknown, 0 hidden, 1 shown
    int cursor_style;    // the Ss parameter last sent, -1 unknown
    bool speaker_on;
};

Front front;
std::uint16_t shadow[SHADOW_SIDE * SHADOW_SIDE];  // the cells as last drawn

long long now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void write_tty(const char *data, int length) { term_guard_write_all(front.out_fd, data, length); }

void send_capability(const char *cap, int p1)
{
    char buf[64];
    int n = term_info_string(cap, p1, 0, buf, sizeof buf);
    if (n > 0)
        write_tty(buf, n);
}

void send_shape(int style)
{
    if (front.shape_way == TermShapeWay::TERMINFO) {
        send_capability("Ss", style);
    } else if (front.shape_way == TermShapeWay::DECSCUSR) {
        char buf[16];
        int n = std::snprintf(buf, sizeof buf, "\x1b[%d q", style);
        write_tty(buf, n);
    }
}

void send_shape_reset() { write_tty(front.shape_reset, static_cast<int>(std::strlen(front.shape_reset))); }

void set_up_shape(const char *term_name)
{
    front.shape_way = term_quirks_shape_way(term_name, std::getenv("TMUX"), term_info_get("Ss") != nullptr);
    front.shape_reset[0] = '\0';
    if (front.shape_way == TermShapeWay::TERMINFO)
        term_info_string("Se", 0, 0, front.shape_reset, sizeof front.shape_reset);
    else if (front.shape_way == TermShapeWay::DECSCUSR)
        std::strcpy(front.shape_reset, "\x1b[0 q");  // the shape the user set up
}

void prepare_reset()
{
    front.reset_length = term_info_reset(LINES, front.shape_reset, front.reset, sizeof front.reset);
    term_guard_set_reset(front.reset, front.reset_length);
}

// Non-canonical input without echo; keys like Ctrl-S, Ctrl-Q, Ctrl-V and Ctrl-O
// reach the program; Ctrl-C, Ctrl-\ and Ctrl-Z still signal.
void set_input_modes(int fd)
{
    termios t;
    if (tcgetattr(fd, &t) != 0)
        return;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    t.c_lflag |= ISIG;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &t);
}

bool same_device(int a, int b)
{
    struct stat sa, sb;
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev;
}

void apply_program_modes()
{
    set_input_modes(front.out_fd);
    if (!same_device(front.in_fd, front.out_fd))
        set_input_modes(front.in_fd);
}

void repaint_all();

chtype fallback_char(std::uint8_t byte)
{
    const TermFallback &f = term_cp437_fallback[byte];
    switch (f.acs) {
    case TermAcs::NONE: break;
    case TermAcs::HLINE: return ACS_HLINE;
    case TermAcs::VLINE: return ACS_VLINE;
    case TermAcs::ULCORNER: return ACS_ULCORNER;
    case TermAcs::URCORNER: return ACS_URCORNER;
    case TermAcs::LLCORNER: return ACS_LLCORNER;
    case TermAcs::LRCORNER: return ACS_LRCORNER;
    case TermAcs::LTEE: return ACS_LTEE;
    case TermAcs::RTEE: return ACS_RTEE;
    case TermAcs::TTEE: return ACS_TTEE;
    case TermAcs::BTEE: return ACS_BTEE;
    case TermAcs::PLUS: return ACS_PLUS;
    case TermAcs::CKBOARD: return ACS_CKBOARD;
    case TermAcs::BLOCK: return ACS_BLOCK;
    case TermAcs::BULLET: return ACS_BULLET;
    case TermAcs::DIAMOND: return ACS_DIAMOND;
    case TermAcs::DEGREE: return ACS_DEGREE;
    case TermAcs::PLMINUS: return ACS_PLMINUS;
    case TermAcs::LARROW:
        if (front.acs_arrows)
            return ACS_LARROW;
        break;
    case TermAcs::RARROW:
        if (front.acs_arrows)
            return ACS_RARROW;
        break;
    case TermAcs::UARROW:
        if (front.acs_arrows)
            return ACS_UARROW;
        break;
    case TermAcs::DARROW:
        if (front.acs_arrows)
            return ACS_DARROW;
        break;
    case TermAcs::LEQUAL: return ACS_LEQUAL;
    case TermAcs::GEQUAL: return ACS_GEQUAL;
    case TermAcs::PI: return ACS_PI;
    case TermAcs::STERLING: return ACS_STERLING;
    }
    return static_cast<chtype>(static_cast<unsigned char>(f.ascii));
}

void draw_cell(int y, int x, std::uint16_t cell)
{
    std::uint8_t ch = static_cast<std::uint8_t>(cell);
    TermLook look = term_palette_look(&front.palette, static_cast<std::uint8_t>(cell >> 8));
    attr_t a = A_NORMAL;
    if (look.bold)
        a |= A_BOLD;
    if (look.blink)
        a |= A_BLINK;
    if (look.reverse)
        a |= A_REVERSE;
    if (front.utf8) {
        wchar_t text[2] = {look.blank ? L' ' : static_cast<wchar_t>(pc_cp437_unicode[ch]), L'\0'};
        cchar_t cc;
        setcchar(&cc, text, a, look.pair, nullptr);
        mvwadd_wch(stdscr, y, x, &cc);
    } else {
        chtype c = look.blank ? static_cast<chtype>(' ') : fallback_char(ch);
        mvwaddch(stdscr, y, x, c | a | static_cast<chtype>(COLOR_PAIR(look.pair)));
    }
}

// Puts what changed on the emulated screen, and the cursor, on the terminal.
void draw()
{
    PcVideoState video = pc_video_state();
    int rows = video.rows < SHADOW_SIDE ? video.rows : SHADOW_SIDE;
    int columns = video.columns < SHADOW_SIDE ? video.columns : SHADOW_SIDE;
    if (rows != front.shadow_rows || columns != front.shadow_columns) {
        front.shadow_rows = rows;
        front.shadow_columns = columns;
        front.shadow_valid = false;
        werase(stdscr);
    }
    TermLayout layout = term_screen_layout(LINES, COLS, rows, columns);
    const std::uint8_t *cells = video.segment != 0 ? pc_far(video.segment, 0) : nullptr;
    for (int r = 0; r < layout.rows; ++r)
        for (int c = 0; c < layout.columns; ++c) {
            int i = r * columns + c;
            std::uint16_t cell = cells != nullptr ? static_cast<std::uint16_t>(cells[2 * i] | cells[2 * i + 1] << 8)
                                                  : static_cast<std::uint16_t>(0x0720);
            if (front.shadow_valid && shadow[i] == cell)
                continue;
            shadow[i] = cell;
            draw_cell(layout.top + r, layout.left + c, cell);
        }
    front.shadow_valid = true;

    TermCursor shape = term_screen_cursor(&video, &layout);
    if (shape == TermCursor::HIDDEN) {
        leaveok(stdscr, TRUE);
        if (front.cursor_visible != 0 && curs_set(0) != ERR)
            front.cursor_visible = 0;
    } else {
        leaveok(stdscr, FALSE);
        wmove(stdscr, layout.top + video.cursor_row, layout.left + video.cursor_col);
    }
    if (wnoutrefresh(stdscr) == ERR || doupdate() == ERR) {
        // Curses could not finish the update: everything goes again next time.
        repaint_all();
        return;
    }
    if (shape != TermCursor::HIDDEN) {
        if (front.cursor_visible != 1) {
            curs_set(1);
            front.cursor_visible = 1;
        }
        int style = term_screen_cursor_style(shape);
        if (front.shape_way != TermShapeWay::NONE && style != front.cursor_style) {
            send_shape(style);
            front.cursor_style = style;
        }
    }
}

void present_now()
{
    term_guard_output_begin();
    draw();
    term_guard_output_end();
    front.last_present_ms = now_ms();
}

void repaint_all()
{
    clearok(curscr, TRUE);
    front.shadow_valid = false;
    front.cursor_visible = -1;
    front.cursor_style = -1;
}

void follow_size()
{
    winsize ws;
    if (ioctl(front.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
        (ws.ws_row != LINES || ws.ws_col != COLS)) {
        resizeterm(ws.ws_row, ws.ws_col);
        werase(stdscr);
    }
    prepare_reset();
    repaint_all();
}

// Ctrl-Z: the terminal as the shell left it, stop, and on return our screen again.
void suspend()
{
    term_guard_output_begin();
    send_shape_reset();
    endwin();
    term_guard_restore_modes();
    term_guard_output_end();
    term_guard_stop_self();
    reset_prog_mode();
    apply_program_modes();
    follow_size();
}

void handle_events()
{
    int events = term_guard_take_events();
    if (events & TERM_EVENT_SUSPEND) {
        suspend();
        events = term_guard_take_events() & ~TERM_EVENT_CONTINUE;
        present_now();
    }
    if (events & TERM_EVENT_CONTINUE) {
        // Stopped by someone else: the modes and the screen may have changed.
        reset_prog_mode();
        apply_program_modes();
        follow_size();
        present_now();
    }
    if (events & TERM_EVENT_RESIZE) {
        follow_size();
        present_now();
    }
}

void decode_input(bool timed_out)
{
    int used = 0;
    while (used < front.input_length) {
        std::uint16_t code = 0;
        int n = term_keys_decode(&front.keys, front.input + used, front.input_length - used, timed_out, &code);
        if (n == 0)
            break;
        if (code != 0)
            pc_push_key(code);
        used += n;
    }
    std::memmove(front.input, front.input + used, static_cast<std::size_t>(front.input_length - used));
    front.input_length -= used;
}

// Reads what the terminal sent; false when it is gone.
bool read_input()
{
    ssize_t n =
        read(front.in_fd, front.input + front.input_length, static_cast<std::size_t>(INPUT_MAX - front.input_length));
    if (n > 0) {
        front.input_length += static_cast<int>(n);
        front.last_byte_ms = now_ms();
        return true;
    }
    return n < 0 && (errno == EINTR || errno == EAGAIN);
}

void fe_present()
{
    if (!front.started)
        return;
    handle_events();
    if (now_ms() - front.last_present_ms < CLOCK_PRESENT_MS)
        return;
    present_now();
}

void fe_pump_input(int timeout_ms)
{
    if (!front.started)
        return;
    handle_events();
    present_now();  // a key wait or a key poll: the screen is exactly what the program shows
    long long end = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
    for (;;) {
        long long now = now_ms();
        long long wait = end < 0 ? -1 : (end > now ? end - now : 0);
        if (front.input_length > 0) {
            long long left = front.esc_delay_ms - (now - front.last_byte_ms);
            if (left < 0)
                left = 0;
            if (wait < 0 || left < wait)
                wait = left;
        }
        if (pc_queued_keys() > 0)
            wait = 0;
        pollfd fds[2] = {{front.in_fd, POLLIN, 0}, {front.wake[0], POLLIN, 0}};
        int ready = poll(fds, 2, static_cast<int>(wait));
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) && !read_input())
            term_guard_die(SIGHUP);  // the terminal hung up
        if (ready > 0 && (fds[1].revents & POLLIN)) {
            char drain[64];
            while (read(front.wake[0], drain, sizeof drain) > 0) {}
        }
        handle_events();
        decode_input(false);
        if (front.input_length > 0 && now_ms() - front.last_byte_ms >= front.esc_delay_ms)
            decode_input(true);
        if (pc_queued_keys() > 0)
            break;
        if (end >= 0 && now_ms() >= end)
            break;
    }
}

void fe_speaker(int on, std::uint16_t)
{
    if (!front.started)
        return;
    if (on && !front.speaker_on) {
        term_guard_output_begin();
        beep();
        term_guard_output_end();
    }
    front.speaker_on = on != 0;
}

const PcFrontEnd terminal_front_end = {
    .present = fe_present,
    .pump_input = fe_pump_input,
    .get_time = nullptr,
    .speaker = fe_speaker,
};

int esc_delay_from_environment()
{
    const char *s = std::getenv("ESCDELAY");
    if (s == nullptr || *s == '\0')
        return DEFAULT_ESC_DELAY_MS;
    char *end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (*end != '\0' || v < 0 || v > 10000)
        return DEFAULT_ESC_DELAY_MS;
    return static_cast<int>(v);
}

// False when curses ran out of memory for the colours.
bool set_up_colours()
{
    front.palette = TermPalette{0, false};
    if (!has_colors())
        return true;
    errno = 0;
    if (start_color() == ERR)
        return errno != ENOMEM;  // otherwise the terminal is used without colours
    // Pair 0 (the blank margin around the PC screen, and the state curses
    // returns to after every update) stays the terminal's own colours, so an
    // update does not end by setting two colours nothing uses.
    use_default_colors();
    front.palette = term_palette_for(COLORS, COLOR_PAIRS);
    int pairs = term_palette_pairs(&front.palette);
    for (int p = 1; p <= pairs; ++p) {
        std::int16_t fg, bg;
        term_palette_pair(&front.palette, p, &fg, &bg);
        if (init_pair(static_cast<short>(p), fg, bg) == ERR)
            return false;
    }
    return true;
}

// Curses allocates on its first updates (parameter buffers, the strings of
// each colour and attribute, cursor-movement tables): one update that uses
// every attribute and moves the cursor about, sent to /dev/null, makes those
// allocations now rather than in the middle of the run. False when the
// update failed.
bool warm_up()
{
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0)
        return true;
    std::fflush(front.out);
    int real = fcntl(front.out_fd, F_DUPFD_CLOEXEC, 3);
    if (real < 0 || dup2(null, front.out_fd) < 0) {
        close(null);
        if (real >= 0)
            close(real);
        return true;
    }
    close(null);
    bool ok = true;
    for (int round = 0; round < 2 && ok; ++round) {
        for (int a = 0; a < 256; ++a) {
            int ch = round == 0 ? 'A' + a % 26 : 0xB0;
            draw_cell(a / 32 % LINES, a % 32 * 2 % COLS, static_cast<std::uint16_t>(a << 8 | ch));
        }
        wmove(stdscr, LINES - 1, COLS - 1);
        curs_set(round);  // ERR only where the terminal cannot hide or show it
        ok = wnoutrefresh(stdscr) != ERR && doupdate() != ERR;
    }
    send_shape(2);
    werase(stdscr);
    ok = ok && wnoutrefresh(stdscr) != ERR && doupdate() != ERR;
    std::fflush(front.out);
    dup2(real, front.out_fd);
    close(real);
    clearok(curscr, TRUE);
    return ok;
}

}  // namespace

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

bool curses_setup;  // curses' set-up is under way (the check or term_start)

// Whoever ends the process, the terminal goes back. BRAXOL itself never ends
// with status 1: curses does, with a message of its own (or none), when an
// allocation of its own fails; that becomes status 2 and one line of ours.
void at_exit(int status, void *)
{
    if (status == 1 && front.holding) {
        // Curses gave up: no last update through it, only the way out.
        term_guard_drop_held_errors();
        front.broken = true;
        term_stop();
        std::fputs(curses_setup ? NO_MEMORY_LINE : LIBRARY_ENDED_LINE, stderr);
        std::fflush(stderr);
        _exit(TERM_EXIT_NO_TERMINAL);
    }
    term_stop();
}

void hook_exit()
{
    if (front.exit_hooked)
        return;
    front.wake[0] = front.wake[1] = -1;  // none yet, for term_stop
    front.exit_hooked = on_exit(at_exit, nullptr) == 0;
}

// Curses' set-up allocates without checking: when memory runs out it may end
// the process (at_exit) or crash in its own code. While it runs a crash ends
// the run with status 2 and one line, the terminal given back.
void watch_setup(bool on)
{
    curses_setup = on;
    term_guard_crash_exit(on ? NO_MEMORY_LINE : nullptr, TERM_EXIT_NO_TERMINAL);
}

// Gives back whatever term_start took so far, then one line and status 2.
[[noreturn]] void start_failed(const char *reason)
{
    watch_setup(false);
    term_stop();
    std::fprintf(stderr, "braxol: %s\n", reason);
    std::exit(TERM_EXIT_NO_TERMINAL);
}

}  // namespace

void term_require_terminal()
{
    // The terminfo lookup is curses' set-up too: its own words, should it
    // give up, are held back so that ours are the only line.
    hook_exit();
    bool check_held = !front.holding;
    if (check_held) {
        term_guard_begin(-1, -1, true, false);
        front.holding = true;
    }
    watch_setup(true);
    char buf[256];
    const char *reason = term_unusable_reason(0, 1, std::getenv("TERM"), buf, sizeof buf);
    watch_setup(false);
    if (check_held) {
        term_guard_finish();
        front.holding = false;
    }
    front.checked = reason == nullptr;
    if (reason == nullptr)
        return;
    if (reason == TERM_NO_MEMORY)
        std::fprintf(stderr, "braxol: %s\n", reason);
    else
        std::fprintf(stderr, "braxol: %s; BRAXOL needs an interactive terminal\n", reason);
    std::exit(TERM_EXIT_NO_TERMINAL);
}

void term_start()
{
    if (front.started || front.holding)
        return;
    if (!front.checked)
        term_require_terminal();
    const char *term_name = std::getenv("TERM");
    std::setlocale(LC_CTYPE, "");
    front.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    front.in_fd = 0;
    front.out_fd = fcntl(1, F_DUPFD_CLOEXEC, 3);
    front.out = front.out_fd >= 0 ? fdopen(front.out_fd, "w") : nullptr;
    if (front.out == nullptr || pipe2(front.wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        int error = errno;
        char reason[128];
        std::snprintf(reason, sizeof reason, "cannot set up the terminal: %s", std::strerror(error));
        start_failed(error == ENOMEM ? TERM_NO_MEMORY : reason);
    }
    // From here on every way out gives the terminal back: the modes are
    // saved and the handlers in place before curses changes anything.
    term_guard_begin(front.in_fd, front.out_fd, true);
    front.holding = true;
    term_guard_install_signals(front.wake[1]);
    watch_setup(true);

    use_tioctl(TRUE);
    errno = 0;
    front.screen = newterm(term_name, front.out, stdin);
    if (front.screen == nullptr) {
        // The type was found a moment ago, so what newterm lacked is memory
        // unless the terminal database changed meanwhile.
        char reason[160];
        std::snprintf(reason, sizeof reason, "cannot set up the terminal \"%s\"", term_name);
        start_failed(errno == ENOMEM || term_info_check(term_name, front.out_fd) > 0 ? TERM_NO_MEMORY : reason);
    }
    set_term(front.screen);
    prepare_reset();  // from now on a way out resets the screen too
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
    apply_program_modes();
    def_prog_mode();

    term_keys_init(&front.keys, term_name, front.utf8);
    term_keys_add_terminfo(&front.keys, term_info_get);
    front.esc_delay_ms = esc_delay_from_environment();
    set_up_shape(term_name);
    prepare_reset();  // again, now with the cursor shape's reset
    front.acs_arrows = term_quirks_acs_arrows(term_name);
    front.input_length = 0;
    front.last_present_ms = 0;
    front.shadow_valid = false;
    front.shadow_rows = front.shadow_columns = -1;
    front.cursor_visible = -1;
    front.cursor_style = -1;
    front.speaker_on = false;
    if (!warm_up())
        start_failed(TERM_NO_MEMORY);
    watch_setup(false);

    front.started = true;
    pc_attach_front_end(&terminal_front_end);
    werase(stdscr);
    present_now();
}

void term_stop()
{
    if (!front.holding)
        return;
    if ((front.started || (front.screen != nullptr && front.broken)) && term_guard_active()) {
        term_guard_output_begin();
        if (front.started && !front.broken)
            draw();
        // The prepared way out, not endwin, which would put the cursor on the
        // bottom line just before the end of the alternate screen: a plain
        // clear in the terminal's own colours, the cursor top-left, and that
        // end last. The screen is left clean whether the terminal honours
        // the alternate screen, ignores it (GNU screen without altscreen) or
        // has none; term_guard_finish puts the modes back.
        write_tty(front.reset, front.reset_length);
        term_guard_output_end();
    } else if (front.screen != nullptr && term_guard_active()) {
        // Set-up failed after newterm: nothing was drawn yet.
        term_guard_output_begin();
        endwin();
        term_guard_output_end();
    }
    term_guard_finish();
    front.holding = false;
    if (front.started) {
        front.started = false;
        pc_attach_front_end(nullptr);
    }
    // The screen is not deleted: the process is ending, and freeing curses'
    // terminal data allocates, which can fail.
    if (front.out != nullptr)
        std::fflush(front.out);
    if (front.wake[0] >= 0) {
        close(front.wake[0]);
        close(front.wake[1]);
        front.wake[0] = front.wake[1] = -1;
    }
}
