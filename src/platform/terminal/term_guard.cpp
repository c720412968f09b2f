// The terminal's way back on every exit: saved modes, a prepared reset
// string, held standard streams, and the signal handlers that use them.
#include "platform/terminal/term_guard.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

// Present in sanitizer builds: lets a sanitizer's report end restore the terminal too.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

struct Guard {
    volatile sig_atomic_t active;  // the terminal is ours and must be given back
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
    int wake_fd;
    volatile sig_atomic_t events;
    volatile sig_atomic_t in_output;
    volatile sig_atomic_t deferred_signal;
    const char *volatile crash_line;  // term_guard_crash_exit
    int crash_status;
};

Guard guard = {.active = 0,
               .tty_in = -1,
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
               .reset_length = 0,
               .wake_fd = -1,
               .events = 0,
               .in_output = 0,
               .deferred_signal = 0,
               .crash_line = nullptr,
               .crash_status = 0};

// Every signal whose default action ends the process, the crash signals aside.
const int fatal_signals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1, SIGUSR2,
                             SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ};
const int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

char alt_stack[64 * 1024];

void (*volatile cleanup_proc)() = nullptr;  // term_guard_set_cleanup

void run_cleanup()
{
    void (*proc)() = cleanup_proc;
    if (proc != nullptr)
        proc();
}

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

void wake()
{
    if (guard.wake_fd >= 0) {
        char b = 0;
        ssize_t ignored = write(guard.wake_fd, &b, 1);
        (void)ignored;
    }
}

void on_event(int sig)
{
    int saved_errno = errno;
    if (sig == SIGWINCH)
        guard.events = guard.events | TERM_EVENT_RESIZE;
    else if (sig == SIGTSTP)
        guard.events = guard.events | TERM_EVENT_SUSPEND;
    else if (sig == SIGCONT)
        guard.events = guard.events | TERM_EVENT_CONTINUE;
    wake();
    errno = saved_errno;
}

void on_fatal(int sig)
{
    if (guard.in_output) {
        guard.deferred_signal = sig;
        return;
    }
    term_guard_die(sig);
}

struct sigaction crash_previous[sizeof crash_signals / sizeof crash_signals[0]];
bool crash_handled;  // on_crash is installed and crash_previous holds what it replaced
bool fatal_handled[sizeof fatal_signals / sizeof fatal_signals[0]];  // not left ignored
bool suspend_handled;  // Ctrl-Z was not ignored by whoever started the program

void drop_held_errors()
{
    if (guard.held_err >= 0 && ftruncate(guard.held_err, 0) == 0)
        lseek(guard.held_err, 0, SEEK_SET);
}

void on_crash(int sig, siginfo_t *info, void *)
{
    run_cleanup();
    if (guard.crash_line != nullptr) {
        drop_held_errors();
        term_guard_restore_raw();
        term_guard_write_all(2, guard.crash_line, static_cast<long>(std::strlen(guard.crash_line)));
        _exit(guard.crash_status);
    }
    term_guard_restore_raw();
    // Hand the signal to whoever had it before (the default action, or a
    // sanitizer's report): a fault repeats on return, a sent signal is resent.
    for (std::size_t i = 0; i < sizeof crash_signals / sizeof crash_signals[0]; ++i)
        if (crash_signals[i] == sig)
            sigaction(sig, &crash_previous[i], nullptr);
    if (info == nullptr || info->si_code <= 0 || sig == SIGABRT || sig == SIGTRAP || sig == SIGSYS)
        raise(sig);
}

void set_handler(int sig, void (*handler)(int), int flags)
{
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    sa.sa_flags = flags;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

// While one handler gives the terminal back, another ending signal waits:
// it would otherwise end the process before the modes are restored.
void block_ending_signals(sigset_t *mask)
{
    sigemptyset(mask);
    for (int sig : fatal_signals)
        sigaddset(mask, sig);
}

void install_crash_handlers()
{
    if (crash_handled)
        return;
    stack_t ss;
    std::memset(&ss, 0, sizeof ss);
    ss.ss_sp = alt_stack;
    ss.ss_size = sizeof alt_stack;
    sigaltstack(&ss, nullptr);
    for (std::size_t i = 0; i < sizeof crash_signals / sizeof crash_signals[0]; ++i) {
        struct sigaction sa;
        std::memset(&sa, 0, sizeof sa);
        sa.sa_sigaction = on_crash;
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
        block_ending_signals(&sa.sa_mask);
        sigaction(crash_signals[i], &sa, &crash_previous[i]);
    }
    crash_handled = true;
}

void remove_crash_handlers()
{
    if (!crash_handled)
        return;
    for (std::size_t i = 0; i < sizeof crash_signals / sizeof crash_signals[0]; ++i)
        sigaction(crash_signals[i], &crash_previous[i], nullptr);
    crash_handled = false;
}

}  // namespace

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
    guard.events = 0;
    guard.deferred_signal = 0;
    guard.in_output = 0;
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
    guard.active = 1;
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

