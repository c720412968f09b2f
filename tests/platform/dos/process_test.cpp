// Exit and abort end the process through exit, so atexit handlers run.
#include "platform/dos/process.h"

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// Registered with atexit inside the death test's child process, so its line on stderr proves that
// the handlers ran.
void say_restored() { std::fputs("terminal restored\n", stderr); }

TEST(DosProcessDeathTest, AbortWritesItsLineAndEndsWithStatus3)
{
    // Anchored at both ends, so the child may write nothing else to stderr.
    EXPECT_EXIT(dos_abort(), ::testing::ExitedWithCode(EXIT_ABORT), "^Abnormal program termination\n$");
}

TEST(DosProcessDeathTest, ExitAndAbortRunTheAtexitHandlers)
{
    EXPECT_EXIT(
        {
            std::atexit(say_restored);
            dos_exit(42);
        },
        ::testing::ExitedWithCode(42), "terminal restored");
    // The pattern also fixes the order: the abort line comes before the handler's output.
    EXPECT_EXIT(
        {
            std::atexit(say_restored);
            dos_abort();
        },
        ::testing::ExitedWithCode(3), "Abnormal program termination\nterminal restored");
}

}  // namespace
