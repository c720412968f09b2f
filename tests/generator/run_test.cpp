// Whole runs of gen_run from key scripts in scratch directories: the phases
// end to end, the output name, the scan's pop-ups, the final message and the
// makefile in the viewer, the cleared screen, and every exit with its message.
#include "generator/run.h"

#include <cstdlib>
#include <string>

#include "gen_fixture.h"
#include "generator/dir_search.h"
#include "generator/dos/include_scan.h"
#include "testlib/capture.h"
#include "testlib/screen_picture.h"

namespace {

using ::testing::ExitedWithCode;

using GenRun = GenDir;
using GenRunDeathTest = GenDir;

// At exit, after the message line: the box of the last key read and what the
// screen shows once the box is gone.
void print_boxes_at_exit()
{
    // The lambda captures nothing because atexit takes a plain function pointer. It runs in the
    // death test's child when the program calls exit, and its output joins the standard error that
    // the test's pattern is matched against. Handlers run in reverse order of registration, so one
    // registered earlier prints after this one.
    std::atexit([] {
        print_last_box();
        std::fprintf(stderr, "[screen: %s]", popup_text(take_shot(), GEN_MESSAGE_ATTR).c_str());
    });
}

// b.h includes a.h, which takes A.H out of the inventory before the questions; B.H and C.H are
// left and use up the two Ignore answers.
TEST_F(GenRun, HeaderOnlyDirectoryIsNoErrorAndEveryUnincludedHeaderIsAsked)
{
    put_file("a.h", "");
    put_file("b.h", "#include \"a.h\"\n");
    put_file("c.h", "");
    run_answering({Ignore, Ignore});
    EXPECT_EQ(questions_asked(), (std::vector<std::string>{"B.H", "C.H"}));
    EXPECT_TRUE(exists("TMP1.$$$"));
    EXPECT_EQ(run_state.scan_buffer, nullptr);
    EXPECT_EQ(run_state.output.file, -1);
    EXPECT_EQ(headless_keys_left(), 0);
}

// a.h names itself as well as b.h, so both records leave and the empty script is enough. The
// makefile is still written, with both counts at 0 and no rules before the trailer.
TEST_F(GenRun, WhenEveryFileIsIncludedNothingIsAsked)
{
    put_file("a.h", "#include \"a.h\"\n#include \"b.h\"\n");
    put_file("b.h", "");
    run_answering({});
    EXPECT_TRUE(questions_asked().empty());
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
    // The link's target does not exist, so a test that follows links would take TMP3.$$$ for a
    // free name, and creating it would make "target". The link itself must count as taken, which
    // gives TMP4.$$$.
    ASSERT_EQ(symlink("target", "TMP3.$$$"), 0);
    run_answering({Ignore});
    EXPECT_STREQ(run_state.output.name, "TMP4.$$$");
    EXPECT_EQ(file_bytes("TMP1.$$$"), "one");
    EXPECT_EQ(file_bytes("TMP2.$$$"), "two");
    EXPECT_FALSE(exists("target"));
    EXPECT_EQ(file_bytes("TMP4.$$$").compare(0, 41, "#-------------------> make file by BRAXOL"), 0);
    EXPECT_EQ(messages_shown(), std::vector<std::string>{"The MAKE rules have been placed in file TMP4.$$$."});
}

// The index of the first screen write holding text, or -1.
long first_write(const std::string &text)
{
    // Each write is searched by itself, so text split over two writes is not found. A smaller
    // index means an earlier write, which lets callers compare two results for order.
    for (std::size_t i = 0; i < tap.written.size(); ++i)
        if (tap.written[i].find(text) != std::string::npos)
            return static_cast<long>(i);
    return -1;
}

// b.c is created before a.c so that the order of creation cannot pass for name order.
TEST_F(GenRun, EachFileIsScannedUnderAStatusPopUpInNameOrder)
{
    put_file("b.c", "");
    put_file("a.c", "#include \"x.h\"\n");
    put_file("x.h", "");
    run_answering({Ignore, Ignore});
    // This must stop the test when it fails: with -1 for A.C, a first write for B.C at any index
    // would satisfy the comparison below.
    ASSERT_GE(first_write("Scanning A.C"), 0);
    EXPECT_GT(first_write("Scanning B.C"), first_write("Scanning A.C"));
    EXPECT_EQ(first_write("Scanning X.H"), -1) << "A.C's scan took X.H out before its turn";
    EXPECT_EQ(saved_depth, 0);
}

TEST_F(GenRun, FinalMessageThenTheMakefileInTheViewerThenAClearedScreen)
{
    put_file("a.c", "int main(void) { return 0; }\n");
    // The attribute under the cursor at start decides the last clear, blink bit dropped.
    Cell start = cell_make('x', 0x9E);
    // The cursor and the written cell share one position, which makes the cell's attribute the one
    // at start. 0x9E without its top bit 0x80 is 0x1E, the attribute expected in all 25 rows at
    // the end.
    drv_set_cursor(3, 7);
    drv_write_cells(3, 7, &start, 1);
    run_answering({ExeProgram});

    // The last shot is the viewer and the one before it the message. size() is unsigned, so with
    // fewer than two shots size() - 2 would wrap to a huge index.
    ASSERT_GE(tap.shots.size(), 2u);
    const Shot &message = tap.shots[tap.shots.size() - 2];
    EXPECT_EQ(popup_text(message, GEN_MESSAGE_ATTR), "The MAKE rules have been placed in file TMP1.$$$. Press ESC");

    // The viewer over the backdrop: the file's lines without carriage returns.
    EXPECT_SCREEN_OF(tap.shots.back().rows, "                         BRAXOL:  MAKE FILE GENERATOR",
                     "░░░┌────────────────────────────────────────────────────────────────────────╖░░░",
                     "░░░│TMP1.$$$                                                                ║░░░",
                     "░░░├────────────────────────────────────────────────────────────────────────╢░░░",
                     "░░░│ │#-------------------> make file by BRAXOL                             ║░░░",
                     "░░░│ │#-------------------> Tue Mar 01 10:04:05 1988                        ║░░░",
                     "░░░│ │                                                                      ║░░░",
                     "░░░│ │COMPILER         = TCC                                                ║░░░",
                     "░░░│ │LIBRARIAN_NAME   = LIB                                                ║░░░",
                     "░░░│ │PROJECT_LIBRARY  = PROJLIB.LIB                                        ║░░░",
                     "░░░│ │EXE_OPTIONS      = -ml -f -N -G -w                                    ║░░░",
                     "░░░│ │OBJ_OPTIONS      = -c -ml  -f -N -G -w                                ║░░░",
                     "░░░│ │LIBRARIAN_SUFFIX = ,,;                                                ║░░░",
                     "░░░│ │LIBRARIAN_PREFIX = $(LIBRARIAN_NAME)  $(PROJECT_LIBRARY) -+           ║░░░",
                     "░░░│ │LINK_PREFIX      = LINK /NOI /B /I D:C0L.OBJ                          ║░░░",
                     "░░░│ │LINK_SUFFIX      = D:SCRN D:EMU D:MATHL D:CL                          ║░░░",
                     "░░░│ │                                                                      ║░░░",
                     "░░░│ │                                                                      ║░░░",
                     "░░░│ │# NUMBER OF EXE FILES:      1                                         ║░░░",
                     "░░░│ │# NUMBER OF OBJ FILES:      0                                         ║░░░",
                     "░░░│ │                                                                      ║░░░",
                     "░░░│ │                                                                      ║░░░",
                     "░░░│▼│A.EXE:  A.OBJ                                                         ║░░░",
                     "░░░╘════════════════════════════════════════════════════════════════════════╝░░░",
                     "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░");

    for (int r = 0; r < 25; ++r) {
        EXPECT_EQ(headless_row(r), std::string(80, ' ')) << r;
        EXPECT_EQ(headless_attrs(r), std::string(80, '\x1E')) << r;
    }
    int row = -1;
    int col = -1;
    headless_cursor(&row, &col);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(saved_depth, 0);
}

TEST_F(GenRun, ACompletedRunWritesNothingToStandardError)
{
    put_file("a.c", "");
    StderrCapture err;
    run_answering({ProjectLibrary});
    EXPECT_EQ(err.take(), "");
}

// readme.txt makes the directory non-empty, yet it is no C file. The comma expression is evaluated
// in the child, so the exit handler is not registered in the test's own process. Both share the
// directory, so the test can look afterwards for files the child made.
TEST_F(GenRunDeathTest, NoSourcesEndWithStatus94)
{
    put_file("readme.txt", "");
    keys(ACCEPT_PANEL + Keys{KEY_ENTER, KEY_ESC});
    EXPECT_EXIT((print_boxes_at_exit(), gen_run(format)), ExitedWithCode(EXIT_NO_SOURCES),
                "^No C files were found\n\\[box: No C files were found Press ESC\\]\\[screen: \\]$");
    EXPECT_FALSE(exists("TMP1.$$$"));
}

// A search that fails ends the run before anything is created, whether it
// is the first (*.H) or the second (*.C), so that no makefile ever lacks the
// files of a search that failed.
TEST_F(GenRunDeathTest, DirectoryThatCannotBeReadEndsTheRun)
{
    // With a source and a header present, an empty directory cannot be the cause. The status is
    // EXIT_NO_SOURCES in both situations, so the message has to tell them apart.
    put_file("a.c", "");
    put_file("b.h", "");
    struct Case {
        const char *what;
        DosCall call;
        long nth;  // the call that fails
    };
    const Case cases[] = {
        {"opendir for *.H", DosCall::OPENDIR, 1},
        {"readdir for *.H", DosCall::READDIR, 1},
        {"opendir for *.C, after *.H was read", DosCall::OPENDIR, 2},
    };
    // Static, because the exit handler below can capture nothing.
    static DosCall failing;
    for (const Case &c : cases) {
        failing = c.call;
        keys(ACCEPT_PANEL + Keys{KEY_ENTER, KEY_ESC});
        // The handler with the count is registered first and so prints last, as the pattern has
        // it. A count of 1 shows that the armed call was really reached and failed. Arming inside
        // the statement keeps the fault out of the test's own process.
        EXPECT_EXIT(
            {
                std::atexit([] { std::fprintf(stderr, "[failed: %ld]", dos_faults_fired(failing)); });
                print_boxes_at_exit();
                dos_fail_nth(c.call, c.nth);
                gen_run(format);
            },
            ExitedWithCode(EXIT_NO_SOURCES),
            "^The directory cannot be read\n\\[box: The directory cannot be read Press ESC\\]\\[screen: \\]"
            "\\[failed: 1\\]$")
            << c.what;
    }
    EXPECT_FALSE(exists("TMP1.$$$"));
}

TEST_F(GenRunDeathTest, UnopenableSourceEndsWithStatus96AndLeavesTheHeader)
{
    put_file("a.c", "");
    // A directory passes the search for *.C but cannot be read as a source. X.C sorts after A.C,
    // so the failure comes in the middle of the scan, with the "Scanning X.C" pop-up still behind
    // the error box.
    ASSERT_EQ(mkdir("x.c", 0755), 0);
    keys(ACCEPT_PANEL + Keys{KEY_ESC});
    EXPECT_EXIT((print_boxes_at_exit(), gen_run(format)), ExitedWithCode(EXIT_SOURCE_OPEN),
                "^OPEN ERROR on X.C\n\\[box: OPEN ERROR on X.C Press ESC\\]\\[screen: Scanning X.C\\]$");
    EXPECT_EQ(file_bytes("TMP1.$$$"), MAKEFILE_HEADER);
}

TEST_F(GenRunDeathTest, SourceThatOpensButCannotBeReadEndsWithStatus96)
{
    put_file("a.c", "");
    put_file("b.c", "");
    keys(ACCEPT_PANEL + Keys{KEY_ESC});
    // The empty a.c takes one read, so the second is b.c's. Its open has succeeded by then, yet
    // the message and status are those of a failed open.
    dos_fail_read_nth(2);  // a.c is read first
    EXPECT_EXIT((print_boxes_at_exit(), gen_run(format)), ExitedWithCode(EXIT_SOURCE_OPEN),
                "^OPEN ERROR on B.C\n\\[box: OPEN ERROR on B.C Press ESC\\]\\[screen: Scanning B.C\\]$");
    EXPECT_EQ(file_bytes("TMP1.$$$"), MAKEFILE_HEADER);
}

TEST_F(GenRunDeathTest, OutputThatCannotBeCreatedAborts)
{
    put_file("a.c", "");
    keys(ACCEPT_PANEL + Keys{KEY_ESC});
    // The first open of the run is the output's, ahead of any source. The pattern has no closing
    // "$", so the screen printed after the box is not compared.
    dos_fail_open_nth(1);
    EXPECT_EXIT((print_boxes_at_exit(), gen_run(format)), ExitedWithCode(EXIT_ABORT),
                "^OPEN ERROR\nAbnormal program termination\n\\[box: OPEN ERROR Press ESC\\]");
}

TEST_F(GenRunDeathTest, WriteAndCloseFailuresEndWithStatus95AndKeepTheFile)
{
    put_file("a.c", "#include \"a.h\"\n");
    run_answering({ExeProgram});
    const long size = static_cast<long>(file_bytes("TMP1.$$$").size());
    ASSERT_GT(size, 500);

    struct Case {
        const char *what;
        void (*arm)(long size);
        // Measured against the size of a good run. A failed first write costs 43 bytes, the
        // header's first line of 41 characters with CR LF, and the later writes still reach the
        // file. A disk one byte short keeps size - 1, a full one keeps 0, and a failed close loses
        // nothing.
        long kept;  // bytes left in the file, -1: not checked
    } cases[] = {
        {"first write", [](long) { dos_fail_write_nth(1); }, size - 43},
        {"a write after the scan", [](long) { dos_fail_write_nth(40); }, -1},
        {"disk full before the last byte", [](long s) { dos_disk_full_after(s - 1); }, size - 1},
        {"disk full at once", [](long) { dos_disk_full_after(0); }, 0},
        {"close", [](long) { dos_fail_close_nth(2); }, size},  // the scan closes a.c first
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each run leaves its file behind, the good one above too. If it stayed, the next run
        // would take TMP2.$$$ and the name in the pattern would not match.
        ASSERT_EQ(std::remove("TMP1.$$$"), 0);
        keys(ACCEPT_PANEL + AS_PROGRAM + Keys{KEY_ESC});
        c.arm(size);
        EXPECT_EXIT((print_boxes_at_exit(), gen_run(format)), ExitedWithCode(EXIT_WRITE_ERROR),
                    "^WRITE ERROR on TMP1\\.\\$\\$\\$\n\\[box: WRITE ERROR on TMP1\\.\\$\\$\\$ Press ESC\\]");
        // The fault fired in the child, so in this process it is still armed.
        dos_fail_off();
        ASSERT_TRUE(exists("TMP1.$$$"));
        if (c.kept >= 0) {
            EXPECT_EQ(static_cast<long>(file_bytes("TMP1.$$$").size()), c.kept);
        }
    }
}

TEST_F(GenRunDeathTest, OutOfMemoryExits)
{
    // Allocations of the inventory phase alone: the scan buffer first, the
    // search's own, then the record, its name and its spelling on disk; the
    // scan's status pop-up comes before the include record and its name.
    put_file("a.c", "#include \"b.h\"\n");
    long inventory = 0;
    long scan = 0;
    // The second pass overwrites the counts of the first, so buffers that are made once and kept
    // do not shift the positions below. The reset leaves an empty inventory for the next pass and
    // for the cases.
    for (int pass = 0; pass < 2; ++pass) {  // the second pass finds the screens' buffers made
        long before = mem_alloc_count();
        run_state.inventory = gen_build_inventory(format);
        inventory = mem_alloc_count() - before;
        before = mem_alloc_count();
        gen_scan_file(run_state.inventory);
        scan = mem_alloc_count() - before;
        gen_reset_state(format);
    }
    ASSERT_GE(inventory, 4);
    ASSERT_GE(scan, 3);
    // Each message box shows its text: a failed allocation can leave errno
    // at ENOMEM, and the box must not take that as its own lack of memory.
    const std::string box = "\\[box: MALLOC ERROR Press ESC\\]$";
    struct Case {
        const char *what;
        // Positions near the end of a phase are counted back from its last allocation. If the
        // inventory took 5 and the scan 3, the record, its name and its spelling would be 3, 4 and
        // 5, and the include record and its name 7 and 8.
        long nth;  // counted from the start of the inventory phase
        int status;
        std::string stderr_text;
    } cases[] = {
        {"scan buffer", 1, EXIT_ABORT, "^MALLOC ERROR\nAbnormal program termination\n" + box},
        {"directory search", 2, EXIT_NODE_MEMORY, "^MALLOC ERROR\n" + box},
        {"inventory record", inventory - 2, EXIT_NODE_MEMORY, "^MALLOC ERROR\n" + box},
        {"inventory name", inventory - 1, EXIT_NAME_MEMORY, "^MALLOC ERROR\n" + box},
        {"spelling on disk", inventory, EXIT_NAME_MEMORY, "^MALLOC ERROR\n" + box},
        {"include record", inventory + scan - 1, EXIT_NODE_MEMORY, "^MALLOC ERROR\n" + box},
        {"include name", inventory + scan, EXIT_NAME_MEMORY, "^MALLOC ERROR\n" + box},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        keys({KEY_ESC});
        // The phases are called directly, so nothing that gen_run does before the inventory can
        // shift the count. The fault is armed right before the first phase because nth is counted
        // from there.
        EXPECT_EXIT(
            {
                std::atexit(print_last_box);
                mem_fail_nth(c.nth);
                run_state.inventory = gen_build_inventory(format);
                gen_scan_file(run_state.inventory);
            },
            ExitedWithCode(c.status), c.stderr_text);
        mem_fail_off();
    }
}

}  // namespace
