// compile_commands.json beside the --unix makefile: its bytes for names
// that JSON must escape, the compiler's words as make and the shell make them
// of the settings and the environment (and the runs that cannot tell them),
// the makefile's target that writes it again, and the files it is never
// written over.
#include "generator/unix/unix_compdb.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../gen_fixture.h"
#include "generator/unix/makefile_unix.h"
#include "testlib/dos_fault.h"
#include "unix_fixture.h"

namespace {

using ::testing::ExitedWithCode;

class UnixCompdb : public GenDir {
protected:
    void SetUp() override
    {
        format = &gen_unix_format;
        GenDir::SetUp();
        for (const char *name : {"CFLAGS", "CPPFLAGS"}) {
            const char *value = std::getenv(name);
            saved.emplace_back(name, value != nullptr ? value : "");
            set.push_back(value != nullptr);
            unsetenv(name);
        }
    }
    void TearDown() override
    {
        for (std::size_t i = 0; i < saved.size(); ++i) {
            if (set[i])
                setenv(saved[i].first.c_str(), saved[i].second.c_str(), 1);
            else
                unsetenv(saved[i].first.c_str());
        }
        GenDir::TearDown();
    }
    std::vector<std::pair<std::string, std::string>> saved;
    std::vector<bool> set;
};
using UnixCompdbDeathTest = UnixCompdb;

std::string here()
{
    char dir[4096];
    return getcwd(dir, sizeof dir) != nullptr ? dir : "";
}

// The run's directory as a JSON string's contents, for a name of plain bytes.
std::string entry(const std::string &dir, const std::string &file, const std::string &output,
                  const std::string &arguments)
{
    return "{\"directory\": \"" + dir + "\", \"file\": \"" + file + "\", \"output\": \"" + output +
           "\", \"arguments\": [" + arguments + "]}";
}

// The makefile's target and its program taken off, and the checksum of the
// file as 00000000.
std::string compdb_target(const std::string &makefile)
{
    std::size_t start = makefile.find("# compile_commands.json, for clangd");
    std::size_t end = makefile.find("\nclean:", start);
    if (start == std::string::npos || end == std::string::npos)
        return "";
    std::string text = makefile.substr(start, end - start);
    std::size_t crc = text.find("crc32 ") + 6;
    return text.replace(crc, 8, "00000000");
}

// Names JSON escapes, in a directory whose name holds the rest: a quote, a
// backslash, a control byte, bytes that are not UTF-8 and some that are.
TEST_F(UnixCompdb, EntriesForEveryCompiledSourceEscapedAsJson)
{
    const std::string dir = "d\\q\"\x01\x7f\xff\xc3\xa9\xe2\x82\xac\xed\xa0\x80";
    ASSERT_EQ(mkdir(dir.c_str(), 0777), 0);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    const std::string parent = here().substr(0, here().size() - dir.size());
    lay({{"-X.C", ""},
         {"a.c", "#include \"x.h\"\nint main(void) { return 0; }\n"},
         {"notes.c", ""},
         {"q\"\xe9.c", ""},
         {"x.h", ""}});
    setenv("CPPFLAGS", "-Iinc '-DQ=\"a b\"'", 1);
    setenv("CFLAGS", "-g\t\"-DB=\\\\\x02\"", 1);
    keys(ACCEPT_PANEL + answer_keys_from_any(ProjectLibrary) + answer_keys_from_any(ExeProgram) + AS_IGNORED +
         answer_keys_from_any(ProjectLibrary) + FINISH);
    gen_run(format);
    EXPECT_EQ(headless_keys_left(), 0);
    const std::string d = parent + "d\\\\q\\\"\\u0001\\u007f\\udcff\xc3\xa9\xe2\x82\xac\\udced\\udca0\\udc80";
    const std::string words =
        "\"cc\", \"-c\", \"-O2\", \"-Wall\", \"-Iinc\", \"-DQ=\\\"a b\\\"\", \"-g\", \"-DB=\\\\\\u0002\", ";
    EXPECT_EQ(
        file_bytes("compile_commands.json"),
        "[\n" + entry(d, "-X.C", "-X.o", words + "\"-o\", \"./-X.o\", \"-x\", \"c\", \"./-X.C\"") + ",\n" +
            entry(d, "a.c", "a.o", words + "\"-o\", \"a.o\", \"a.c\"") + ",\n" +
            entry(d, "q\\\"\\udce9.c", "q\\\"\\udce9.o", words + "\"-o\", \"q\\\"\\udce9.o\", \"q\\\"\\udce9.c\"") +
            "\n]\n");
    EXPECT_EQ(messages_shown(), std::vector<std::string>{"The MAKE rules have been placed in file Makefile."});
    ASSERT_EQ(chdir(".."), 0);
}

// The makefile's target names each compiled source as the compile rules do,
// and its comment the checksum of the file the run wrote.
TEST_F(UnixCompdb, TheMakefilesTarget)
{
    lay({{"-X.C", ""}, {"it's.c", "int main(void) { return 0; }\n"}, {"a#b.c", ""}});
    keys(ACCEPT_PANEL + answer_keys_from_any(ProjectLibrary) + answer_keys_from_any(ProjectLibrary) +
         answer_keys_from_any(ExeProgram) + FINISH);
    gen_run(format);
    std::string makefile = file_bytes("Makefile");
    EXPECT_EQ(compdb_target(makefile),
              "# compile_commands.json, for clangd and the editors that read it: braxol wrote it with crc32 "
              "00000000\n"
              "# make compile_commands.json writes it again from CC, OBJ_OPTIONS, CPPFLAGS\n"
              "# and CFLAGS as make has them (make compile_commands.json CC=clang).\n"
              "compile_commands.json:\n"
              "\t@set -- $(CC) $(OBJ_OPTIONS) $(CPPFLAGS) $(CFLAGS); \\\n"
              "\ttmp=.compile_commands.json.$$$$; trap 'rm -f \"$$tmp\"; exit 1' 1 2 15; \\\n"
              "\tif LC_ALL=C awk '$(COMPILE_COMMANDS_AWK)' \"$$(pwd -P)\" 3 \\\n"
              "\t  ./-X.o ./-X.C x \\\n"
              "\t  'a#b.o' 'a#b.c' c \\\n"
              "\t  'it'\\''s.o' 'it'\\''s.c' c \\\n"
              "\t  \"$$@\" >\"$$tmp\"; then mv -f \"$$tmp\" compile_commands.json; \\\n"
              "\telse rm -f \"$$tmp\"; exit 1; fi\n");
    char crc[16];
    std::string json = file_bytes("compile_commands.json");
    std::snprintf(crc, sizeof crc, "crc32 %08x\n", static_cast<unsigned>(crc32_update(0, json.data(), json.size())));
    EXPECT_NE(makefile.find(crc), std::string::npos) << crc;
    EXPECT_NE(makefile.find("\n.PHONY: all install uninstall check clean compile_commands.json\n"), std::string::npos);
}

// The compiler's words from CFLAGS (make expands it before the shell reads
// it), or, when braxol cannot tell them as make and the shell would, no
// entries and the reason.
TEST_F(UnixCompdb, TheCompilersWordsOrWhyThereAreNone)
{
    const struct {
        const char *cflags;
        const char *words;   // after cc -c -O2 -Wall, before -o; null: none
        const char *reason;  // when there are none
    } cases[] = {
        {"  -g   -O0 ", "\"-g\", \"-O0\", ", nullptr},
        {"'' -DA='x y'\\ z \"\\$$\\`\\\"\\\\\\n\"", "\"\", \"-DA=x y z\", \"$`\\\"\\\\\\\\n\", ", nullptr},
        {"-DL=$(PROJECT_LIBRARY) '$$x' $(LINK_PREFIX) ${bindir}",
         "\"-DL=libproject.a\", \"$x\", \"cc\", "
         "\"/usr/local/bin\", ",
         nullptr},
        {"-DH=$(BRAXOL_TEST_SET)", "\"-DH=set\", \"here\", ", nullptr},  // make's text, the shell's words
        {"$(shell pwd)", nullptr, "a make function or substitution in CFLAGS"},
        {"$(BRAXOL_TEST_UNSET)", nullptr, "a make variable braxol cannot see in BRAXOL_TEST_UNSET"},
        {"-o$@", nullptr, "a $ that make expands by itself in CFLAGS"},
        {"\"$$HOME\"", nullptr, "a $ or ` the shell expands"},
        {"`pwd`", nullptr, "a $ or ` the shell expands"},
        {"-I*", nullptr, "a wildcard the shell expands"},
        {"-DA='x", nullptr, "a quote that is not closed"},
        {"-g;rm", nullptr, "a sign that ends the command for the shell"},
        {"~/inc", nullptr, "a ~ the shell expands"},
        {"-DA=\"a\nb\"", nullptr, "a line end"},
    };
    setenv("BRAXOL_TEST_SET", "set here", 1);
    unsetenv("BRAXOL_TEST_UNSET");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cflags);
        char dir[] = "case_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        ASSERT_EQ(chdir(dir), 0);
        gen_reset_state(format);
        tap.shots.clear();
        put_file("a.c", "");
        setenv("CFLAGS", c.cflags, 1);
        keys(ACCEPT_PANEL + AS_LIBRARY + Keys(c.words != nullptr ? 0 : 1, KEY_ESC) + FINISH);
        gen_run(format);
        EXPECT_EQ(headless_keys_left(), 0);
        std::string json = file_bytes("compile_commands.json");
        std::vector<std::string> wanted = {"The MAKE rules have been placed in file Makefile."};
        if (c.words != nullptr) {
            EXPECT_EQ(json, "[\n" +
                                entry(here(), "a.c", "a.o",
                                      std::string("\"cc\", \"-c\", \"-O2\", \"-Wall\", ") + c.words +
                                          "\"-o\", \"a.o\", \"a.c\"") +
                                "\n]\n");
        } else {
            EXPECT_EQ(json, "[\n]\n");
            wanted.insert(wanted.begin(), std::string("compile_commands.json lists no files: braxol cannot tell "
                                                      "the compiler's words (") +
                                              c.reason +
                                              "); make compile_commands.json writes it as the shell splits them.");
        }
        EXPECT_EQ(messages_shown(), wanted);
        ASSERT_EQ(chdir(".."), 0);
    }
    unsetenv("BRAXOL_TEST_SET");
}