void term_guard_install_signals(int wake_fd)
{
    guard.wake_fd = wake_fd;
    install_crash_handlers();
    for (std::size_t i = 0; i < sizeof fatal_signals / sizeof fatal_signals[0]; ++i) {
        // A signal the process was started ignoring (nohup) stays ignored.
        struct sigaction sa;
        fatal_handled[i] = sigaction(fatal_signals[i], nullptr, &sa) != 0 || sa.sa_handler != SIG_IGN;
        if (!fatal_handled[i])
            continue;
        std::memset(&sa, 0, sizeof sa);
        sa.sa_handler = on_fatal;
        block_ending_signals(&sa.sa_mask);
        sigaction(fatal_signals[i], &sa, nullptr);
    }
    if (__sanitizer_set_death_callback != nullptr)
        __sanitizer_set_death_callback(term_guard_restore_raw);
    set_handler(SIGWINCH, on_event, SA_RESTART);
    // A parent that ignores Ctrl-Z for us has no job control to continue us.
    struct sigaction tstp;
    suspend_handled = sigaction(SIGTSTP, nullptr, &tstp) != 0 || tstp.sa_handler != SIG_IGN;
    if (suspend_handled)
        set_handler(SIGTSTP, on_event, SA_RESTART);
    set_handler(SIGCONT, on_event, SA_RESTART);
}

void term_guard_crash_exit(const char *line, int status)
{
    guard.crash_status = status;
    guard.crash_line = line;
    if (line != nullptr)
        install_crash_handlers();
    else if (!guard.active)
        remove_crash_handlers();
}

void term_guard_drop_held_errors() { drop_held_errors(); }

bool term_guard_active() { return guard.active != 0; }

void term_guard_finish()
{
    if (!guard.active)
        return;
    // An ending signal meanwhile waits until the held output is out: its
    // handler would find nothing left to do and end the process at once.
    sigset_t mask, old;
    block_ending_signals(&mask);
    sigprocmask(SIG_BLOCK, &mask, &old);
    guard.active = 0;
    restore_modes();
    std::fflush(stdout);
    std::fflush(stderr);
    release_streams();
    for (std::size_t i = 0; i < sizeof fatal_signals / sizeof fatal_signals[0]; ++i)
        if (fatal_handled[i]) {
            set_handler(fatal_signals[i], SIG_DFL, 0);
            fatal_handled[i] = false;
        }
    if (guard.crash_line == nullptr)
        remove_crash_handlers();
    if (suspend_handled)
        set_handler(SIGTSTP, SIG_DFL, 0);
    set_handler(SIGWINCH, SIG_DFL, 0);
    set_handler(SIGCONT, SIG_DFL, 0);
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

void term_guard_restore_raw()
{
    if (!guard.active)
        return;
    guard.active = 0;
    term_guard_write_all(guard.tty_out, guard.reset, guard.reset_length);
    restore_modes();
    release_streams();
}

void term_guard_die(int sig)
{
    term_guard_restore_raw();
    run_cleanup();
    set_handler(sig, SIG_DFL, 0);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    raise(sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    _exit(128 + sig);  // only if the signal could not end the process
}

void term_guard_output_begin() { guard.in_output = 1; }

void term_guard_output_end()
{
    guard.in_output = 0;
    if (guard.deferred_signal) {
        // Outside a handler the streams' buffers can still go with the held text.
        std::fflush(stdout);
        std::fflush(stderr);
        term_guard_die(guard.deferred_signal);
    }
}

int term_guard_take_events()
{
    if (guard.events == 0)
        return 0;  // the common case, read without blocking signals
    sigset_t set, old;
    sigemptyset(&set);
    sigaddset(&set, SIGWINCH);
    sigaddset(&set, SIGTSTP);
    sigaddset(&set, SIGCONT);
    sigprocmask(SIG_BLOCK, &set, &old);
    int events = guard.events;
    guard.events = 0;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    return events;
}

void term_guard_restore_modes() { restore_modes(); }

void term_guard_stop_self()
{
    set_handler(SIGTSTP, SIG_DFL, 0);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGTSTP);
    set_handler(SIGTSTP, on_event, SA_RESTART);
}

void term_guard_set_cleanup(void (*proc)()) { cleanup_proc = proc; }
