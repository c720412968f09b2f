// The terminal given back when a signal ends the process: the saved modes are
// on the terminal again, and the process ends by the signal that came.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "platform/terminal/term_guard.h"
#include "testlib/pty.h"

namespace {

// The number of the system call that thread tid is in, or -1 when it is
// running or /proc does not show it.
long current_syscall(pid_t tid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/syscall", static_cast<int>(tid));
    long nr = -1;
    if (FILE *f = std::fopen(path, "r")) {
        if (std::fscanf(f, "%ld", &nr) != 1)
            nr = -1;
        std::fclose(f);
    }
    return nr;
}

// Whether /proc shows the system call a blocked thread is in (some sandboxes
// hide it): a helper looks at this thread while it waits to join the helper.
bool syscalls_visible()
{
    pid_t waiting = gettid();
    bool seen = false;
    std::thread look([&] {
        for (int i = 0; i < 1000 && !seen; ++i) {
            seen = current_syscall(waiting) >= 0;
            if (!seen)
                usleep(1000);
        }
    });
    look.join();
    return seen;
}

// Waits (up to about 60 s) until thread tid is blocked in write(2).
void wait_blocked_in_write(pid_t tid)
{
    for (int i = 0; i < 60000; ++i) {
        if (current_syscall(tid) == SYS_write)
            return;
        usleep(1000);
    }
}

constexpr const char *NO_SYSCALLS = "/proc/self/task/*/syscall cannot be read here, so a blocked write cannot be seen";

// A pseudo-terminal whose modes the child changes, as the front end does.
class Guard : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty_open(&master, &tty));
        ASSERT_EQ(tcgetattr(tty, &before), 0);
    }
    void TearDown() override
    {
        close(tty);
        close(master);
    }
    // In the child: takes the terminal and puts it in the program's modes.
    void take_terminal(bool hold = false)
    {
        term_guard_begin(tty, tty, hold ? TERM_HOLD_BOTH : TERM_HOLD_NONE);
        termios t = before;
        t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        t.c_iflag &= ~static_cast<tcflag_t>(IXON);
        tcsetattr(tty, TCSANOW, &t);
    }
    void expect_modes_restored()
    {
        termios after;
        ASSERT_EQ(tcgetattr(tty, &after), 0);
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        EXPECT_EQ(after.c_iflag, before.c_iflag);
    }
    // In the child: SIGINT, and SIGTERM while the reset string's write blocks.
    void interrupt_the_restore()
    {
        take_terminal();
        // Fill the terminal's output so the reset string's write blocks
        // while SIGINT is being handled; SIGTERM comes meanwhile.
        fcntl(tty, F_SETFL, fcntl(tty, F_GETFL) | O_NONBLOCK);
        char block[1024];
        std::memset(block, 'x', sizeof block);
        // The pty moves bytes on to the other side a moment later: fill until a pause frees nothing.
        for (bool wrote = true; wrote; usleep(20 * 1000)) {
            wrote = false;
            while (write(tty, block, sizeof block) > 0)
                wrote = true;
        }
        fcntl(tty, F_SETFL, fcntl(tty, F_GETFL) & ~O_NONBLOCK);
        term_guard_set_reset(block, TERM_RESET_MAX);
        term_guard_install_signals(-1);
        sigset_t all, old;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &old);
        pid_t main_thread = gettid();
        std::thread helper([this, main_thread] {
            wait_blocked_in_write(main_thread);
            kill(getpid(), SIGTERM);
            usleep(100 * 1000);
            fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
            char drain[4096];
            for (;;)
                if (read(master, drain, sizeof drain) <= 0)
                    usleep(1000);
        });
        helper.detach();
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        raise(SIGINT);
        std::_Exit(0);
    }
    // In the child: the held standard output is being written out to a full
    // pipe when SIGTERM comes.
    void interrupt_the_release(int out, int ready)
    {
        dup2(out, 1);
        fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK);
        char block[1024];
        std::memset(block, '.', sizeof block);
        while (write(1, block, sizeof block) > 0) {}
        fcntl(1, F_SETFL, fcntl(1, F_GETFL) & ~O_NONBLOCK);
        take_terminal(true);
        const char line[] = "held line\n";
        ASSERT_EQ(write(1, line, sizeof line - 1), static_cast<ssize_t>(sizeof line - 1));
        term_guard_install_signals(-1);
        sigset_t all, old;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &old);
        pid_t main_thread = gettid();
        std::thread helper([main_thread, ready] {
            wait_blocked_in_write(main_thread);
            kill(getpid(), SIGTERM);
            usleep(100 * 1000);
            char b = 1;
            if (write(ready, &b, 1) != 1)
                std::_Exit(9);
        });
        helper.detach();
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        term_guard_finish();
        std::_Exit(0);
    }
    int master = -1;
    int tty = -1;
    termios before{};
};

using GuardDeathTest = Guard;

TEST_F(GuardDeathTest, EveryTerminatingSignalRestoresAndEndsByItself)
{
    const int signals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1, SIGUSR2,
                           SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU};
    for (int sig : signals) {
        SCOPED_TRACE(strsignal(sig));
        EXPECT_EXIT(
            {
                take_terminal();
                term_guard_install_signals(-1);
                raise(sig);
                std::_Exit(0);
            },
            testing::KilledBySignal(sig), "");
        expect_modes_restored();
    }
}