// OBJ OPTIONS as typed on the panel: the macro block's own variables are
// expanded; a '#', which make takes for a comment's start, is not guessed at.
TEST_F(UnixCompdb, ObjOptionsFromThePanel)
{
    const struct {
        const char *typed;
        const char *words;   // null: no entries
        const char *reason;  // then
    } cases[] = {
        {" -I$(LIBRARIAN_NAME)", "\"-Wall\", \"-Iar\", \"-o\"", nullptr},
        {" -DX=1#2", nullptr, "(a # that make reads as a comment in OBJ_OPTIONS)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        char dir[] = "case_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        ASSERT_EQ(chdir(dir), 0);
        gen_reset_state(format);
        tap.shots.clear();
        put_file("a.c", "");
        Keys typed = {KEY_DOWN, KEY_END};
        for (const char *p = c.typed; *p != '\0'; ++p)
            typed.push_back(static_cast<std::uint8_t>(*p));
        keys(typed + ACCEPT_PANEL + AS_LIBRARY + Keys(c.words != nullptr ? 0 : 1, KEY_ESC) + FINISH);
        gen_run(format);
        std::string json = file_bytes("compile_commands.json");
        if (c.words != nullptr) {
            EXPECT_NE(json.find(c.words), std::string::npos) << json;
        } else {
            EXPECT_EQ(json, "[\n]\n");
            std::vector<std::string> shown = messages_shown();
            ASSERT_FALSE(shown.empty());
            EXPECT_NE(shown[0].find(c.reason), std::string::npos) << shown[0];
        }
        ASSERT_EQ(chdir(".."), 0);
    }
}

// A rerun replaces the file its makefile vouches for, and nothing else:
// not a file of the user's, one changed since, nor what a link names.
TEST_F(UnixCompdb, WrittenOnlyOverTheOneBraxolWrote)
{
    put_file("a.c", "");
    run_answering({ProjectLibrary}, {}, format);
    const std::string first = file_bytes("compile_commands.json");
    put_file("b.c", "");
    gen_reset_state(format);
    tap.shots.clear();
    keys(ACCEPT_PANEL + Keys(1, KEY_ENTER) + FINISH);
    gen_run(format);
    EXPECT_EQ(headless_keys_left(), 0);
    const std::string second = file_bytes("compile_commands.json");
    EXPECT_NE(second.find("\"file\": \"b.c\""), std::string::npos) << second;
    EXPECT_EQ(messages_shown().size(), 1u);

    const std::string left =
        "compile_commands.json is not the one braxol wrote and is left alone: make "
        "compile_commands.json writes it.";
    const struct {
        const char *what;
        void (*lay_it)(const std::string &ours);
        const char *message;
    } cases[] = {
        {"the user's own", [](const std::string &) { put_file("compile_commands.json", "[]\n"); }, nullptr},
        {"changed since",
         [](const std::string &ours) { put_file("compile_commands.json", ours.substr(0, ours.size() - 2) + " ]\n"); },
         nullptr},
        {"a link",
         [](const std::string &) {
             std::remove("compile_commands.json");
             ASSERT_EQ(symlink("elsewhere.json", "compile_commands.json"), 0);
         },
         "compile_commands.json is not a plain file and is left alone."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.lay_it(second);
        struct stat before {};
        ASSERT_EQ(lstat("compile_commands.json", &before), 0);
        std::string bytes = S_ISREG(before.st_mode) ? file_bytes("compile_commands.json") : "";
        gen_reset_state(format);
        tap.shots.clear();
        keys(ACCEPT_PANEL + Keys{KEY_ESC} + FINISH);
        gen_run(format);
        EXPECT_EQ(headless_keys_left(), 0);
        std::vector<std::string> shown = messages_shown();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0], c.message != nullptr ? c.message : left);
        if (S_ISREG(before.st_mode)) {
            EXPECT_EQ(file_bytes("compile_commands.json"), bytes);
        }
        EXPECT_FALSE(exists("elsewhere.json"));
    }
}

