// A batch run of braxol --unix: the same makefile a screen run answered with
// Enter writes, the record's answers kept, no key read and nothing drawn,
// every message one line on standard error, and on standard output the
// files decided without the record and the name written.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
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
        gen_run(&gen_unix_format, from_defaults, &gen_batch_interaction);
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

    auto [out, err] = batch();
    EXPECT_EQ(out, "new new.c: program\ngone notes.c\nMakefile\n");
    EXPECT_EQ(err, "The MAKE rules in Makefile have been updated; the old ones are in Makefile.old.\n");
    EXPECT_EQ(file_bytes("Makefile.old"), first);
    const std::string record = unix_record(file_bytes("Makefile"));
    EXPECT_NE(record.find("# file library \"main.c\"\n# file program \"new.c\"\n# file program \"util.c\"\n"),
              std::string::npos)
        << record;

    // With --defaults every file is decided on its guess again.
    auto [fresh, fresh_err] = batch(true);
    EXPECT_EQ(fresh, "new main.c: program\nnew new.c: program\nnew util.c: library\nMakefile\n");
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
        gen_run(&gen_unix_format, false, &gen_batch_interaction);
        std::_Exit(0);
    }
    int raw = 0;
    waitpid(pid, &raw, 0);
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), EXIT_NO_SOURCES);
    EXPECT_EQ(file_bytes("stderr.txt"), "No C files were found\n");
}

}  // namespace
