// The signal handlers that give the terminal back before the process ends
// or stops, and the events they leave for the front end.
#include <cerrno>
#include <cstddef>
#include <cstring>

#include <unistd.h>

#include "platform/terminal/term_guard.h"
#include "platform/terminal/term_guard_state.h"

using term_guard_state::block_ending_signals;
using term_guard_state::run_cleanup;
using term_guard_state::shared;

// Present in sanitizer builds: lets a sanitizer's report end restore the terminal too.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

// Every signal whose default action ends the process, the crash signals and
// SIGXFSZ aside.
const int fatal_signals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1, SIGUSR2,
                             SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU};
const int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

char alt_stack[64 * 1024];

int wake_out = -1;                          // term_guard_install_signals: written to on an event
const char *volatile crash_line = nullptr;  // term_guard_crash_exit
int crash_status = 0;

void wake()
{
    if (wake_out >= 0) {
        char b = 0;
        ssize_t ignored = write(wake_out, &b, 1);
        (void)ignored;
    }
}

void on_event(int sig)
{
    int saved_errno = errno;
    if (sig == SIGWINCH)
        shared.events = shared.events | TERM_EVENT_RESIZE;
    else if (sig == SIGTSTP)
        shared.events = shared.events | TERM_EVENT_SUSPEND;
    else if (sig == SIGCONT)
        shared.events = shared.events | TERM_EVENT_CONTINUE;
    wake();
    errno = saved_errno;
}

void on_fatal(int sig)
{
    if (shared.in_output) {
        shared.deferred_signal = sig;
        return;
    }
    term_guard_die(sig);
}

struct sigaction crash_previous[sizeof crash_signals / sizeof crash_signals[0]];
bool crash_handled;  // on_crash is installed and crash_previous holds what it replaced
bool fatal_handled[sizeof fatal_signals / sizeof fatal_signals[0]];  // not left ignored
bool suspend_handled;  // Ctrl-Z was not ignored by whoever started the program

void on_crash(int sig, siginfo_t *info, void *)
{
    run_cleanup();
    if (crash_line != nullptr) {
        term_guard_drop_held_errors();
        term_guard_restore_raw();
        term_guard_write_all(2, crash_line, static_cast<long>(std::strlen(crash_line)));
        _exit(crash_status);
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

void term_guard_state::block_ending_signals(sigset_t *mask)
{
    sigemptyset(mask);
    for (int sig : fatal_signals)
        sigaddset(mask, sig);
}

void term_guard_state::remove_signals()
{
    for (std::size_t i = 0; i < sizeof fatal_signals / sizeof fatal_signals[0]; ++i)
        if (fatal_handled[i]) {
            set_handler(fatal_signals[i], SIG_DFL, 0);
            fatal_handled[i] = false;
        }
    if (crash_line == nullptr)
        remove_crash_handlers();
    if (suspend_handled)
        set_handler(SIGTSTP, SIG_DFL, 0);
    set_handler(SIGWINCH, SIG_DFL, 0);
    set_handler(SIGCONT, SIG_DFL, 0);
}

void term_guard_install_signals(int wake_fd)
{
    wake_out = wake_fd;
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
    // A write past the file-size limit (ulimit -f) fails with EFBIG, which
    // every writer reports (the makefile's WRITE ERROR, the old one kept),
    // instead of ending the run by the signal.
    set_handler(SIGXFSZ, SIG_IGN, 0);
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
    crash_status = status;
    crash_line = line;
    if (line != nullptr)
        install_crash_handlers();
    else if (!shared.active)
        remove_crash_handlers();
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

int term_guard_take_events()
{
    if (shared.events == 0)
        return 0;  // the common case, read without blocking signals
    sigset_t set, old;
    sigemptyset(&set);
    sigaddset(&set, SIGWINCH);
    sigaddset(&set, SIGTSTP);
    sigaddset(&set, SIGCONT);
    sigprocmask(SIG_BLOCK, &set, &old);
    int events = shared.events;
    shared.events = 0;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    return events;
}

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
