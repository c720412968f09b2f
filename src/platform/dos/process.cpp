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
