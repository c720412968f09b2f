// A batch run of braxol --unix: the same makefile a screen run answered with
// Enter writes, the record's answers kept, no key read and nothing drawn,
// every message one line on standard error, and on standard output the
// files decided without the record and the name written.
#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "gen_fixture.h"
#include "generator/interactions.h"
#include "generator/unix/makefile_unix.h"
#include "unix/unix_fixture.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

const std::vector<std::pair<std::string, std::string>> PROJECT = {
    {"main.c", "#include \"util.h\"\nint main(void) { return util(); }\n"},
    {"util.c", "#include \"util.h\"\nint util(void) { return 0; }\n"},
    {"util.h", "int util(void);\n"},
    {"notes.c", "int notes;\n"},
};

class Batch : public GenDir {
protected:
    void SetUp() override
    {
        format = &gen_unix_format;
        GenDir::SetUp();
    }

    // A batch run: what it left on standard output and standard error.
    std::pair<std::string, std::string> batch(bool from_defaults = false)
    {
        tap.shots.clear();
        tap.written.clear();
        CaptureStdout();
        CaptureStderr();
        gen_run(&gen_unix_format, from_defaults, false, &gen_batch_interaction);
        std::string out = GetCapturedStdout();
        std::string err = GetCapturedStderr();
        gen_reset_state(&gen_unix_format);
        return {out, err};
    }

    // A screen run with these keys after the panel's.
    void screen(const Keys &answers)
    {
        keys(ACCEPT_PANEL + answers + FINISH);
        gen_run(&gen_unix_format);
        gen_reset_state(&gen_unix_format);
    }
};

TEST_F(Batch, FirstRunWritesWhatEnterOnEveryQuestionWrites)
{
    lay(PROJECT);
    screen(AS_LIBRARY + AS_LIBRARY + AS_LIBRARY);
    const std::string by_screen = file_bytes("Makefile");
    for (const char *name : {"Makefile", "Makefile.old", "compile_commands.json"})
        unlink(name);

    auto [out, err] = batch();
    EXPECT_EQ(file_bytes("Makefile"), by_screen);
    EXPECT_FALSE(exists("Makefile.old"));
    EXPECT_EQ(out, "new main.c: program\nnew notes.c: library\nnew util.c: library\nMakefile\n");
    EXPECT_EQ(err, "The MAKE rules have been placed in file Makefile.\n");
    EXPECT_TRUE(tap.shots.empty()) << "a key was read";
    EXPECT_TRUE(tap.written.empty()) << tap.written.front();
}

TEST_F(Batch, RerunKeepsTheRecordsAnswersAndNamesOnlyWhatChanged)
{
    lay(PROJECT);
    // main a library, notes ignored, util a program: none of them the guess.
    screen(answer_keys_from_any(ProjectLibrary) + AS_IGNORED + answer_keys_from_any(ExeProgram));
    const std::string first = file_bytes("Makefile");
    unlink("notes.c");
    put_file("new.c", "int main(void) { return 0; }\n");
    put_file("test_new.c", "int main(void) { return 0; }\n");

    auto [out, err] = batch();
    EXPECT_EQ(out, "new new.c: program\ngone notes.c\nnew test_new.c: test\nMakefile\n");
    EXPECT_EQ(err, "The MAKE rules in Makefile have been updated; the old ones are in Makefile.old.\n");
    EXPECT_EQ(file_bytes("Makefile.old"), first);
    const std::string record = unix_record(file_bytes("Makefile"));
    EXPECT_NE(record.find("# file library \"main.c\"\n# file program \"new.c\"\n# file test \"test_new.c\"\n# file "
                          "program \"util.c\"\n"),
              std::string::npos)
        << record;

    // With --defaults every file is decided on its guess again.
    auto [fresh, fresh_err] = batch(true);
    EXPECT_EQ(fresh, "new main.c: program\nnew new.c: program\nnew test_new.c: test\nnew util.c: library\nMakefile\n");
    EXPECT_NE(unix_record(file_bytes("Makefile")).find("# file library \"util.c\"\n"), std::string::npos);
}

