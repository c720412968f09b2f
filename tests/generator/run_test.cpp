// Whole runs of gen_run in scratch directories: the phases end to end, the
// output name, and every exit status with its message.
#include "generator/run.h"

#include <string>

#include "gen_fixture.h"

namespace {

using ::testing::ExitedWithCode;

using GenRun = GenDir;
using GenRunDeathTest = GenDir;

TEST_F(GenRun, HeaderOnlyDirectoryIsNoErrorAndEveryUnincludedHeaderIsAsked)
{
    put_file("a.h", "");
    put_file("b.h", "#include \"a.h\"\n");
    put_file("c.h", "");
    gen_run();
    EXPECT_EQ(g_asked, (std::vector<std::string>{"B.H", "C.H"}));
    EXPECT_TRUE(exists("TMP1.$$$"));
    EXPECT_EQ(run_state.scan_buffer, nullptr);
    EXPECT_EQ(run_state.output_file, -1);
}

TEST_F(GenRun, WhenEveryFileIsIncludedNothingIsAsked)
{
    put_file("a.h", "#include \"a.h\"\n#include \"b.h\"\n");
    put_file("b.h", "");
    gen_run();
    EXPECT_TRUE(g_asked.empty());
    EXPECT_EQ(file_bytes("TMP1.$$$"), std::string(MAKEFILE_HEADER) +
                                          "# NUMBER OF EXE FILES:      0\r\n"
                                          "# NUMBER OF OBJ FILES:      0\r\n\r\n\r\n" +
                                          MAKEFILE_TRAILER);
}

TEST_F(GenRun, OutputTakesTheFirstFreeNameAndNeverWritesThroughALink)
{
    put_file("a.c", "");
    put_file("TMP1.$$$", "one");
    put_file("TMP2.$$$", "two");
    ASSERT_EQ(symlink("target", "TMP3.$$$"), 0);
    gen_run();
    EXPECT_STREQ(run_state.output_name, "TMP4.$$$");
    EXPECT_EQ(file_bytes("TMP1.$$$"), "one");
    EXPECT_EQ(file_bytes("TMP2.$$$"), "two");
    EXPECT_FALSE(exists("target"));
    EXPECT_EQ(file_bytes("TMP4.$$$").compare(0, 41, "#-------------------> make file by BRAXOL"), 0);
    EXPECT_TRUE(said("The MAKE rules have been placed in file TMP4.$$$."));
}

TEST_F(GenRun, StandInsAnswerByContentsWithoutAHook)
{
    standin_answer = nullptr;
    put_file("prog.c", "#include \"lib.h\"\nint main(int argc, char **argv)\n{\n    return 0;\n}\n");
    put_file("decl.c", "int main(void);\nint helper(void) { return main(); }\n");
    put_file("lib.h", "");
    put_file("other.h", "");
    gen_run();
    std::string text = file_bytes("TMP1.$$$");
    EXPECT_NE(text.find("# NUMBER OF EXE FILES:      1\r\n# NUMBER OF OBJ FILES:      1\r\n"), std::string::npos);
    EXPECT_NE(text.find("PROG.EXE:  PROG.OBJ $(PROJECT_LIBRARY) \r\n"), std::string::npos);
    EXPECT_NE(text.find("-+ DECL ,,;\r\n"), std::string::npos);
    EXPECT_EQ(text.find("OTHER"), std::string::npos);
}

TEST_F(GenRun, ViewShowsTheFileAndAsksAgain)
{
    put_file("a.c", "x\r\ny\x1az");
    static int calls;
    calls = 0;
    standin_answer = [](const char *) -> std::int16_t { return ++calls == 1 ? View : ExeProgram; };
    gen_run();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(said("x\ny"));
}

TEST_F(GenRunDeathTest, NoSourcesEndWithStatus94)
{
    put_file("readme.txt", "");
    standin_say = text_to_stderr;
    EXPECT_EXIT(gen_run(), ExitedWithCode(EXIT_NO_SOURCES), "^No C files were found\n$");
    EXPECT_FALSE(exists("TMP1.$$$"));
}

TEST_F(GenRunDeathTest, UnopenableSourceEndsWithStatus96AndLeavesTheHeader)
{
    put_file("a.c", "");
    ASSERT_EQ(mkdir("x.c", 0755), 0);
    standin_say = text_to_stderr;
    EXPECT_EXIT(gen_run(), ExitedWithCode(EXIT_SOURCE_OPEN), "Scanning X.C\nOPEN ERROR on X.C\r\n\n$");
    EXPECT_EQ(file_bytes("TMP1.$$$"), MAKEFILE_HEADER);
}

TEST_F(GenRunDeathTest, OutputThatCannotBeCreatedAborts)
{
    put_file("a.c", "");
    standin_say = text_to_stderr;
    dos_fail_open_nth(1);
    EXPECT_EXIT(gen_run(), ExitedWithCode(EXIT_ABORT), "^OPEN ERROR\n\nAbnormal program termination\r\n$");
}

TEST_F(GenRunDeathTest, WriteAndCloseFailuresEndWithStatus95AndKeepTheFile)
{
    put_file("a.c", "#include \"a.h\"\n");
    g_answers = {{"A.C", ExeProgram}};
    gen_run();
    const long size = static_cast<long>(file_bytes("TMP1.$$$").size());
    ASSERT_GT(size, 500);

    struct Case {
        const char *what;
        void (*arm)(long size);
        long kept;  // bytes left in the file, -1: not checked
    } cases[] = {
        {"first write", [](long) { dos_fail_write_nth(1); }, size - 43},
        {"a write after the scan", [](long) { dos_fail_write_nth(40); }, -1},
        {"disk full before the last byte", [](long s) { dos_disk_full_after(s - 1); }, size - 1},
        {"disk full at once", [](long) { dos_disk_full_after(0); }, 0},
        {"close", [](long) { dos_fail_close_nth(2); }, size},  // the scan closes a.c first
    };
    standin_say = text_to_stderr;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(std::remove("TMP1.$$$"), 0);
        c.arm(size);
        EXPECT_EXIT(gen_run(), ExitedWithCode(EXIT_WRITE_ERROR), "\nWRITE ERROR on TMP1\\.\\$\\$\\$\r\n\n$");
        dos_fail_off();
        ASSERT_TRUE(exists("TMP1.$$$"));
        if (c.kept >= 0) {
            EXPECT_EQ(static_cast<long>(file_bytes("TMP1.$$$").size()), c.kept);
        }
    }
}

