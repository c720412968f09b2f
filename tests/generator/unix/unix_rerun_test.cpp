// Reruns of braxol --unix: the checksum line and the record read back from
// braxol's own makefile and refused from any other, the settings and first
// answers a rerun starts from, the earlier makefile kept as .old, and every
// end short of a completed run leaving the old makefile byte for byte and no
// temporary file.
#include "generator/unix/unix_rerun.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "../gen_fixture.h"
#include "generator/makefile_bytes.h"
#include "generator/output.h"
#include "generator/unix/makefile_unix.h"
#include "generator/unix/unix_output.h"
#include "platform/dos/file.h"
#include "support/crc32.h"
#include "unix_fixture.h"

namespace {

using ::testing::ExitedWithCode;

// A fixture that runs braxol with the Unix format in a directory of its own. The tests share
// recall, which gen_unix_read_back fills from a makefile and the gen_unix_recall and answer calls
// then read.
class UnixRerun : public GenDir {
protected:
    void SetUp() override
    {
        format = &gen_unix_format;
        GenDir::SetUp();
    }
    void TearDown() override
    {
        // Releases what a test read back last. A test that reads several makefiles into recall has
        // to call this between them itself.
        gen_unix_forget(&recall);
        GenDir::TearDown();
    }
    // Zeroed from the start, because TearDown forgets it even in the tests that never read a
    // makefile back.
    UnixRecall recall{};
};
using UnixRerunDeathTest = UnixRerun;

// The temporary makefiles in the directory.
std::vector<std::string> temp_files()
{
    std::vector<std::string> out;
    // The current directory, not a fixed one, so a test that has changed into a case directory
    // looks there. The names come in readdir order, so callers rely only on their number or on a
    // single entry.
    DIR *dir = opendir(".");
    while (dirent *e = readdir(dir))
        if (std::strncmp(e->d_name, ".braxol-", 8) == 0)
            out.push_back(e->d_name);
    closedir(dir);
    return out;
}

// OBJ OPTIONS and LINK COMMAND SUFFIX, each with text typed at its end.
Keys edit_settings(const std::string &obj, const std::string &suffix)
{
    // The panel's fields follow the order of the record's setting lines. One Down goes from
    // EXE_OPTIONS to OBJ_OPTIONS, two more pass LINK_PREFIX and reach LINK_SUFFIX. End puts the
    // cursor behind the default text, so " -Iinc" turns "-c -O2 -Wall" into "-c -O2 -Wall -Iinc".
    Keys k = {KEY_DOWN, KEY_END};
    for (char c : obj)
        k.push_back(static_cast<std::uint8_t>(c));
    k = k + Keys{KEY_DOWN, KEY_DOWN, KEY_END};
    for (char c : suffix)
        k.push_back(static_cast<std::uint8_t>(c));
    return k;
}

// The run asks about the three .c files in name order, main.c, notes.c, util.c, and never about
// util.h. Only main.c defines main, so its first suggested answer differs from that of the other
// two. Key scripts depend on this order and number.
const std::vector<std::pair<std::string, std::string>> PROJECT = {
    {"main.c", "#include \"util.h\"\nint main(void) { return 0; }\n"},
    {"util.c", "#include \"util.h\"\n"},
    {"util.h", ""},
    {"notes.c", ""},
};

// The first run on PROJECT: settings edited, main a program, notes ignored.
void first_run()
{
    lay(PROJECT);
    // The three answers go to main.c, notes.c and util.c in that order. "_from_any" answers do not
    // depend on which choice the question starts from.
    keys(edit_settings(" -Iinc", " -lz") + ACCEPT_PANEL + answer_keys_from_any(ExeProgram) + AS_IGNORED +
         answer_keys_from_any(ProjectLibrary) + FINISH);
    gen_run(&gen_unix_format);
    // Clears what the run left in memory, so that a later gen_run can learn of it only from the
    // files on disk, as a new process would. Without this a rerun test could pass on leftover
    // state.
    gen_reset_state(&gen_unix_format);
    // Drops the screens of this run, so that questions_started and messages_shown report only the
    // run under test.
    tap.shots.clear();
}

TEST_F(UnixRerun, FirstLineAndRecordOfAFirstRun)
{
    first_run();
    std::string made = file_bytes("Makefile");
    EXPECT_TRUE(unix_checksum_holds(made));
    // Comparing the position with 0 requires the wording to open the file. The checksum digits
    // after it are left to unix_checksum_holds.
    EXPECT_EQ(made.substr(0, UNIX_FIRST_LINE_LENGTH).find("# written by braxol --unix: format 1, crc32 "), 0u);
    const std::string lines =
        "# braxol --unix starts its next run here from the lines below.\n"
        "# setting EXE_OPTIONS \"\"\n"
        "# setting OBJ_OPTIONS \"-c -O2 -Wall -Iinc\"\n"
        "# setting LINK_PREFIX \"$(CC)\"\n"
        "# setting LINK_SUFFIX \"-lm -lz\"\n"
        "# setting LIBRARIAN_NAME \"ar\"\n"
        "# setting PROJECT_LIBRARY \"libproject.a\"\n"
        "# setting LIBRARIAN_PREFIX \"$(LIBRARIAN_NAME) rcs $(PROJECT_LIBRARY)\"\n"
        "# setting LIBRARIAN_SUFFIX \"\"\n"
        "# file program \"main.c\"\n"
        "# file ignored \"notes.c\"\n"
        "# file library \"util.c\"\n";
    // The record's closing line carries a checksum of the lines above it, newlines included,
    // starting from 0. It is computed here from the expected text, so a record that differs in one
    // byte fails on both the line and the seal.
    char seal[32];
    std::snprintf(seal, sizeof seal, "# end crc32 %08x\n",
                  static_cast<unsigned>(crc32_update(0, lines.data(), lines.size())));
    EXPECT_EQ(unix_record(made), lines + seal);
    // The setting stands in the makefile twice: as the macro make uses and as the record line the
    // next run reads. Both have to show the edit.
    EXPECT_NE(made.find("\nOBJ_OPTIONS      = -c -O2 -Wall -Iinc\n"), std::string::npos);
    EXPECT_TRUE(temp_files().empty());
    // There was no makefile before this run, so there is nothing to keep.
    EXPECT_FALSE(exists("Makefile.old"));
}

// Writes a makefile of braxol's with these settings and answers, as a run
// does, without the screens.
void write_ours(const char *name, const MakeSettings &settings, const FileNode *inventory)
{
    // The file must not exist yet, since it is created new. A failed ASSERT here returns only from
    // this helper, and the calling test goes on.
    MakeOutput output = {.name = "", .file = dos_create_new(name), .failed = false, .error = 0};
    ASSERT_GE(output.file, 0);
    // These calls follow the order of the file: first line, rules, record. The first line's
    // checksum depends on what comes after it, so the output has to be closed through
    // gen_unix_close_output before the file counts as braxol's. A null inventory gives a record
    // without file lines.
    gen_unix_write_first_line(&output);
    gen_write(&output, "all:\n");
    const MakeJob job = {&settings, inventory, {}};
    gen_unix_write_record(&job, nullptr, &output);
    gen_unix_close_output(&output);
    // Checked after the close, so that a write failing as late as that is noticed too.
    ASSERT_FALSE(output.failed);
}

TEST_F(UnixRerun, EveryValueThePanelHoldsAndEveryNameComesBackExactly)
{
    MakeSettings s = unix_default_settings;
    // Fills a field to its full length with the characters hardest to keep: a quote at the start,
    // a backslash inside and a space at the end, which trimming would lose.
    std::string longest(UNIX_SETTING_LENGTH, 'x');
    longest[0] = '"';
    longest[100] = '\\';
    longest.back() = ' ';
    std::strcpy(s.exe_options, longest.c_str());
    // Mixes leading and trailing spaces, quotes, a backslash before a quote, a # that must not
    // start a comment, and a byte above 0x7F that is not valid UTF-8 by itself.
    std::strcpy(s.obj_options, "  -DQ=\"a b\" \\\"# not a comment\xE9 ");
    std::strcpy(s.link_suffix, "");
    std::strcpy(s.librarian_suffix, "\\x41 \\\\ \\");
    FileNode *list = nullptr;
    bool held = false;
    const char *const names[] = {"it's.c", "a\"b.c", "back\\x.c", "caf\xC3\xA9.c", "$x.c"};
    for (const char *n : names) {
        // gen_insert_found takes the name as a writable buffer, so each literal is copied into one
        // first.
        char text[64];
        std::strcpy(text, n);
        list = gen_insert_found(list, text, n, &held);
    }
    // Dealt out in list order, so the five names get library, program, ignored, library, program,
    // and each answer is tested at least once.
    const std::int16_t answers[] = {ProjectLibrary, ExeProgram, Ignore};
    int i = 0;
    for (FileNode *p = list; p != nullptr; p = p->next)
        p->disposition = answers[i++ % 3];
    write_ours("Makefile", s, list);

    ASSERT_EQ(gen_unix_read_back("Makefile", &recall), ExistingMakefile::OURS) << file_bytes("Makefile");
    // Zeroed, so a setting that is not restored shows as empty instead of matching by accident.
    MakeSettings back = {};
    gen_unix_recall(&recall, &back, false);
    EXPECT_STREQ(back.exe_options, s.exe_options);
    EXPECT_STREQ(back.obj_options, s.obj_options);
    EXPECT_STREQ(back.link_suffix, "");
    EXPECT_STREQ(back.librarian_suffix, s.librarian_suffix);
    EXPECT_STREQ(back.project_library, "libproject.a");
    for (FileNode *p = list; p != nullptr; p = p->next) {
        // For the files answered library or ignored this guess is wrong, so a first answer taken
        // from the guess would fail here.
        p->guess = ExeProgram;  // the answer, not the guess
        EXPECT_EQ(gen_unix_first_answer(&recall, p), p->disposition) << p->disk_name;
        EXPECT_EQ(gen_unix_remembered_answer(&recall, p), p->disposition) << p->disk_name;
    }
    char other[] = "new.c";
    FileNode *fresh = gen_insert_found(nullptr, other, "new.c", &held);
    // A name the record does not hold separates the two calls. gen_unix_first_answer falls back on
    // the guess, which is 0 until one is set and ExeProgram afterwards. gen_unix_remembered_answer
    // stays 0 either way, which says that the question must still be asked.
    EXPECT_EQ(gen_unix_first_answer(&recall, fresh), 0);
    EXPECT_EQ(gen_unix_remembered_answer(&recall, fresh), 0);
    fresh->guess = ExeProgram;
    EXPECT_EQ(gen_unix_first_answer(&recall, fresh), ExeProgram);
    EXPECT_EQ(gen_unix_remembered_answer(&recall, fresh), 0);
    gen_free_list(fresh);

    // Nothing the user typed leaves a line that a backslash at its end would
    // join to the next one.
    std::string made = file_bytes("Makefile");
    // Each quote is written as \" and each backslash as \\, so the value's \" becomes \\\" in the
    // file. The byte 0xE9 is written as it is, and the closing quote keeps the trailing space.
    EXPECT_NE(made.find("# setting OBJ_OPTIONS \"  -DQ=\\\"a b\\\" \\\\\\\"# not a comment\xE9 \"\n"),
              std::string::npos)
        << made;
    gen_free_list(list);
}

// Variations on a makefile of braxol's, and what each is to a rerun.
TEST_F(UnixRerun, ExaminingAMakefile)
{
    first_run();
    const std::string ours = file_bytes("Makefile");
    std::string edited = ours;
    // Same length, one digit changed: -O2 becomes -O3. Nothing but the checksum can tell this file
    // from braxol's own.
    edited[edited.find("-O2") + 2] = '3';
    std::string other_format = ours;
    // The checksum is not remade, yet the case expects OTHER_FORMAT and not EDITED: a format
    // number this braxol does not know decides the matter first.
    other_format[other_format.find("format 1") + 7] = '2';
    // Changed in its record, with the checksum made to fit: read by no one.
    std::string bad_record = ours;
    // Both checksums are made to fit afterwards, so only the unknown word in the record line can
    // cause the refusal.
    bad_record.replace(bad_record.find("# file program"), 14, "# file optional");
    bad_record = unix_resealed(bad_record);
    // Cuts from the record's last line on and leaves the first line as it was, so the file no
    // longer matches its checksum and counts as edited, not as another format.
    std::string no_end = ours.substr(0, ours.rfind("# end"));
    // The record's own checksum off, the file's made to fit.
    std::string bad_seal = ours;
    // "# end crc32 " is 12 characters long, so this changes the first digit of the record's
    // checksum. Passing false to unix_resealed leaves that digit wrong while the first line is
    // made to fit.
    bad_seal[bad_seal.rfind("# end crc32 ") + 12] ^= 1;
    bad_seal = unix_resealed(bad_seal, false);
    // As an earlier braxol wrote it: the record's end without a checksum.
    std::string unsealed = ours;
    // Keeps the 5 characters of "# end" and erases the 15 behind them: " crc32 " is 7 and the
    // digits are 8. The newline stays.
    unsealed.erase(unsealed.rfind("# end") + 5, 15);
    unsealed = unix_resealed(unsealed, false);
    std::string unsealed_edited = unsealed;
    unsealed_edited[unsealed_edited.find("-O2") + 2] = '3';
    // A setting that would start a line of its own in the makefile, the
    // checksum made to fit: the panel could not show it.
    auto with_setting = [&](const char *line) {
        // Replaces the record line up to its newline but not the newline itself, then remakes both
        // checksums. Whatever the case expects therefore depends on the setting's value alone. The
        // search text occurs only in the record, so the macro line above keeps its old value.
        std::string bytes = ours;
        std::size_t at = bytes.find("# setting OBJ_OPTIONS ");
        bytes.replace(at, bytes.find('\n', at) - at, line);
        return unix_resealed(bytes);
    };

    // The kinds part where a rerun acts differently. A file that opens with braxol's wording but
    // fails its checksum is EDITED, even when cut at 50 bytes, which is 6 digits into the
    // checksum. One without that wording is FOREIGN. One whose checksum holds but whose record
    // cannot be accepted is OTHER_FORMAT.
    const struct {
        const char *what;
        std::string bytes;
        ExistingMakefile kind;
    } cases[] = {
        {"braxol's own", ours, ExistingMakefile::OURS},
        {"edited by hand", edited, ExistingMakefile::EDITED},
        {"with a line added at its end", ours + "install:\n", ExistingMakefile::EDITED},
        {"truncated", ours.substr(0, ours.size() / 2), ExistingMakefile::EDITED},
        {"cut within its first line", ours.substr(0, 50), ExistingMakefile::EDITED},
        {"from elsewhere", "all:\n\tcc -o x x.c\n", ExistingMakefile::FOREIGN},
        {"empty", "", ExistingMakefile::FOREIGN},
        {"a long first line", std::string(5000, '#') + "\n", ExistingMakefile::FOREIGN},
        {"in another format", other_format, ExistingMakefile::OTHER_FORMAT},
        {"with a record line this braxol cannot read", bad_record, ExistingMakefile::OTHER_FORMAT},
        {"without the end of its record", no_end, ExistingMakefile::EDITED},
        {"with a setting of two lines", with_setting("# setting OBJ_OPTIONS \"-c\\x0Aall: pwn\""),
         ExistingMakefile::OTHER_FORMAT},
        {"with a setting holding a tab", with_setting("# setting OBJ_OPTIONS \"-c\\x09-O2\""),
         ExistingMakefile::OTHER_FORMAT},
        {"with a setting holding DEL", with_setting("# setting OBJ_OPTIONS \"-c\\x7F\""),
         ExistingMakefile::OTHER_FORMAT},
        {"with a setting rewritten plainly", with_setting("# setting OBJ_OPTIONS \"-c -O3\""), ExistingMakefile::OURS},
        {"with its record's checksum off", bad_seal, ExistingMakefile::OTHER_FORMAT},
        {"with text after its record", unix_resealed(ours + "# mine\n"), ExistingMakefile::OTHER_FORMAT},
        {"of an earlier braxol, whose record has no checksum", unsealed, ExistingMakefile::OURS},
        {"of an earlier braxol, edited", unsealed_edited, ExistingMakefile::EDITED},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        put_file("case.mk", c.bytes);
        EXPECT_EQ(gen_unix_read_back("case.mk", &recall), c.kind);
        // Each case starts with an empty recall, so nothing read from one makefile reaches the
        // next or is left unreleased.
        gen_unix_forget(&recall);
    }

    // The link leads to a makefile of braxol's that would be OURS under its own name. The name
    // itself is examined, not what it points to.
    ASSERT_EQ(symlink("Makefile", "linked.mk"), 0);
    EXPECT_EQ(gen_unix_examine("linked.mk"), ExistingMakefile::NOT_REGULAR);
    ASSERT_EQ(mkdir("dir.mk", 0777), 0);
    EXPECT_EQ(gen_unix_examine("dir.mk"), ExistingMakefile::NOT_REGULAR);
    EXPECT_EQ(gen_unix_examine("none.mk"), ExistingMakefile::ABSENT);
    // A makefile that exists but cannot be opened must not count as ABSENT, or a run would take
    // its name to be free.
    dos_fail_open_nth(1);
    EXPECT_EQ(gen_unix_examine("Makefile"), ExistingMakefile::UNREADABLE);
    // Here the open succeeds and the first read fails, which takes a different path to the same
    // answer.
    dos_fail_read_nth(1);
    EXPECT_EQ(gen_unix_examine("Makefile"), ExistingMakefile::UNREADABLE);
}

TEST_F(UnixRerun, ARerunStartsFromTheLastRunAndKeepsItsMakefileAsOld)
{
    first_run();
    const std::string first = file_bytes("Makefile");
    const std::string compdb = file_bytes("compile_commands.json");
    put_file("added.c", "");
    // Only Esc, Enter and Enter at the question on the new file.
    keys(ACCEPT_PANEL + Keys(1, KEY_ENTER) + FINISH);
    gen_run(&gen_unix_format);
    // Every key was used, so the run showed no fewer screens than the script expects.
    EXPECT_EQ(headless_keys_left(), 0);

    // Nothing was typed on the panel this time, so these edits can only come from the record.
    EXPECT_STREQ(run_state.settings.obj_options, "-c -O2 -Wall -Iinc");
    EXPECT_STREQ(run_state.settings.link_suffix, "-lm -lz");
    using Start = std::pair<std::string, std::int16_t>;
    // The other three files have remembered answers and are not asked about again.
    EXPECT_EQ(questions_started(), (std::vector<Start>{{"added.c", 1}}));
    EXPECT_EQ(file_bytes("Makefile.old"), first);
    EXPECT_FALSE(exists("Makefile.1"));
    EXPECT_TRUE(temp_files().empty());
    std::string second = file_bytes("Makefile");
    EXPECT_TRUE(unix_checksum_holds(second));
    EXPECT_NE(second.find("\nall: main\n"), std::string::npos) << second;
    // notes.c was ignored in the first run and stays out of the library without a question, while
    // added.c joins it.
    EXPECT_NE(second.find("$(PROJECT_LIBRARY): added.o util.o\n"), std::string::npos) << second;
    EXPECT_NE(second.find("\nOBJ_OPTIONS      = -c -O2 -Wall -Iinc\n"), std::string::npos);
    EXPECT_EQ(messages_shown(), std::vector<std::string>{"The MAKE rules in Makefile have been updated; the old ones "
                                                         "are in Makefile.old."});
}

TEST_F(UnixRerun, DefaultsStartFromTheBuiltInSettingsAndStillReplace)
{
    first_run();
    const std::string first = file_bytes("Makefile");
    // Three Enters, one for each .c file: with the defaults asked for, no remembered answer spares
    // a question.
    keys(ACCEPT_PANEL + Keys(3, KEY_ENTER) + FINISH);
    gen_run(&gen_unix_format, true);
    EXPECT_STREQ(run_state.settings.obj_options, unix_default_settings.obj_options);
    using Start = std::pair<std::string, std::int16_t>;
    // The first answers, as on a first run: main.c defines main.
    EXPECT_EQ(questions_started(), (std::vector<Start>{{"main.c", 2}, {"notes.c", 1}, {"util.c", 1}}));
    EXPECT_EQ(file_bytes("Makefile.old"), first);
    EXPECT_NE(file_bytes("Makefile").find("\nall: main\n"), std::string::npos);
    // Enter took the suggested answer for notes.c, so it is in the library now although the last
    // run ignored it.
    EXPECT_NE(file_bytes("Makefile").find("$(PROJECT_LIBRARY): notes.o util.o\n"), std::string::npos);
}

TEST_F(UnixRerun, TheOldMakefileKeepsAnOldOneOnlyWhenBraxolWroteIt)
{
    first_run();
    const std::string first = file_bytes("Makefile");
    // A makefile of braxol's whose bytes differ from first, so that finding first in Makefile.old
    // proves this one was replaced.
    write_ours("older.mk", unix_default_settings, nullptr);
    const std::string older = file_bytes("older.mk");
    const struct {
        const char *what;
        std::vector<std::pair<std::string, std::string>> present;  // besides Makefile
        const char *kept;                                          // where the old Makefile goes
    } cases[] = {
        {"none yet", {}, "Makefile.old"},
        {"braxol's own", {{"Makefile.old", older}}, "Makefile.old"},
        {"one of the user's", {{"Makefile.old", "mine\n"}}, "Makefile.old.1"},
        {"an edited one of braxol's, and .old.1 taken",
         {{"Makefile.old", first + "x"}, {"Makefile.old.1", "mine\n"}},
         "Makefile.old.2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // An array and not a pointer to a literal, because mkdtemp writes the directory's name
        // over the X's. Declared inside the loop, it starts as a fresh template for each case.
        char dir[] = "case_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        ASSERT_EQ(chdir(dir), 0);
        lay(PROJECT);
        put_file("Makefile", first);
        lay(c.present);
        gen_reset_state(format);
        // No keys for questions: the record in Makefile answers for all three sources.
        keys(ACCEPT_PANEL + FINISH);
        gen_run(format);
        EXPECT_EQ(file_bytes(c.kept), first);
        for (const auto &[name, bytes] : c.present) {
            // Every file present before must be unchanged, except one that stood under the name
            // the old makefile now takes. Only the case with braxol's own Makefile.old has such a
            // file.
            if (name != c.kept) {
                EXPECT_EQ(file_bytes(name), bytes) << name;
            }
        }
        EXPECT_TRUE(unix_checksum_holds(file_bytes("Makefile")));
        EXPECT_FALSE(exists("Makefile.1"));
        // The numbering stops at the first free name, and the fullest case needs no more than
        // .old.2.
        EXPECT_FALSE(exists("Makefile.old.3"));
        // Back to the parent, so that the next case gets a directory beside this one and not
        // within it.
        ASSERT_EQ(chdir(".."), 0);
    }
}

TEST_F(UnixRerun, AMakefileFromElsewhereOrEditedIsNeverReadNorWrittenOver)
{
    first_run();
    std::string edited = file_bytes("Makefile");
    // Macro and record are changed to the same value and agree with each other, so only the
    // checksum betrays the edit. It is left as it was.
    edited.replace(edited.find("-Iinc\n"), 6, "-Iinc2\n");
    edited.replace(edited.find("-Iinc\"\n"), 7, "-Iinc2\"\n");  // its record too
    const struct {
        const char *what;
        std::string bytes;
        const char *reason;
    } cases[] = {
        {"from elsewhere", "all:\n\techo mine\n", "Makefile is not from braxol --unix and is left alone."},
        {"edited by hand", edited, "Makefile is edited by hand and is left alone."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        put_file("Makefile", c.bytes);
        gen_reset_state(format);
        tap.shots.clear();
        std::string compdb = file_bytes("compile_commands.json");
        // Three Enters answer the questions, which are all asked because nothing was read from the
        // makefile. The extra Esc is there because this run shows two messages.
        keys(ACCEPT_PANEL + Keys(3, KEY_ENTER) + Keys{KEY_ESC} + FINISH);
        gen_run(format);
        EXPECT_EQ(file_bytes("Makefile"), c.bytes);
        // The first run's compile_commands.json, which no makefile of braxol's vouches for now.
        EXPECT_EQ(file_bytes("compile_commands.json"), compdb);
        // For the edited makefile this also shows that -Iinc2 was not taken from its record.
        EXPECT_STREQ(run_state.settings.obj_options, unix_default_settings.obj_options);
        using Start = std::pair<std::string, std::int16_t>;
        EXPECT_EQ(questions_started(), (std::vector<Start>{{"main.c", 2}, {"notes.c", 1}, {"util.c", 1}}));
        EXPECT_TRUE(unix_checksum_holds(file_bytes("Makefile.1")));
        EXPECT_EQ(messages_shown(),
                  (std::vector<std::string>{"compile_commands.json is not the one braxol wrote and is left alone: make "
                                            "compile_commands.json writes it.",
                                            std::string(c.reason) +
                                                " Started from the built-in settings. The MAKE rules are in "
                                                "Makefile.1: run make -f Makefile.1"}));
        EXPECT_FALSE(exists("Makefile.old"));
        EXPECT_TRUE(temp_files().empty());
        // Frees the name for the next case, which expects Makefile.1 again.
        std::remove("Makefile.1");
    }
}

TEST_F(UnixRerun, UntilTheEndTheNewMakefileHasOnlyItsTemporaryName)
{
    first_run();
    const std::string first = file_bytes("Makefile");
    // Static, because the hook below captures nothing and can reach only variables of static
    // duration. They outlive the test, so during is cleared before use.
    static std::vector<std::string> during;
    static std::string makefile_then;
    during.clear();
    put_file("added.c", "");
    // Looks at the directory while the question on added.c is on the screen, when the run has
    // started but cannot have finished.
    tap.after_read = [](std::uint16_t) {
        if (question_title(tap.shots.back()) == "added.c") {
            during = temp_files();
            makefile_then = file_bytes("Makefile");
        }
    };
    keys(ACCEPT_PANEL + AS_LIBRARY + FINISH);
    gen_run(format);
    ASSERT_EQ(during.size(), 1u);
    // The process id in the name keeps two runs in one directory from using the same temporary
    // file.
    EXPECT_EQ(during[0].find(".braxol-" + std::to_string(getpid()) + "-"), 0u) << during[0];
    // At that moment Makefile still held the first run's bytes, so stopping there would have lost
    // nothing.
    EXPECT_EQ(makefile_then, first);
    EXPECT_TRUE(temp_files().empty());
}

// How a rerun ends early, and the status and line it ends with.
struct EarlyEnd {
    const char *what;
    Keys keys;
    // Called in the child process, so the failures it sets up end with the child. What it does to
    // files on disk remains for the parent.
    void (*arm)();
    int status;
    // A pattern matched against what the child writes to standard error; "^$" asks for nothing at
    // all.
    const char *line;
};

TEST_F(UnixRerunDeathTest, EveryOtherEndLeavesTheOldMakefileAndNoTemporaryFile)
{
    first_run();
    const std::string first = file_bytes("Makefile");
    const EarlyEnd ends[] = {
        {"QUIT on the panel", {KEY_ESC, KEY_END, KEY_ENTER}, [] {}, 0, "^$"},
        {"a source that cannot be read", ACCEPT_PANEL, [] { chmod("util.c", 0); }, EXIT_SOURCE_OPEN,
         "OPEN ERROR on util.c"},
        {"a full disk", ACCEPT_PANEL, [] { dos_disk_full_after(100); }, EXIT_WRITE_ERROR,
         "^WRITE ERROR on Makefile: it is left as it was \\(No space left on device\\)\\.\n$"},
        {"a failed sync", ACCEPT_PANEL, [] { dos_fail_nth(DosCall::FSYNC, 1); }, EXIT_WRITE_ERROR,
         "^WRITE ERROR on Makefile: it is left as it was \\(Input/output error\\)\\.\n$"},
        // A new file, so that both files change; compile_commands.json's
        // rename comes first.
        {"the rename refused", ACCEPT_PANEL + Keys{KEY_ENTER},
         [] {
             // Written by the child but left on disk, which is why this case stands last: a case
             // after it would meet a question about extra.c that its keys do not answer.
             put_file("extra.c", "int extra;\n");
             dos_fail_nth(DosCall::RENAME, 2);
         },
         EXIT_WRITE_ERROR, "^WRITE ERROR on Makefile: it is left as it was \\(Permission denied\\)\\.\n$"},
    };
    for (const EarlyEnd &e : ends) {
        SCOPED_TRACE(e.what);
        if (getuid() == 0 && e.status == EXIT_SOURCE_OPEN)
            continue;  // root reads whatever the mode
        keys(e.keys + Keys(4, KEY_ESC));
        // The run has to end the process itself, with the given status. If gen_run merely
        // returned, the expectation would fail, and that holds for QUIT with its status 0 as well.
        EXPECT_EXIT(
            {
                e.arm();
                gen_run(format);
            },
            ExitedWithCode(e.status), e.line);
        screen_reset();
        // Undoes the mode that the unreadable source case left on disk, so that the later cases
        // can read util.c.
        chmod("util.c", 0644);
        EXPECT_EQ(file_bytes("Makefile"), first);
        EXPECT_TRUE(temp_files().empty());
        EXPECT_FALSE(exists("Makefile.old"));
        EXPECT_FALSE(exists("Makefile.1"));
    }
}

TEST_F(UnixRerun, EveryFailedAllocationOfARerunEndsWellAndLosesNothing)
{
    first_run();
    const std::string first = file_bytes("Makefile");
    const std::string compdb = file_bytes("compile_commands.json");
    put_file("added.c", "");
    const Keys script = ACCEPT_PANEL + Keys(1, KEY_ENTER) + FINISH;
    // One undisturbed rerun first: it gives the number of allocations to fail in turn, and the
    // bytes a completed makefile must have.
    keys(script);
    long before = mem_alloc_count();
    gen_run(format);
    long total = mem_alloc_count() - before;
    const std::string second = file_bytes("Makefile");
    // Guards against a count so low that the loop would test next to nothing.
    ASSERT_GT(total, 20);

    const std::string abort_tail = "\nAbnormal program termination\n";
    int complete = 0;
    int screens = 0;
    for (long n = 1; n <= total; ++n) {
        SCOPED_TRACE(testing::Message() << "allocation " << n << " of " << total);
        // A child that got as far as placing its makefile changed these files, so each round puts
        // back the state after the first run. Removing Makefile.old matters as well, since its
        // presence is what tells the two outcomes apart.
        put_file("Makefile", first);
        put_file("compile_commands.json", compdb);
        std::remove("Makefile.old");
        auto [status, err] = run_in_child_failing(&gen_unix_format, n, script);
        EXPECT_TRUE(temp_files().empty());
        EXPECT_FALSE(exists("Makefile.1"));
        // Either the old makefile as it was, or the new one in place with
        // the old one kept: never a mix.
        bool placed = file_bytes("Makefile") == second;
        if (placed)
            EXPECT_EQ(file_bytes("Makefile.old"), first);
        else
            EXPECT_EQ(file_bytes("Makefile"), first);
        // Makefile.old exists exactly when the new makefile is in place. A copy left behind by a
        // run that failed earlier would be caught here.
        EXPECT_EQ(exists("Makefile.old"), placed);
        // Some allocations can fail without ending the run. Such a run must complete in full and
        // print nothing.
        if (status == 0) {
            EXPECT_TRUE(placed);
            EXPECT_EQ(err, "");
            ++complete;
        } else if (status == EXIT_ABORT && err == GEN_NO_MEMORY_LINE + abort_tail) {
            ++screens;  // the new makefile is in place when a later screen fails
        } else if (status == EXIT_ABORT) {
            // This line belongs to failures before the makefile is placed, so the old one must
            // still stand.
            EXPECT_EQ(err, "MALLOC ERROR" + abort_tail);
            EXPECT_FALSE(placed);
        } else if (status == EXIT_NAME_MEMORY || status == EXIT_NODE_MEMORY) {
            EXPECT_EQ(err, "MALLOC ERROR\n");
            EXPECT_FALSE(placed);
        } else {
            ADD_FAILURE() << "status " << status << ", stderr: " << err;
        }
    }
    // Shows that the loop reached both kinds of outcome. Without these counts, the checks in those
    // branches could go unused unnoticed.
    EXPECT_GT(complete, 0);
    EXPECT_GT(screens, 5);
}

}  // namespace