// A file that cannot be put in place ends the run as the makefile's would,
// before the makefile is placed: both as they were, no temporary file.
TEST_F(UnixCompdbDeathTest, AFailedRenameEndsWithTheWriteError)
{
    put_file("a.c", "");
    run_answering({ProjectLibrary}, {}, format);
    const std::string makefile = file_bytes("Makefile");
    const std::string compdb = file_bytes("compile_commands.json");
    put_file("b.c", "");
    gen_reset_state(format);
    keys(ACCEPT_PANEL + Keys(2, KEY_ENTER) + Keys(4, KEY_ESC));
    EXPECT_EXIT(
        {
            dos_fail_nth(DosCall::RENAME, 1);
            gen_run(format);
        },
        ExitedWithCode(EXIT_WRITE_ERROR),
        "^WRITE ERROR on compile_commands.json: it is left as it was \\(Permission denied\\)\\.\n$");
    EXPECT_EQ(file_bytes("Makefile"), makefile);
    EXPECT_EQ(file_bytes("compile_commands.json"), compdb);
    EXPECT_FALSE(exists("Makefile.old"));
    for (const char *name : {".braxol-", ".compile_commands"})
        EXPECT_NE(system((std::string("ls -a | grep -q '^") + name + "'").c_str()), 0) << name;
}

}  // namespace
