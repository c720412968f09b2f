// Whole runs with one allocation failing, once for every allocation a run
// makes: each ends with the makefile the user chose, or with a documented
// status and its line on standard error; never a hang, never a menu that
// lacks an item. Names too long for a screen are shown cut.
#include <csignal>
#include <cstdlib>
#include <string>
#include <tuple>

#include <unistd.h>

#include "dialog/no_memory.h"
#include "gen_fixture.h"

namespace {

using GenMemory = GenDir;

struct Outcome {
    int status;  // the exit status, or 128 + the signal
    std::string stderr_text;
    std::string makefile;  // empty when there is none
};

// gen_run in a child with the nth allocation of the run failing (0: none).
Outcome run_failing(long nth, const Keys &script)
{
    std::remove("TMP1.$$$");
    Outcome o;
    std::tie(o.status, o.stderr_text) = run_in_child_failing(&gen_dos_format, nth, script);
    o.makefile = exists("TMP1.$$$") ? file_bytes("TMP1.$$$") : "";
    return o;
}

TEST_F(GenMemory, EveryFailedAllocationOfARunEndsWell)
{
    put_file("main.c", "#include \"util.h\"\r\nint main(void) { return 0; }\r\n");
    put_file("util.c", "#include \"util.h\"\r\nint util(void) { return 1; }\r\n");
    put_file("util.h", "int util(void);\r\n");
    const Keys script = ACCEPT_PANEL + AS_PROGRAM + AS_LIBRARY + FINISH;

    // Twice without failures: the second run finds the screens' lasting
    // buffers (the viewer's window) made, as every child does.
    keys(script);
    gen_run(format);
    std::remove("TMP1.$$$");
    keys(script);
    long before = mem_alloc_count();
    gen_run(format);
    long total = mem_alloc_count() - before;
    ASSERT_GT(total, 20);
    Outcome clean = run_failing(0, script);
    ASSERT_EQ(clean.status, 0) << clean.stderr_text;
    ASSERT_FALSE(clean.makefile.empty());

    const std::string abort_tail = "\nAbnormal program termination\n";
    int complete = 0;
    int screens = 0;
    for (long n = 1; n <= total; ++n) {
        SCOPED_TRACE(testing::Message() << "allocation " << n << " of " << total);
        Outcome o = run_failing(n, script);
        switch (o.status) {
        case 0:
            EXPECT_EQ(o.makefile, clean.makefile);
            EXPECT_EQ(o.stderr_text, "");
            ++complete;
            break;
        case EXIT_ABORT:
            if (o.stderr_text == GEN_NO_MEMORY_LINE + abort_tail)
                ++screens;
            else
                EXPECT_EQ(o.stderr_text, "MALLOC ERROR" + abort_tail);
            break;
        case EXIT_NAME_MEMORY:
        case EXIT_NODE_MEMORY: EXPECT_EQ(o.stderr_text, "MALLOC ERROR\n"); break;
        default: ADD_FAILURE() << "status " << o.status << ", stderr: " << o.stderr_text;
        }
    }
    EXPECT_GT(complete, 0);
    EXPECT_GT(screens, 5);
}

// A failure box that cannot be built leaves its line and its own status, not
// the no-memory exit of the screens.
TEST_F(GenMemory, AFailureBoxWithoutMemoryStillEndsWithItsStatus)
{
    EXPECT_EXIT(
        {
            dlg_set_no_memory_proc(gen_no_memory);
            mem_fail_after(0);
            gen_fail("MALLOC ERROR\n", EXIT_NODE_MEMORY);
        },
        testing::ExitedWithCode(EXIT_NODE_MEMORY), "^MALLOC ERROR\n$");
}

TEST(GenShownName, LongNamesAreCutKeepingTheirEnd)
{
    char shown[GEN_SHOWN_NAME_SIZE];
    const std::string whole(GEN_SHOWN_NAME_MAX, 'A');
    std::string long_name = std::string(240, 'B') + "TAIL.C";
    EXPECT_EQ(gen_shown_name(whole.c_str(), shown), whole);
    std::string cut = gen_shown_name(long_name.c_str(), shown);
    EXPECT_EQ(cut, std::string(32, 'B') + "~BTAIL.C");
    EXPECT_EQ(cut.size(), GEN_SHOWN_NAME_MAX);

    char message[400];
    gen_compose(message, sizeof message, "OPEN ERROR on %s\r\n", long_name.c_str());
    EXPECT_EQ(std::string(message), "OPEN ERROR on " + cut + "\r\n");
}

}  // namespace