TEST_F(GenRunDeathTest, OutOfMemoryExits)
{
    put_file("a.c", "#include \"b.h\"\n");
    // Allocations of a good run up to the end of the inventory: the scan
    // buffer first, the search's own, then the record, its name and its
    // spelling on disk; the include record and its name follow in the scan.
    long before = mem_alloc_count();
    run_state.inventory = gen_build_inventory();
    const long inventory = mem_alloc_count() - before;
    gen_reset_state();
    ASSERT_GE(inventory, 4);

    struct Case {
        const char *what;
        long nth;
        int status;
        const char *stderr_text;
    } cases[] = {
        {"scan buffer", 1, EXIT_ABORT, "^MALLOC ERROR\n\nAbnormal program termination\r\n$"},
        {"directory search", 2, EXIT_NODE_MEMORY, "^MALLOC ERROR\n\n$"},
        {"inventory record", inventory - 2, EXIT_NODE_MEMORY, "^MALLOC ERROR\n\n$"},
        {"inventory name", inventory - 1, EXIT_NAME_MEMORY, "^MALLOC ERROR\n\n$"},
        {"spelling on disk", inventory, EXIT_NAME_MEMORY, "^MALLOC ERROR\n\n$"},
        {"include record", inventory + 1, EXIT_NODE_MEMORY, "Scanning A.C\nMALLOC ERROR\n\n$"},
        {"include name", inventory + 2, EXIT_NAME_MEMORY, "Scanning A.C\nMALLOC ERROR\n\n$"},
    };
    standin_say = text_to_stderr;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        mem_fail_nth(c.nth);
        EXPECT_EXIT(gen_run(), ExitedWithCode(c.status), c.stderr_text);
        mem_fail_off();
    }
}

}  // namespace
