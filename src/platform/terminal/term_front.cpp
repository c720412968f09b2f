// The terminal front end's shared state and the helpers its drawing, input,
// events and lifecycle all use: the clock, writes past curses, the way out
// for the present size, and the program's input modes.
#define NCURSES_WIDECHAR 1
#include "platform/terminal/term_front.h"

#include <ctime>

#include <curses.h>
#include <sys/stat.h>
#include <termios.h>

#include "platform/terminal/term_guard.h"
#include "platform/terminal/term_info.h"

TermFront term_front;

long long term_front_now_us()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

void term_front_write(const char *data, int length) { term_guard_write_all(term_front.out_fd, data, length); }

void term_front_prepare_reset()
{
    char reset[TERM_RESET_MAX];
    const char *shape_reset = term_front.shape_sent ? term_front.shape_reset : "";
    term_guard_set_reset(reset, term_info_reset(LINES, shape_reset, reset, sizeof reset));
}

namespace {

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

}  // namespace

void term_front_program_modes()
{
    set_input_modes(term_front.out_fd);
    if (!same_device(term_front.in_fd, term_front.out_fd))
        set_input_modes(term_front.in_fd);
}
