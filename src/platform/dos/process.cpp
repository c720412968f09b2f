// Exit, abort and console output on the C streams, and the file removed on
// the way out.
#include "platform/dos/process.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Written only with the name invalid, so that a handler never reads half a name.
char g_remove_name[DOS_REMOVE_NAME_SIZE];
volatile sig_atomic_t g_remove_set = 0;

}  // namespace

void dos_exit(int status)
{
    dos_exit_cleanup();
    std::fflush(stdout);
    std::exit(status);
}

void dos_abort()
{
    dos_eputs("Abnormal program termination\n");
    dos_exit(EXIT_ABORT);
}

void dos_eputs(const char *text)
{
    std::fputs(text, stderr);
    std::fflush(stderr);
}

namespace {

// The signals that end a process by default, the crash signals and SIGXFSZ
// aside.
const int ENDING_SIGNALS[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1, SIGUSR2,
                              SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU};

void clean_up_and_end(int sig)
{
    dos_exit_cleanup();
    std::signal(sig, SIG_DFL);
    std::raise(sig);  // delivered, by the default action, once this returns
}

}  // namespace

void dos_clean_up_on_ending_signals()
{
    for (int sig : ENDING_SIGNALS) {
        struct sigaction sa {};
        if (sigaction(sig, nullptr, &sa) == 0 && sa.sa_handler == SIG_IGN)
            continue;
        sa = {};
        sa.sa_handler = clean_up_and_end;
        sigemptyset(&sa.sa_mask);
        for (int other : ENDING_SIGNALS)
            sigaddset(&sa.sa_mask, other);
        sigaction(sig, &sa, nullptr);
    }
    std::signal(SIGXFSZ, SIG_IGN);
}

long dos_process_id() { return static_cast<long>(getpid()); }

bool dos_process_exists(long pid)
{
    if (pid <= 0 || static_cast<pid_t>(pid) != pid)
        return false;
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool dos_remove_on_exit(const char *name)
{
    g_remove_set = 0;
    if (name == nullptr)
        return true;
    std::size_t length = std::strlen(name);
    if (length >= sizeof g_remove_name)
        return false;
    std::memcpy(g_remove_name, name, length + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_remove_set = 1;
    return true;
}

void dos_exit_cleanup()
{
    if (!g_remove_set)
        return;
    g_remove_set = 0;
    unlink(g_remove_name);
}
