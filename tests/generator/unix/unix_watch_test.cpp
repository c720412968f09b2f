// The watch over the makefile's directory: its bytes for names holding a
// quote, '$', '#' and a blank, the names it passes over, what GNU make and
// BSD make print with it; and what an earlier makefile built, carried in the
// record for the clean rule while it is still on disk.
#include "generator/unix/unix_watch.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../gen_fixture.h"
#include "generator/format.h"
#include "generator/makefile_bytes.h"
#include "generator/output.h"
#include "generator/unix/makefile_unix.h"
#include "generator/unix/unix_output.h"
#include "generator/unix/unix_rerun.h"
#include "platform/dos/file.h"
#include "unix_fixture.h"

namespace {

// Holds the two lists the tests fill: recall, what a Makefile on disk says of itself, and left,
// what the clean rule must still remove. The format is set before GenDir::SetUp runs, so the base
// set-up already finds the Unix one in place.
class UnixWatch : public GenDir {
protected:
    void SetUp() override
    {
        format = &gen_unix_format;
        GenDir::SetUp();
    }
    void TearDown() override
    {
        // TearDown also runs after a failed ASSERT, so both lists are released here and not at the
        // end of each test.
        gen_unix_forget(&recall);
        left.release();
        GenDir::TearDown();
    }
    // Filled by gen_unix_read_back. Reading a second time into the same object replaces the
    // earlier answer and does not add to it: the record test gets seven names first and five
    // after.
    UnixRecall recall{};
    Grow<char> left;
};

// The watch as gen_unix_write_watch writes it into a file of that name.
std::string write_watch(const char *name)
{
    // dos_create_new refuses a name that exists, and the test with both makes writes watch.mk once
    // per make.
    std::remove(name);
    MakeOutput output = {.name = "", .file = dos_create_new(name), .failed = false, .error = 0};
    EXPECT_GE(output.file, 0);
    gen_unix_write_watch(&output);
    gen_close_output(&output);
    // Looked at after the close, so that a failure noted at any step up to then is seen.
    EXPECT_FALSE(output.failed);
    return file_bytes(name);
}

// The fixed bytes between the two lists of names. The leading semicolon ends the first list, even
// an empty one; make turns $$f into the shell's $f. Messages go to standard error, because !=
// would take standard output as the variable's value. The case opens with patterns for control
// characters and for a backslash, and the known names follow as further alternatives.
const char GONE_LOOP[] =
    "\t; \\\n"
    "\tdo [ -f \"$$f\" ] || printf '%s: gone since this makefile was written; run braxol --unix to update it\\n' "
    "\"$$f\" >&2; done; \\\n"
    "\tfor f in *.[cChH]; do case $$f in *[[:cntrl:]]*|*\\\\*";
// Closes the case, so that a known name is skipped by continue. The test with ! -f drops
// directories, and also the pattern itself, which the shell leaves as a word when nothing matches
// it. The final colon gives the command status 0 however the loop ended.
const char NEW_LOOP[] =
    ") continue;; esac; [ ! -f \"$$f\" ] || printf '%s: new since this makefile was written; run braxol --unix "
    "to update it\\n' \"$$f\" >&2; done; :\n\n\n";

// Each name passes through make and then the shell. For it's.h the quote is closed, an escaped
// quote added and the quoting opened again, giving 'it'\''s.h'. A dollar is doubled for make, and
// # gets a backslash because it would start a comment there.
TEST_F(UnixWatch, NamesAreQuotedForTheShellAndBothMakes)
{
    lay({{"it's.h", ""},
         {"d$x.c", ""},
         {"h#a.C", ""},
         {"two words.c", ""},
         {"ctl\x01.c", ""},  // no make can carry these two
         {"back\\slash.c", ""},
         {".hidden.c", ""},  // the shell's * passes over it, as does the search
         {"notes.txt", ""}});
    mkdir("dir.c", 0777);  // not a file
    // The same four names appear twice in the same order: as words of the first loop, and as case
    // alternatives each led by a bar, so that the bracket opening NEW_LOOP can follow the last one
    // directly.
    EXPECT_EQ(write_watch("watch.mk"),
              std::string("# Each make run names on standard error every *.c and *.h file added to this\n"
                          "# directory or removed from it since braxol --unix wrote this makefile.\n"
                          "BRAXOL_WATCH != for f in \\\n"
                          "\t'it'\\''s.h' \\\n"
                          "\t'd$$x.c' \\\n"
                          "\t'h\\#a.C' \\\n"
                          "\t'two words.c' \\\n") +
                  GONE_LOOP + "|\\\n\t'it'\\''s.h'|\\\n\t'd$$x.c'|\\\n\t'h\\#a.C'|\\\n\t'two words.c'" + NEW_LOOP);
}

// A for loop over no words is valid shell and runs zero times. The case then keeps only its two
// fixed patterns, so a source added later would still be reported.
TEST_F(UnixWatch, AnEmptyDirectoryGivesLoopsOverNothing)
{
    EXPECT_EQ(write_watch("watch.mk"),
              std::string("# Each make run names on standard error every *.c and *.h file added to this\n"
                          "# directory or removed from it since braxol --unix wrote this makefile.\n"
                          "BRAXOL_WATCH != for f in \\\n") +
                  GONE_LOOP + NEW_LOOP);
}

// What make prints on standard error and standard output, with the watch and
// one rule, in that order.
std::pair<std::string, std::string> run_make(const char *make)
{
    // The two streams go to separate files, since the tests tell the watch's messages from the
    // rule's output. Neither file name matches *.[cChH], so the watch does not report them.
    std::string command = std::string(make) + " -f watch.mk >out.txt 2>err.txt </dev/null";
    int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << make << ": " << file_bytes("err.txt");
    return {file_bytes("err.txt"), file_bytes("out.txt")};
}

// The shell's command -v ends with status 0 only when it finds the program.
bool installed(const char *program)
{
    std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// For each make, one run right after writing must be silent, and a second run after adding and
// removing files must name exactly those.
TEST_F(UnixWatch, BothMakesNameEachFileAddedOrRemovedAndNothingElse)
{
    const std::vector<std::string> kept = {"keep.c", "it's.h", "d$x.c", "h#a.C", "two words.c"};
    for (const char *make : {"make", "bmake"})
        if (!installed(make))
            GTEST_SKIP() << make << " is not installed";
    for (const char *make : {"make", "bmake"}) {
        SCOPED_TRACE(make);
        for (const std::string &name : kept)
            put_file(name, "");
        put_file("gone's.c", "");
        put_file("gone$1.h", "");
        // The first round leaves these files behind. If they stayed, the second watch would list
        // them as known and the "new" lines would be missing.
        std::remove("new 'one'.c");
        std::remove("x#$y.H");
        std::remove("back\\slash.c");
        std::string watch = write_watch("watch.mk");
        // The rule follows the watch, so that make has a target to build and its output shows that
        // the watch did not stop it.
        put_file("watch.mk", watch + "all:\n\t@echo built\n");

        // Silence here proves the quoting: a name spoiled on its way through make or the shell
        // would be reported as gone, and its file as new.
        EXPECT_EQ(run_make(make), std::make_pair(std::string(), std::string("built\n")));

        std::remove("gone's.c");
        std::remove("gone$1.h");
        put_file("new 'one'.c", "");
        put_file("x#$y.H", "");
        put_file("back\\slash.c", "");  // passed over: no name with a backslash is carried
        // Matches the pattern by name but is a directory, so it must stay unreported.
        mkdir("sub.h", 0777);
        const char tail[] = " since this makefile was written; run braxol --unix to update it\n";
        // Gone names come first because their loop runs first, in the order of the written list;
        // new names come in the order of the shell's expansion.
        EXPECT_EQ(run_make(make), std::make_pair("gone$1.h: gone" + std::string(tail) + "gone's.c: gone" + tail +
                                                     "new 'one'.c: new" + tail + "x#$y.H: new" + tail,
                                                 std::string("built\n")));
        rmdir("sub.h");
    }
}

// A makefile of braxol's with the job's answers and these left names.
void write_ours(const FileNode *inventory, const std::vector<std::string> &left_names)
{
    std::remove("Makefile");
    MakeOutput output = {.name = "", .file = dos_create_new("Makefile"), .failed = false, .error = 0};
    // A failed ASSERT leaves only this helper, not the test; the callers' own check that the file
    // reads back as OURS then stops them.
    ASSERT_GE(output.file, 0);
    gen_unix_write_first_line(&output);
    gen_write(&output, "all:\n");
    Grow<char> names;
    // The terminating NUL is stored with each name, as it is the only separator in the list.
    for (const std::string &n : left_names)
        ASSERT_TRUE(names.append(n.c_str(), n.size() + 1));
    const MakeJob job = {&unix_default_settings, inventory, {}};
    gen_unix_write_record(&job, &names, &output);
    names.release();
    gen_unix_close_output(&output);
    ASSERT_FALSE(output.failed);
}

std::vector<std::string> split(const Grow<char> &names)
{
    // Each step moves past the name just added and its NUL: after "it's" at 0 the next name starts
    // at 5. Every name must end in a NUL; an empty list gives an empty vector.
    std::vector<std::string> out;
    for (std::size_t at = 0; at < names.size; at += out.back().size() + 1)
        out.emplace_back(names.data + at);
    return out;
}

// Keeps the pointers it is given, so the name and the next node must outlive the result. That is
// why the tests build their lists from the last node to the first.
FileNode node(const char *name, std::int16_t disposition, FileNode *next)
{
    FileNode record{};
    record.name = const_cast<char *>(name);
    record.disk_name = const_cast<char *>(name);
    record.disposition = disposition;
    record.next = next;
    return record;
}

// A program yields three names (it's, it's.o, it's.d), a library two, an ignored source none. With
// the two left names, unescaped again on reading, that makes seven.
TEST_F(UnixWatch, TheRecordCarriesLeftNamesAndReadsBackWhatWasBuilt)
{
    FileNode skip = node("skip.c", Ignore, nullptr);
    FileNode lib = node("l$b.c", ProjectLibrary, &skip);
    FileNode prog = node("it's.c", ExeProgram, &lib);
    write_ours(&prog, {"old \"one\"", "back\\slash.o"});
    std::string record = unix_record(file_bytes("Makefile"));
    EXPECT_NE(record.find("# file ignored \"skip.c\"\n"
                          "# left \"old \\\"one\\\"\"\n"
                          "# left \"back\\\\slash.o\"\n"
                          "# end crc32 "),
              std::string::npos)
        << record;

    ASSERT_EQ(gen_unix_read_back("Makefile", &recall), ExistingMakefile::OURS);
    EXPECT_EQ(split(recall.built),
              (std::vector<std::string>{"it's", "it's.o", "it's.d", "l$b.o", "l$b.d", "old \"one\"", "back\\slash.o"}));

    // A record from before left lines reads back as it always did.
    write_ours(&prog, {});
    ASSERT_EQ(gen_unix_read_back("Makefile", &recall), ExistingMakefile::OURS);
    // Without left names the program's three and the library's two remain, while the answers still
    // count all three sources, the ignored one included.
    EXPECT_EQ(split(recall.built).size(), 5u);
    EXPECT_EQ(recall.answers.size, 3u);
}

// The old makefile accounts for eight names. both.o and both.d are still built by the new one,
// gone.d is now a directory and cleaned.o is not on disk, which leaves four.
TEST_F(UnixWatch, LeftIsWhatWasBuiltThatThisMakefileDoesNotBuildAndIsStillHere)
{
    FileNode gone = node("gone.c", ExeProgram, nullptr);
    FileNode was_program = node("both.c", ExeProgram, &gone);
    write_ours(&was_program, {"older.o", "cleaned.o"});
    lay({{"both", ""}, {"both.o", ""}, {"gone", ""}, {"gone.o", ""}, {"older.o", ""}});
    mkdir("gone.d", 0777);  // not what was built
    ASSERT_EQ(gen_unix_read_back("Makefile", &recall), ExistingMakefile::OURS);

    // The same source, now a library: its object is still built but the program "both" no longer
    // is.
    FileNode now_library = node("both.c", ProjectLibrary, nullptr);
    const MakeJob job = {&unix_default_settings, &now_library, {}};
    gen_unix_find_left(&recall, &job, &left);
    EXPECT_EQ(split(left), (std::vector<std::string>{"both", "gone", "gone.o", "older.o"}));
}

TEST_F(UnixWatch, ARerunKeepsWhatARemovedSourceBuiltForCleanEvenFromTheDefaults)
{
    // Each question starts on the program, which Enter takes.
    lay({{"main.c", "int main(void) { return 0; }\n"}, {"tool.c", "int main(void) { return 0; }\n"}});
    // One answer for each source. Both end up as programs, as the bare main and tool in the clean
    // rule show.
    keys(ACCEPT_PANEL + AS_LIBRARY + AS_LIBRARY + FINISH);
    gen_run(&gen_unix_format);
    // Both runs share one process, so the state is reset to make the next one learn of tool from
    // the Makefile alone.
    gen_reset_state(&gen_unix_format);
    // Nothing is compiled here, so the built files are put in place by hand. tool.d is left out on
    // purpose and must not appear among the left names.
    lay({{"tool", ""}, {"tool.o", ""}});
    std::remove("tool.c");

    // The second round reads the Makefile written by the first, which no longer has tool.c among
    // its sources. Its names can then come only from the "# left" lines, so this also checks that
    // they are handed on from one makefile to the next.
    for (bool from_defaults : {false, true}) {
        SCOPED_TRACE(from_defaults);
        // main.c is asked again only from the defaults.
        keys(ACCEPT_PANEL + (from_defaults ? AS_LIBRARY : Keys{}) + FINISH);
        gen_run(&gen_unix_format, from_defaults);
        // Leftover keys would mean that fewer questions were asked than expected.
        EXPECT_EQ(headless_keys_left(), 0);
        gen_reset_state(&gen_unix_format);
        std::string made = file_bytes("Makefile");
        EXPECT_NE(unix_rules(made).find(
                      "\nclean:\n\trm -f main main.o main.d tool tool.o .braxol.deps .braxol.compile .braxol.link\n"),
                  std::string::npos)
            << made;
        EXPECT_NE(unix_record(made).find("# left \"tool\"\n# left \"tool.o\"\n# end crc32 "), std::string::npos);
    }

    // Once clean has removed them, a rerun forgets them.
    std::remove("tool");
    // With neither file on disk, both names must drop out of the clean rule and the record alike.
    std::remove("tool.o");
    keys(ACCEPT_PANEL + FINISH);
    gen_run(&gen_unix_format);
    std::string made = file_bytes("Makefile");
    EXPECT_NE(unix_rules(made).find("\nclean:\n\trm -f main main.o main.d .braxol.deps .braxol.compile .braxol.link\n"),
              std::string::npos)
        << made;
    EXPECT_EQ(unix_record(made).find("# left"), std::string::npos);
}

}  // namespace
