// Reruns of braxol --unix beside a makefile it may not write over: they start
// from the newest Makefile.n of braxol's that nobody changed (and replace
// it), else from the intact record of the makefile edited by hand, else from
// the built-in settings, and the final message says which. The makefile in
// place is never written over.
#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "../gen_fixture.h"
#include "generator/unix/makefile_unix.h"
#include "generator/unix/unix_rerun.h"
#include "platform/pc/pc.h"
#include "unix_fixture.h"

namespace {

class UnixEditedRerun : public GenDir {
protected:
    void SetUp() override
    {
        format = &gen_unix_format;
        GenDir::SetUp();
    }
};

const std::vector<std::pair<std::string, std::string>> PROJECT = {
    {"main.c", "int main(void) { return 0; }\n"},
    {"util.c", ""},
    {"notes.c", ""},
};

// The first run on PROJECT: OBJ OPTIONS ending in -Iinc, main a program,
// notes ignored, util in the library.
void first_run()
{
    lay(PROJECT);
    keys(Keys{KEY_DOWN, KEY_END, ' ', '-', 'I', 'i', 'n', 'c'} + ACCEPT_PANEL + answer_keys_from_any(ExeProgram) +
         AS_IGNORED + answer_keys_from_any(ProjectLibrary) + FINISH);
    gen_run(&gen_unix_format);
    gen_reset_state(&gen_unix_format);
    tap.shots.clear();
}

// A question gets Enter, so that the script holds whether or not a rerun
// asks about a file.
std::uint16_t read_taking_answers()
{
    if (!question_title(take_shot()).empty())
        pc_push_key(KEY_ENTER);
    return tap_read_key();
}

// A rerun whose questions each keep the answer they start on.
void rerun(bool from_defaults = false)
{
    screen_reset();
    gen_reset_state(&gen_unix_format);
    tap.shots.clear();
    tap.table.drv_read_key = read_taking_answers;
    // One Esc more for the note on compile_commands.json, when it comes.
    keys(ACCEPT_PANEL + FINISH + Keys{KEY_ESC});
    gen_run(&gen_unix_format, from_defaults);
    tap.table.drv_read_key = tap_read_key;
}

// Whether the panel, as the run first showed it, holds text.
bool panel_shows(const std::string &text)
{
    if (tap.shots.empty())
        return false;
    for (const std::string &row : tap.shots.front().rows)
        if (row.find(text) != std::string::npos)
            return true;
    return false;
}

// The makefile with a comment line of the user's after its header.
std::string with_comment(const std::string &bytes)
{
    std::string edited = bytes;
    edited.insert(edited.find("\n\n") + 1, "# built on the CI box too\n");
    return edited;
}

const char LEFT_ALONE[] = "Makefile is edited by hand and is left alone.";

TEST_F(UnixEditedRerun, AnEditedMakefileLendsItsRecordThenMakefile1IsReplaced)
{
    first_run();
    const std::string edited = with_comment(file_bytes("Makefile"));
    put_file("Makefile", edited);

    rerun();
    EXPECT_TRUE(panel_shows("-c -O2 -Wall -Iinc"));
    EXPECT_TRUE(questions_asked().empty());
    EXPECT_EQ(file_bytes("Makefile"), edited);
    std::string one = file_bytes("Makefile.1");
    EXPECT_TRUE(unix_checksum_holds(one));
    EXPECT_NE(one.find("\nOBJ_OPTIONS      = -c -O2 -Wall -Iinc\n"), std::string::npos) << one;
    EXPECT_NE(one.find("\nall: main\n"), std::string::npos) << one;
    EXPECT_NE(one.find("$(PROJECT_LIBRARY): util.o\n"), std::string::npos) << one;  // notes.c still ignored
    EXPECT_EQ(messages_shown().back(), std::string(LEFT_ALONE) +
                                           " Started from the record kept in Makefile. The "
                                           "MAKE rules are in Makefile.1: run make -f Makefile.1");

    // Makefile.1 is braxol's now: the next run starts from it and replaces it.
    put_file("added.c", "");
    rerun();
    EXPECT_EQ(questions_asked(), std::vector<std::string>{"added.c"});
    EXPECT_EQ(file_bytes("Makefile"), edited);
    EXPECT_EQ(file_bytes("Makefile.1.old"), one);
    EXPECT_FALSE(exists("Makefile.2"));
    std::string again = file_bytes("Makefile.1");
    EXPECT_TRUE(unix_checksum_holds(again));
    EXPECT_NE(again.find("$(PROJECT_LIBRARY): added.o util.o\n"), std::string::npos) << again;
    EXPECT_EQ(messages_shown().back(), std::string(LEFT_ALONE) +
                                           " Started from the record of Makefile.1, which is "
                                           "updated: run make -f Makefile.1");

    // Nothing new: Makefile.1 stays as it is.
    rerun();
    EXPECT_EQ(file_bytes("Makefile.1"), again);
    EXPECT_EQ(file_bytes("Makefile.1.old"), one);
    EXPECT_FALSE(exists("Makefile.2"));
    EXPECT_EQ(messages_shown().back(), std::string(LEFT_ALONE) +
                                           " Started from the record of Makefile.1, which "
                                           "needs no change: run make -f Makefile.1");
}

// A makefile of braxol's whose settings say OBJ OPTIONS obj, as if written by
// a run with them.
std::string ours_with(const std::string &first, const std::string &obj)
{
    std::string bytes = first;
    for (std::size_t at = 0; (at = bytes.find("-c -O2 -Wall -Iinc", at)) != std::string::npos; at += obj.size())
        bytes.replace(at, 18, obj);
    return unix_resealed(bytes);
}

void date(const char *name, time_t seconds, long nanoseconds)
{
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    EXPECT_EQ(utimensat(AT_FDCWD, name, times, 0), 0) << name;
}

TEST_F(UnixEditedRerun, WhereARerunStarts)
{
    first_run();
    const std::string first = file_bytes("Makefile");
    std::string damaged = with_comment(first);
    damaged.replace(damaged.find("# file ignored"), 14, "# file program");
    std::string unsealed = first;  // as a braxol before the record's own checksum wrote it
    unsealed.erase(unsealed.rfind("# end") + 5, 15);
    unsealed = with_comment(unix_resealed(unsealed, false));
    const std::string ours2 = ours_with(first, "-c -O1");
    const std::string ours3 = ours_with(first, "-c -O3");
    const struct {
        const char *what;
        std::string makefile;
        std::vector<std::pair<std::string, std::string>> numbered;  // each dated by its place, the last newest
        bool tied;                                                  // all dated alike
        const char *obj;                                            // OBJ OPTIONS the run starts from
        const char *start;                                          // what the message says of it
        const char *output;
    } cases[] = {
        {"the edited record, damaged",
         damaged,
         {},
         false,
         "-c -O2 -Wall",
         " Started from the built-in settings.",
         "Makefile.1"},
        {"an earlier braxol's record, edited",
         unsealed,
         {},
         false,
         "-c -O2 -Wall",
         " Started from the built-in settings.",
         "Makefile.1"},
        {"the newest Makefile.n of braxol's before the edited record",
         with_comment(first),
         {{"Makefile.3", ours3}, {"Makefile.1", "mine\n"}, {"Makefile.2", ours2}},
         false,
         "-c -O1",
         " Started from the record of Makefile.2,",
         "Makefile.2"},
        {"a tie goes to the higher number",
         with_comment(first),
         {{"Makefile.3", ours3}, {"Makefile.2", ours2}},
         true,
         "-c -O3",
         " Started from the record of Makefile.3,",
         "Makefile.3"},
        {"an edited Makefile.n is passed over",
         "all:\n",
         {{"Makefile.2", ours2}, {"Makefile.4", ours3 + "x"}},
         false,
         "-c -O1",
         " Started from the record of Makefile.2,",
         "Makefile.2"},
        {"a foreign makefile",
         "all:\n",
         {},
         false,
         "-c -O2 -Wall",
         " Started from the built-in settings.",
         "Makefile.1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        char dir[] = "case_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        ASSERT_EQ(chdir(dir), 0);
        lay(PROJECT);
        put_file("Makefile", c.makefile);
        time_t when = 1700000000;
        for (const auto &[name, bytes] : c.numbered) {
            put_file(name, bytes);
            date(name.c_str(), c.tied ? when : ++when, 5);
        }
        rerun();
        EXPECT_STREQ(run_state.settings.obj_options, c.obj);
        EXPECT_EQ(file_bytes("Makefile"), c.makefile);
        EXPECT_TRUE(unix_checksum_holds(file_bytes(c.output)));
        std::string reason =
            c.makefile == "all:\n" ? "Makefile is not from braxol --unix and is left alone." : LEFT_ALONE;
        std::vector<std::string> shown = messages_shown();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().rfind(reason + c.start, 0), 0u) << shown.back();
        EXPECT_NE(shown.back().find(std::string("run make -f ") + c.output), std::string::npos) << shown.back();
        for (const auto &[name, bytes] : c.numbered) {
            if (name != c.output) {
                EXPECT_EQ(file_bytes(name), bytes) << name;
            }
        }
        ASSERT_EQ(chdir(".."), 0);
    }
}

TEST_F(UnixEditedRerun, DefaultsBesideAnEditedMakefileStillReplaceMakefile1)
{
    first_run();
    const std::string edited = with_comment(file_bytes("Makefile"));
    put_file("Makefile", edited);
    rerun();
    const std::string one = file_bytes("Makefile.1");

    rerun(true);
    EXPECT_STREQ(run_state.settings.obj_options, "-c -O2 -Wall");
    EXPECT_EQ(file_bytes("Makefile"), edited);
    EXPECT_EQ(file_bytes("Makefile.1.old"), one);
    EXPECT_FALSE(exists("Makefile.2"));
    EXPECT_NE(file_bytes("Makefile.1").find("\nOBJ_OPTIONS      = -c -O2 -Wall\n"), std::string::npos);
    EXPECT_EQ(messages_shown().back(), std::string(LEFT_ALONE) +
                                           " Started from the built-in settings. Makefile.1 "
                                           "is updated: run make -f Makefile.1");
}

}  // namespace
