// A rerun of braxol --unix whose makefile would say what the one in place
// says but for its date: the makefile, compile_commands.json and
// Makefile.old stay as they were, to the modification time, and the message
// says so; any other change replaces them as before.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "../gen_fixture.h"
#include "generator/unix/makefile_unix.h"
#include "platform/pc/pc.h"
#include "unix_fixture.h"

namespace {

class UnixNoChange : public GenDir {
protected:
    void SetUp() override
    {
        format = &gen_unix_format;
        GenDir::SetUp();
    }
};

const std::vector<std::pair<std::string, std::string>> PROJECT = {
    {"main.c", "#include \"util.h\"\nint main(void) { return 0; }\n"},
    {"util.c", "#include \"util.h\"\n"},
    {"util.h", ""},
};

// Keeps whatever answer a question starts on, so that the key script holds
// whether or not a rerun asks about the files it knows.
std::uint16_t read_keeping_answers()
{
    if (!question_title(take_shot()).empty())
        pc_push_key(KEY_ENTER);
    return tap_read_key();
}

// The first run: main a program, util in the library.
void first_run()
{
    lay(PROJECT);
    keys(ACCEPT_PANEL + answer_keys_from_any(ExeProgram) + answer_keys_from_any(ProjectLibrary) + FINISH);
    gen_run(&gen_unix_format);
    gen_reset_state(&gen_unix_format);
    tap.shots.clear();
}

// A rerun a day later: the panel edited by before, every answer kept.
void rerun(const Keys &before = {})
{
    dos_clock_fix(1988, 3, 2, 11, 5, 6);
    tap.table.drv_read_key = read_keeping_answers;
    keys(before + ACCEPT_PANEL + FINISH);
    gen_run(&gen_unix_format);
    tap.table.drv_read_key = tap_read_key;
}

// A file's bytes and modification time, to the nanosecond.
struct Kept {
    std::string bytes;
    timespec mtime;
};

const timespec LONG_AGO = {946684800, 123456789};

// The file dated LONG_AGO, and what it is then.
Kept age(const char *name)
{
    const timespec times[2] = {LONG_AGO, LONG_AGO};
    EXPECT_EQ(utimensat(AT_FDCWD, name, times, 0), 0) << name;
    return {file_bytes(name), LONG_AGO};
}

bool as_kept(const char *name, const Kept &kept)
{
    struct stat st {};
    if (stat(name, &st) != 0)
        return false;
    return file_bytes(name) == kept.bytes && st.st_mtim.tv_sec == kept.mtime.tv_sec &&
           st.st_mtim.tv_nsec == kept.mtime.tv_nsec;
}

std::vector<std::string> temp_files()
{
    std::vector<std::string> out;
    DIR *dir = opendir(".");
    while (dirent *e = readdir(dir))
        if (std::strncmp(e->d_name, ".braxol-", 8) == 0)
            out.push_back(e->d_name);
    closedir(dir);
    return out;
}

const char UPDATED[] = "The MAKE rules in Makefile have been updated; the old ones are in Makefile.old.";

TEST_F(UnixNoChange, AnUnchangedRerunLeavesEveryFileAsItWas)
{
    first_run();
    ASSERT_FALSE(exists("Makefile.old"));
    // An earlier makefile of braxol's, which a replacing run would write over.
    put_file("Makefile.old", file_bytes("Makefile"));
    const Kept makefile = age("Makefile");
    const Kept compdb = age("compile_commands.json");
    const Kept old = age("Makefile.old");

    rerun();
    EXPECT_TRUE(as_kept("Makefile", makefile)) << file_bytes("Makefile");
    EXPECT_TRUE(as_kept("compile_commands.json", compdb));
    EXPECT_TRUE(as_kept("Makefile.old", old));
    EXPECT_FALSE(exists("Makefile.1"));
    EXPECT_TRUE(temp_files().empty());
    EXPECT_EQ(messages_shown(), std::vector<std::string>{"No change to Makefile."});
    // The date of the first run stays on its second header line.
    EXPECT_NE(makefile.bytes.find("\n#-------------------> Tue Mar 01 10:04:05 1988\n"), std::string::npos);
}

TEST_F(UnixNoChange, AnyOtherChangeReplacesTheMakefileAsBefore)
{
    const struct {
        const char *what;
        Keys before;  // on the panel
        std::vector<std::pair<std::string, std::string>> added;
        bool compdb_changes;
    } cases[] = {
        {"OBJ OPTIONS changed", {KEY_DOWN, KEY_END, ' ', '-', 'g'}, {}, true},
        // No compile command changes: compile_commands.json keeps its time.
        {"LINK COMMAND SUFFIX changed", {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_END, ' ', '-', 'l', 'z'}, {}, false},
        {"a source added", {}, {{"added.c", ""}}, true},
        {"a header a source includes changed", {}, {{"util.h", "#include \"more.h\"\n"}, {"more.h", ""}}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        char dir[] = "case_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        ASSERT_EQ(chdir(dir), 0);
        // Each case's own first run: compile_commands.json names the directory.
        first_run();
        const Kept makefile = age("Makefile");
        const Kept compdb = age("compile_commands.json");
        lay(c.added);
        screen_reset();
        gen_reset_state(format);
        rerun(c.before);
        std::string made = file_bytes("Makefile");
        EXPECT_NE(made, makefile.bytes);
        EXPECT_TRUE(unix_checksum_holds(made));
        EXPECT_EQ(file_bytes("Makefile.old"), makefile.bytes);
        EXPECT_EQ(as_kept("compile_commands.json", compdb), !c.compdb_changes);
        EXPECT_TRUE(temp_files().empty());
        EXPECT_EQ(messages_shown(), std::vector<std::string>{UPDATED});
        ASSERT_EQ(chdir(".."), 0);
    }
}

}  // namespace
