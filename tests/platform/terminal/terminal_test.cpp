// Whether the front end can start: standard input and output must be a
// terminal that terminfo describes well enough for a full screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "platform/terminal/terminal.h"
#include "testlib/pty.h"

namespace {

// A pseudo-terminal pair and a pipe, the kinds of file standard streams can be.
class Usable : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty_open(&master, &tty));
        ASSERT_EQ(pipe(pipe_fds), 0);
    }
    void TearDown() override
    {
        close(tty);
        close(master);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
    }
    std::string reason(int in, int out, const char *term)
    {
        char buf[256];
        const char *r = term_unusable_reason(in, out, term, buf, sizeof buf);
        return r != nullptr ? r : "";
    }
    int master = -1;
    int tty = -1;
    int pipe_fds[2] = {-1, -1};
};

TEST_F(Usable, Reasons)
{
    const struct {
        int in, out;  // 0: the terminal, 1: a pipe
        const char *term;
        const char *expected;  // empty: usable
    } cases[] = {
        {1, 0, "xterm", "standard input is not a terminal"},
        {0, 1, "xterm", "standard output is not a terminal"},
        {1, 1, nullptr, "standard input is not a terminal"},
        {0, 0, nullptr, "TERM is not set"},
        {0, 0, "", "TERM is not set"},
        {0, 0, "dumb", "TERM is \"dumb\", a terminal that cannot show a full screen"},
        {0, 0, "no-such-terminal-h4", "TERM \"no-such-terminal-h4\" is not a terminal type this system knows"},
        {0, 0, "xterm", ""},
        {0, 0, "xterm-256color", ""},
        {0, 0, "screen", ""},
        {0, 0, "linux", ""},
    };
    for (const auto &c : cases) {
        int in = c.in == 0 ? tty : pipe_fds[0];
        int out = c.out == 0 ? tty : pipe_fds[1];
        EXPECT_EQ(reason(in, out, c.term), c.expected) << (c.term ? c.term : "(unset)");
    }
}

TEST(Require, WithoutATerminalOneLineAndStatus2)
{
    EXPECT_EXIT(
        {
            int null = open("/dev/null", O_RDONLY);
            dup2(null, 0);
            term_require_terminal();
            std::exit(0);
        },
        testing::ExitedWithCode(TERM_EXIT_NO_TERMINAL),
        "^braxol: standard input is not a terminal; BRAXOL needs an interactive terminal\n$");
}

}  // namespace
