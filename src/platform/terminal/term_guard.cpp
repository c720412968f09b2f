// The terminal's way back on every exit: saved modes, a prepared reset
// string and held standard streams (the signal handlers are in term_signals.cpp).
#include "platform/terminal/term_guard.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include "platform/terminal/term_guard_state.h"

using term_guard_state::block_ending_signals;
using term_guard_state::shared;

namespace {

struct Guard {
    int tty_in;
    int tty_out;
    termios saved_in;
    termios saved_out;
    bool have_in;
    bool have_out;
    int real_out;  // the standard streams as they were, while held
    int real_err;
    int held_out;  // temporary files standing in for them
    int held_err;
    char reset[TERM_RESET_MAX];
    int reset_length;
};

Guard guard = {.tty_in = -1,
               .tty_out = -1,
               .saved_in = {},
               .saved_out = {},
               .have_in = false,
               .have_out = false,
               .real_out = -1,
               .real_err = -1,
               .held_out = -1,
               .held_err = -1,
               .reset = {},
               .reset_length = 0};

void (*volatile cleanup_proc)() = nullptr;  // term_guard_set_cleanup

// Copies what a held file got to fd.
void copy_held(int held, int fd)
{
    char block[4096];
    if (lseek(held, 0, SEEK_SET) < 0)
        return;
    for (;;) {
        ssize_t n = read(held, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        term_guard_write_all(fd, block, n);
    }
}

int make_held_file(const char *name)
{
    int fd = memfd_create(name, MFD_CLOEXEC);
    if (fd >= 0)
        return fd;
    // No memfd: an unlinked file in the temporary directory instead.
    const char *dir = std::getenv("TMPDIR");
    char path[4096];
    if (dir == nullptr || dir[0] == '\0' ||
        std::snprintf(path, sizeof path, "%s/braxol-XXXXXX", dir) >= static_cast<int>(sizeof path))
        std::snprintf(path, sizeof path, "/tmp/braxol-XXXXXX");
    fd = mkstemp(path);
    if (fd >= 0) {
        unlink(path);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    return fd;
}

// Puts fds 1 and 2 back and writes out what they got meanwhile.
void release_streams()
{
    if (guard.held_out >= 0) {
        dup2(guard.real_out, 1);
        copy_held(guard.held_out, 1);
        close(guard.held_out);
        close(guard.real_out);
        guard.held_out = guard.real_out = -1;
    }
    if (guard.held_err >= 0) {
        dup2(guard.real_err, 2);
        copy_held(guard.held_err, 2);
        close(guard.held_err);
        close(guard.real_err);
        guard.held_err = guard.real_err = -1;
    }
}

void restore_modes()
{
    if (guard.have_out)
        tcsetattr(guard.tty_out, TCSANOW, &guard.saved_out);
    if (guard.have_in)
        tcsetattr(guard.tty_in, TCSANOW, &guard.saved_in);
}

}  // namespace

term_guard_state::Shared term_guard_state::shared = {.active = 0, .events = 0, .in_output = 0, .deferred_signal = 0};

void term_guard_state::run_cleanup()
{
    void (*proc)() = cleanup_proc;
    if (proc != nullptr)
        proc();
}

void term_guard_write_all(int fd, const char *data, long length)
{
    while (length > 0) {
        ssize_t n = write(fd, data, static_cast<std::size_t>(length));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        length -= n;
    }
}

void term_guard_begin(int tty_in, int tty_out, TermHold hold)
{
    guard.tty_in = tty_in;
    guard.tty_out = tty_out;
    guard.have_out = tcgetattr(tty_out, &guard.saved_out) == 0;
    guard.have_in = tty_in != tty_out && tcgetattr(tty_in, &guard.saved_in) == 0;
    shared.events = 0;
    shared.deferred_signal = 0;
    shared.in_output = 0;
    if (hold != TERM_HOLD_NONE) {
        std::fflush(stdout);
        std::fflush(stderr);
        guard.held_out = (hold & TERM_HOLD_STDOUT) ? make_held_file("braxol-stdout") : -1;
        guard.held_err = (hold & TERM_HOLD_STDERR) ? make_held_file("braxol-stderr") : -1;
        if (guard.held_out >= 0) {
            guard.real_out = fcntl(1, F_DUPFD_CLOEXEC, 3);
            dup2(guard.held_out, 1);
        }
        if (guard.held_err >= 0) {
            guard.real_err = fcntl(2, F_DUPFD_CLOEXEC, 3);
            dup2(guard.held_err, 2);
        }
    }
    shared.active = 1;
}

void term_guard_set_reset(const char *bytes, int length)
{
    if (length > TERM_RESET_MAX)
        length = TERM_RESET_MAX;
    // A handler must never send half an old and half a new string: the
    // ending signals wait until it is whole.
    sigset_t mask, old;
    block_ending_signals(&mask);
    sigprocmask(SIG_BLOCK, &mask, &old);
    std::memcpy(guard.reset, bytes, static_cast<std::size_t>(length));
    guard.reset_length = length;
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

void term_guard_send_reset() { term_guard_write_all(guard.tty_out, guard.reset, guard.reset_length); }

void term_guard_drop_held_errors()
{
    if (guard.held_err >= 0 && ftruncate(guard.held_err, 0) == 0)
        lseek(guard.held_err, 0, SEEK_SET);
}

bool term_guard_active() { return shared.active != 0; }

void term_guard_finish()
{
    if (!shared.active)
        return;
    // An ending signal meanwhile waits until the held output is out: its
    // handler would find nothing left to do and end the process at once.
    sigset_t mask, old;
    block_ending_signals(&mask);
    sigprocmask(SIG_BLOCK, &mask, &old);
    shared.active = 0;
    restore_modes();
    std::fflush(stdout);
    std::fflush(stderr);
    release_streams();
    term_guard_state::remove_signals();
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

void term_guard_restore_raw()
{
    if (!shared.active)
        return;
    shared.active = 0;
    term_guard_write_all(guard.tty_out, guard.reset, guard.reset_length);
    restore_modes();
    release_streams();
}

void term_guard_output_begin() { shared.in_output = 1; }

void term_guard_output_end()
{
    shared.in_output = 0;
    if (shared.deferred_signal) {
        // Outside a handler the streams' buffers can still go with the held text.
        std::fflush(stdout);
        std::fflush(stderr);
        term_guard_die(shared.deferred_signal);
    }
}

void term_guard_restore_modes() { restore_modes(); }

void term_guard_set_cleanup(void (*proc)()) { cleanup_proc = proc; }