TEST_F(Batch, ForeignMakefileIsLeftAloneAndMessagesGoToStandardErrorOneLineEach)
{
    lay(PROJECT);
    put_file("Makefile", "all:\n\techo mine\n");
    put_file("bad name.c", "int x;\n");

    auto [out, err] = batch();
    EXPECT_EQ(file_bytes("Makefile"), "all:\n\techo mine\n");
    EXPECT_TRUE(unix_checksum_holds(file_bytes("Makefile.1")));
    EXPECT_EQ(out.substr(out.rfind('\n', out.size() - 2) + 1), "Makefile.1\n") << out;
    // The skipped file's message, then the final one; none spans two lines.
    std::size_t line_end = err.find('\n');
    ASSERT_NE(line_end, std::string::npos) << err;
    EXPECT_NE(err.substr(0, line_end).find("bad name.c"), std::string::npos) << err;
    EXPECT_EQ(err.substr(line_end + 1).rfind("Makefile is not from braxol --unix and is left alone.", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    EXPECT_TRUE(tap.shots.empty());
}

TEST_F(Batch, AFailureLeavesItsLineOnceAndItsStatus)
{
    put_file("readme.txt", "no sources\n");
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, 2);
        alarm(5);
        gen_run(&gen_unix_format, false, false, &gen_batch_interaction);
        std::_Exit(0);
    }
    int raw = 0;
    waitpid(pid, &raw, 0);
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), EXIT_NO_SOURCES);
    EXPECT_EQ(file_bytes("stderr.txt"), "No C files were found\n");
}

// The names of the temporary files in the directory, one after another.
std::string temp_files()
{
    std::string out;
    DIR *dir = opendir(".");
    while (dirent *e = readdir(dir))
        if (std::strncmp(e->d_name, ".braxol-", 8) == 0 || std::strncmp(e->d_name, "TMP", 3) == 0)
            out += std::string(e->d_name) + " ";
    closedir(dir);
    return out;
}

// A batch rerun in a child with the nth allocation failing (0: none): its
// exit status, standard output and standard error.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};
Outcome batch_in_child(long nth)
{
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        dup2(open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        alarm(5);
        if (nth > 0)
            mem_fail_nth(nth);
        gen_run(&gen_unix_format, false, false, &gen_batch_interaction);
        std::_Exit(0);
    }
    int raw = 0;
    waitpid(pid, &raw, 0);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), file_bytes("stdout.txt"),
            file_bytes("stderr.txt")};
}

TEST_F(Batch, EveryFailedAllocationOfABatchRerunEndsWell)
{
    lay(PROJECT);
    screen(AS_LIBRARY + AS_IGNORED + AS_LIBRARY);
    unlink("notes.c");
    put_file("new.c", "int main(void) { return 0; }\n");
    const std::string first = file_bytes("Makefile");
    const std::string compdb = file_bytes("compile_commands.json");
    auto restore = [&] {
        put_file("Makefile", first);
        put_file("compile_commands.json", compdb);
        unlink("Makefile.old");
    };

    long before = mem_alloc_count();
    batch();
    long total = mem_alloc_count() - before;
    ASSERT_GT(total, 20);
    const std::string rerun = file_bytes("Makefile");
    restore();
    Outcome clean = batch_in_child(0);
    ASSERT_EQ(clean.status, 0) << clean.err;
    ASSERT_EQ(file_bytes("Makefile"), rerun);

    int complete = 0;
    for (long n = 1; n <= total + 1; ++n) {
        SCOPED_TRACE(testing::Message() << "allocation " << n << " of " << total);
        restore();
        Outcome o = batch_in_child(n);
        const std::string now = file_bytes("Makefile");
        switch (o.status) {
        case 0:
            EXPECT_EQ(o.out, clean.out);
            EXPECT_EQ(o.err, clean.err);
            EXPECT_EQ(now, rerun);
            ++complete;
            break;
        case EXIT_ABORT:
            // Before the makefile is placed, or after, in standard output's account.
            if (now == rerun)
                EXPECT_EQ(o.err, clean.err + "MALLOC ERROR\nAbnormal program termination\n");
            else
                EXPECT_EQ(o.err, "MALLOC ERROR\nAbnormal program termination\n");
            break;
        case EXIT_NAME_MEMORY:
        case EXIT_NODE_MEMORY: EXPECT_EQ(o.err, "MALLOC ERROR\n"); break;
        default: ADD_FAILURE() << "status " << o.status << ", stderr: " << o.err;
        }
        // The makefile in place is the old one or the whole new one.
        EXPECT_TRUE(now == first || now == rerun);
        EXPECT_EQ(temp_files(), "");
    }
    EXPECT_GT(complete, 0);
}

}  // namespace