// A file grown past the size limit fails the write; the run goes on to
// report it.
TEST_F(GuardDeathTest, TheFileSizeSignalIsIgnored)
{
    EXPECT_EXIT(
        {
            take_terminal();
            term_guard_install_signals(-1);
            raise(SIGXFSZ);
            std::_Exit(7);
        },
        testing::ExitedWithCode(7), "");
}

// Library code that crashes when its allocations fail: under a crash line the
// crash gives the terminal back, drops what standard error got meanwhile, and
// ends with the status and the line alone; with the line taken back, a crash
// is a crash again.
TEST_F(GuardDeathTest, ACrashUnderACrashLineEndsWithItsStatusAndLine)
{
    for (int sig : {SIGSEGV, SIGBUS, SIGABRT}) {
        SCOPED_TRACE(strsignal(sig));
        EXPECT_EXIT(
            {
                take_terminal(true);
                term_guard_install_signals(-1);
                std::fputs("the library's own words\n", stderr);
                term_guard_crash_exit("braxol: out of memory while setting up the terminal\n", 2);
                raise(sig);
                std::_Exit(0);
            },
            testing::ExitedWithCode(2), "^braxol: out of memory while setting up the terminal\n$");
        expect_modes_restored();
    }
    EXPECT_EXIT(
        {
            take_terminal();
            term_guard_install_signals(-1);
            term_guard_crash_exit("braxol: never shown\n", 2);
            term_guard_crash_exit(nullptr, 0);
            raise(SIGSEGV);
            std::_Exit(0);
        },
        // Killed by the signal, or a sanitizer's report of it: never the line's status.
        [](int status) { return !WIFEXITED(status) || WEXITSTATUS(status) != 2; }, "");
    expect_modes_restored();
}

TEST_F(GuardDeathTest, ASignalTheProcessWasToldToIgnoreStaysIgnored)
{
    // As under nohup: a hangup does not end the program.
    EXPECT_EXIT(
        {
            signal(SIGHUP, SIG_IGN);
            take_terminal();
            term_guard_install_signals(-1);
            raise(SIGHUP);
            term_guard_finish();
            std::_Exit(signal(SIGHUP, SIG_DFL) == SIG_IGN ? 7 : 8);
        },
        testing::ExitedWithCode(7), "");
}

TEST_F(GuardDeathTest, CtrlZIgnoredByTheParentDoesNotSuspend)
{
    // A parent without job control could never continue a stopped program.
    EXPECT_EXIT(
        {
            signal(SIGTSTP, SIG_IGN);
            take_terminal();
            term_guard_install_signals(-1);
            raise(SIGTSTP);
            int events = term_guard_take_events();
            term_guard_finish();
            std::_Exit(events == 0 && signal(SIGTSTP, SIG_DFL) == SIG_IGN ? 7 : 8);
        },
        testing::ExitedWithCode(7), "");
}

TEST_F(GuardDeathTest, ASecondSignalWaitsUntilTheFirstHasRestored)
{
    if (!syscalls_visible())
        GTEST_SKIP() << NO_SYSCALLS;
    EXPECT_EXIT(interrupt_the_restore(), testing::KilledBySignal(SIGINT), "");
    expect_modes_restored();
}

TEST_F(GuardDeathTest, ASignalWhileGivingBackWaitsForTheHeldOutput)
{
    if (!syscalls_visible())
        GTEST_SKIP() << NO_SYSCALLS;
    int out[2], ready[2];
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(pipe(ready), 0);
    std::string got;
    // Reads only once the child is blocked writing and signalled, until the
    // held line has come. The deadlines are only for a child that never gets
    // there: a loaded machine may take its time.
    std::thread reader([&] {
        pollfd r = {ready[0], POLLIN, 0};
        poll(&r, 1, 60000);
        char block[4096];
        pollfd p = {out[0], POLLIN, 0};
        while (got.find("held line") == std::string::npos && poll(&p, 1, 30000) > 0) {
            ssize_t n = read(out[0], block, sizeof block);
            if (n <= 0)
                break;
            got.append(block, static_cast<std::size_t>(n));
        }
    });
    EXPECT_EXIT(interrupt_the_release(out[1], ready[1]), testing::KilledBySignal(SIGTERM), "");
    reader.join();
    for (int fd : {out[0], out[1], ready[0], ready[1]})
        close(fd);
    EXPECT_NE(got.find("held line"), std::string::npos);
}

TEST_F(GuardDeathTest, ASignalHeldOffDuringOutputKeepsTheBufferedText)
{
    FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    int out = fileno(file);
    EXPECT_EXIT(
        {
            dup2(out, 1);
            std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
            take_terminal(true);
            term_guard_install_signals(-1);
            std::printf("buffered line");
            term_guard_output_begin();
            raise(SIGINT);
            term_guard_output_end();
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGINT), "");
    char got[64] = {};
    ASSERT_GE(pread(out, got, sizeof got - 1, 0), 0);
    std::fclose(file);
    EXPECT_STREQ(got, "buffered line");
    expect_modes_restored();
}

}  // namespace
