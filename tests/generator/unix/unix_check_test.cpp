// Test programs in the Unix format: the question's fifth answer and its
// letters, the guess from a file's name, the rules (built by check alone,
// never installed, cleaned, on the link record), check's order and quoting,
// and the record a rerun reads the answer back from.
#include "generator/unix/unix_check.h"

#include <string>
#include <utility>
#include <vector>

#include "../gen_fixture.h"
#include "generator/unix/makefile_unix.h"
#include "unix_fixture.h"

namespace {

class UnixCheck : public GenDir {
protected:
    void SetUp() override
    {
        format = &gen_unix_format;
        GenDir::SetUp();
    }
};

const Keys AS_TEST = {KEY_END, KEY_UP, KEY_ENTER};
const char MAIN[] = "int main(void) { return 0; }\n";

// The makefile's text from start to the first blank line after it.
std::string section(const std::string &text, const std::string &start)
{
    std::size_t at = text.find(start);
    if (at == std::string::npos)
        return "";
    std::size_t end = text.find("\n\n", at);
    return text.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
}

TEST(UnixCheckNames, ATestsNameStartsWithTestOrEndsInUnderscoreOrDashTest)
{
    const std::pair<const char *, bool> cases[] = {
        {"test.c", true},           {"tests.c", true},   {"test_json.c", true}, {"parse_test.c", true},
        {"parse-test.c", true},     {"TEST.C", true},    {"Json_Test.c", true}, {"_test.c", true},
        {"sub/test_x.c", true},     {"latest.c", false}, {"contest.c", false},  {"x_test_util.c", false},
        {"x.test.c", false},        {"mytest.c", false}, {"tes.c", false},      {"x_tset.c", false},
        {"test_dir/main.c", false}, {"x_test", true},
    };
    for (const auto &[name, test] : cases)
        EXPECT_EQ(gen_unix_named_as_test(name), test) << name;
}

// Only a file that also defines main starts on the test answer; the rest
// as before. The question has the fifth item before IGNORE THIS FILE.
TEST_F(UnixCheck, AFileNamedAsATestThatDefinesMainStartsOnTheTestAnswer)
{
    lay({{"latest.c", MAIN},
         {"parse-test.c", MAIN},
         {"test_util.c", "int util(void) { return 1; }\n"},
         {"test.c", MAIN}});
    keys(ACCEPT_PANEL + Keys(4, KEY_ENTER) + FINISH);
    gen_run(format);
    EXPECT_EQ(questions_started(),
              (std::vector<std::pair<std::string, std::int16_t>>{{"latest.c", ExeProgram},
                                                                 {"parse-test.c", TestProgram},
                                                                 {"test.c", TestProgram},
                                                                 {"test_util.c", ProjectLibrary}}));
    bool in_order = false;
    for (const Shot &s : tap.shots)
        for (std::size_t r = 0; r + 2 < s.rows.size(); ++r)
            in_order = in_order || (s.rows[r].find("VIEW THIS FILE") != std::string::npos &&
                                    s.rows[r + 1].find("COMPILE INTO A TEST PROGRAM") != std::string::npos &&
                                    s.rows[r + 2].find("IGNORE THIS FILE") != std::string::npos);
    EXPECT_TRUE(in_order);
    EXPECT_NE(unix_record(file_bytes("Makefile"))
                  .find("# file program \"latest.c\"\n# file test \"parse-test.c\"\n# file test \"test.c\"\n"
                        "# file library \"test_util.c\"\n"),
              std::string::npos);
}

// C moves to the next COMPILE item, round to the first; V and I still reach
// VIEW and IGNORE.
TEST_F(UnixCheck, TheLettersOfTheItemsKeepTheirMeaning)
{
    lay({{"a.c", ""}, {"b.c", ""}, {"c.c", ""}, {"d.c", ""}});
    keys(ACCEPT_PANEL + Keys{'c', 'c', KEY_ENTER} + Keys{'v', KEY_ENTER, KEY_ESC, 'i', KEY_ENTER} +
         Keys{'i', 'c', KEY_ENTER} + Keys{'c', KEY_ENTER} + FINISH);
    gen_run(format);
    EXPECT_EQ(headless_keys_left(), 0);
    bool viewed = false;
    for (const Shot &s : tap.shots)
        viewed = viewed || viewer_title(s) == "b.c";
    EXPECT_TRUE(viewed);
    EXPECT_NE(unix_record(file_bytes("Makefile"))
                  .find("# file test \"a.c\"\n# file ignored \"b.c\"\n# file library \"c.c\"\n"
                        "# file program \"d.c\"\n"),
              std::string::npos);
}

// Test programs link as programs do, on the link record, but only check
// asks for them: in the order of their names (ab before ab-c, though ab-c.c
// comes first), each named as make and the shell read it.
TEST_F(UnixCheck, TestProgramsAreBuiltByCheckAloneAndCleaned)
{
    lay({{"-t_test.c", MAIN},
         {"a#b_test.c", MAIN},
         {"ab-c.c", MAIN},
         {"ab.c", MAIN},
         {"main.c", MAIN},
         {"util.c", ""}});
    keys(ACCEPT_PANEL + Keys{KEY_ENTER, KEY_ENTER} + AS_TEST + AS_TEST + Keys{KEY_ENTER, KEY_ENTER} + FINISH);
    gen_run(format);
    std::string text = unix_rules(file_bytes("Makefile"));
    EXPECT_EQ(section(text, "all:"), "all: main\n");
    EXPECT_EQ(section(text, "install:"),
              "install: all\n\tmkdir -p $(DESTDIR)$(bindir)\n"
              "\t$(INSTALL_PROGRAM) -m 755 main $(DESTDIR)$(bindir)/main\n");
    EXPECT_EQ(section(text, "uninstall:"), "uninstall:\n\trm -f $(DESTDIR)$(bindir)/main\n");
    EXPECT_EQ(section(text, "ab: "),
              "ab: ab.o $(PROJECT_LIBRARY)\n\t$(LINK_PREFIX) $(EXE_OPTIONS) $(LDFLAGS) -o ab "
              "ab.o $(PROJECT_LIBRARY) $(LINK_SUFFIX) $(LDLIBS)\n");
    EXPECT_EQ(section(text, "ab.o: "),
              "ab.o: ab.c\n\t$(CC) $(OBJ_OPTIONS) $(DEPFLAGS) $(CPPFLAGS) $(CFLAGS) -o ab.o "
              "ab.c\n");
    EXPECT_EQ(section(text, "-t_test.o a"),
              "-t_test.o a\\#b_test.o ab-c.o ab.o main.o util.o: .braxol.compile\n"
              "$(BRAXOL_COMPILE): -t_test.o a\\#b_test.o ab-c.o ab.o main.o util.o\n"
              "-t_test a\\#b_test ab-c ab main: .braxol.link\n$(BRAXOL_LINK): -t_test a\\#b_test ab-c ab main\n"
              "$(PROJECT_LIBRARY): .braxol.archive\n$(BRAXOL_ARCHIVE): $(PROJECT_LIBRARY) -t_test a\\#b_test ab-c ab "
              "main\n");
    EXPECT_EQ(section(text, "clean:"),
              "clean:\n\trm -f ./-t_test 'a#b_test' ab-c ab main ./-t_test.o 'a#b_test.o' ab-c.o ab.o main.o util.o "
              "./-t_test.d 'a#b_test.d' ab-c.d ab.d main.d util.d $(PROJECT_LIBRARY) .braxol.deps .braxol.compile "
              ".braxol.link .braxol.archive\n");
    const char *check =
        "# make check builds the test programs and runs each from this directory, in\n"
        "# the order of their names; the first that fails stops it.\n"
        "check: all -t_test a\\#b_test ab ab-c\n"
        "\t@printf '%s\\n' -t_test; ./-t_test || { s=$$?; printf '%s failed (status %s)\\n' -t_test \"$$s\" >&2; "
        "exit 1; }\n"
        "\t@printf '%s\\n' 'a#b_test'; ./'a#b_test' || { s=$$?; printf '%s failed (status %s)\\n' 'a#b_test' "
        "\"$$s\" >&2; exit 1; }\n"
        "\t@printf '%s\\n' ab; ./ab || { s=$$?; printf '%s failed (status %s)\\n' ab \"$$s\" >&2; exit 1; }\n"
        "\t@printf '%s\\n' ab-c; ./ab-c || { s=$$?; printf '%s failed (status %s)\\n' ab-c \"$$s\" >&2; exit 1; }\n"
        "\n.PHONY: all install uninstall check clean compile_commands.json\n";
    EXPECT_NE(text.find(std::string(".braxol.archive\n\n") + check), std::string::npos) << text;
    std::string json = file_bytes("compile_commands.json");
    for (const char *source : {"-t_test.c", "a#b_test.c", "ab-c.c", "ab.c"})
        EXPECT_NE(json.find(std::string("\"file\": \"") + source + "\""), std::string::npos) << source;
}

// With nothing else compiled, the test still has its records, and all has
// nothing to make.
TEST_F(UnixCheck, ATestAloneStillHasItsCommandRecords)
{
    lay({{"t_test.c", MAIN}});
    keys(ACCEPT_PANEL + Keys{KEY_ENTER} + FINISH);
    gen_run(format);
    std::string text = unix_rules(file_bytes("Makefile"));
    EXPECT_EQ(section(text, "all:"), "all:\n");
    EXPECT_NE(text.find("\nBRAXOL_LINK      != "), std::string::npos);
    EXPECT_NE(text.find("\nt_test: .braxol.link\n$(BRAXOL_LINK): t_test\n"), std::string::npos);
    EXPECT_EQ(section(text, "clean:"),
              "clean:\n\trm -f t_test t_test.o t_test.d .braxol.deps .braxol.compile "
              ".braxol.link\n");
    EXPECT_NE(text.find("\ncheck: all t_test\n"), std::string::npos);
}

TEST_F(UnixCheck, CheckIsTakenAsATargetName)
{
    lay({{"check.c", MAIN}, {"ok_test.c", MAIN}});
    keys(ACCEPT_PANEL + AS_TEST + AS_TEST + Keys{KEY_ESC} + FINISH);
    gen_run(format);
    EXPECT_EQ(messages_shown(), (std::vector<std::string>{"check.c: target check is taken, ignored",
                                                          "The MAKE rules have been placed in file Makefile."}));
    EXPECT_NE(file_bytes("Makefile").find("\ncheck: all ok_test\n"), std::string::npos);
}

// The record keeps the test answer, and a rerun starts on it; once a test is
// ignored, clean still removes the program it built.
TEST_F(UnixCheck, ARerunStartsOnTheTestAnswerAndCleansATestNoLongerBuilt)
{
    lay({{"x_test.c", MAIN}, {"y.c", MAIN}});
    keys(ACCEPT_PANEL + Keys{KEY_ENTER} + AS_TEST + FINISH);
    gen_run(format);
    EXPECT_NE(unix_record(file_bytes("Makefile")).find("# file test \"x_test.c\"\n# file test \"y.c\"\n"),
              std::string::npos);
    put_file("x_test", "built");
    gen_reset_state(format);
    tap.shots.clear();
    keys(ACCEPT_PANEL + AS_IGNORED + Keys{KEY_ENTER} + FINISH);
    gen_run(format, false, true);  // --ask-all: a rerun asks only new files otherwise
    EXPECT_EQ(questions_started(),
              (std::vector<std::pair<std::string, std::int16_t>>{{"x_test.c", TestProgram}, {"y.c", TestProgram}}));
    std::string text = file_bytes("Makefile");
    EXPECT_EQ(section(unix_rules(text), "clean:"),
              "clean:\n\trm -f y y.o y.d x_test .braxol.deps .braxol.compile .braxol.link\n");
    EXPECT_NE(unix_record(text).find("# file ignored \"x_test.c\"\n# file test \"y.c\"\n# left \"x_test\"\n"),
              std::string::npos);
}

}  // namespace
