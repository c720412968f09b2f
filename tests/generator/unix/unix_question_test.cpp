// What the Unix format changes in the shared phases, in whole runs: the item
// each question starts on, names shown as they are on disk, and sources up
// to 16 MiB read whole; the DOS format beside it keeps the first item,
// upper-case names and its own limit.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "../gen_fixture.h"
#include "generator/dos/include_scan.h"
#include "generator/unix/makefile_unix.h"
#include "generator/unix/unix_deps.h"
#include "unix_fixture.h"

namespace {

class UnixRun : public GenDir {
protected:
    void SetUp() override
    {
        format = &gen_unix_format;
        GenDir::SetUp();
    }
};
using UnixRunDeathTest = UnixRun;
using DosRun = GenDir;

Keys enters(std::size_t n) { return Keys(n, KEY_ENTER); }

const std::vector<std::pair<std::string, std::string>> SOURCES = {
    {"calc.c", "#include <stdio.h>\nint main(void) { return 0; }\n"},
    {"decl.c", "int main(void);\nint again(void) { return main(); }\n"},
    {"knr.c", "main(argc, argv)\nint argc;\nchar **argv;\n{\n}\n"},
    {"note.c", "/* int main(void) { } */\nconst char *s = \"int main(void) {\";\n"},
    {"util.h", "int util(void);\n"},
};

TEST_F(UnixRun, AFileThatDefinesMainStartsOnTheProgramAnyOtherOnTheLibrary)
{
    lay(SOURCES);
    keys(ACCEPT_PANEL + enters(SOURCES.size()) + FINISH);
    gen_run(format);
    EXPECT_EQ(questions_started(), (std::vector<std::pair<std::string, std::int16_t>>{
                                       {"calc.c", ExeProgram},
                                       {"decl.c", ProjectLibrary},
                                       {"knr.c", ExeProgram},
                                       {"note.c", ProjectLibrary},
                                       {"util.h", ProjectLibrary},
                                   }));
    std::string text = file_bytes("Makefile");
    EXPECT_NE(text.find("\nall: calc knr\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t$(LIBRARIAN_PREFIX) decl.o note.o util.o $(LIBRARIAN_SUFFIX)\n"), std::string::npos);
}

TEST_F(DosRun, EveryQuestionStartsOnTheLibrary)
{
    lay(SOURCES);
    keys(ACCEPT_PANEL + enters(SOURCES.size()) + FINISH);
    gen_run(format);
    EXPECT_EQ(questions_started(), (std::vector<std::pair<std::string, std::int16_t>>{
                                       {"CALC.C", ProjectLibrary},
                                       {"DECL.C", ProjectLibrary},
                                       {"KNR.C", ProjectLibrary},
                                       {"NOTE.C", ProjectLibrary},
                                       {"UTIL.H", ProjectLibrary},
                                   }));
    EXPECT_NE(file_bytes("TMP1.$$$").find("# NUMBER OF EXE FILES:      0\r\n"), std::string::npos);
}

// The question's title, the scan's pop-up and the viewer's title; back from
// the viewer, the question starts on its first answer again.
TEST_F(UnixRun, NamesAreShownAsOnDisk)
{
    lay({{"Calc.c", "int main(void) { return 0; }\n"}, {"lower.h", "int x;\n"}});
    keys(ACCEPT_PANEL + Keys{KEY_DOWN, KEY_ENTER, KEY_ESC, KEY_ENTER, KEY_ENTER} + FINISH);
    gen_run(format);
    EXPECT_EQ(questions_started(), (std::vector<std::pair<std::string, std::int16_t>>{
                                       {"Calc.c", ExeProgram}, {"Calc.c", ExeProgram}, {"lower.h", ProjectLibrary}}));
    // The scan's one pop-up names the first file it reads.
    EXPECT_TRUE(was_written("Scanning Calc.c"));
    bool viewed = false;
    for (const Shot &s : tap.shots)
        viewed = viewed || viewer_title(s) == "Calc.c";
    EXPECT_TRUE(viewed);
    EXPECT_NE(file_bytes("Makefile").find("\nCalc: Calc.o $(PROJECT_LIBRARY)\n"), std::string::npos);
}

TEST_F(DosRun, NamesAreShownUpperCased)
{
    lay({{"Calc.c", "int main(void) { return 0; }\n"}, {"lower.h", "int x;\n"}});
    keys(ACCEPT_PANEL + AS_VIEW + Keys{KEY_ESC} + AS_PROGRAM + AS_LIBRARY + FINISH);
    gen_run(format);
    EXPECT_EQ(questions_asked(), (std::vector<std::string>{"CALC.C", "CALC.C", "LOWER.H"}));
    EXPECT_TRUE(was_written("Scanning CALC.C"));
    bool viewed = false;
    for (const Shot &s : tap.shots)
        viewed = viewed || viewer_title(s) == "CALC.C";
    EXPECT_TRUE(viewed);
}

TEST_F(UnixRunDeathTest, AnOpenErrorNamesTheFileAsOnDisk)
{
    put_file("a.c", "");
    ASSERT_EQ(mkdir("Sub.c", 0755), 0);
    keys(ACCEPT_PANEL + Keys{KEY_ESC});
    EXPECT_EXIT(
        {
            std::atexit(print_last_box);
            gen_run(format);
        },
        testing::ExitedWithCode(EXIT_SOURCE_OPEN),
        "^OPEN ERROR on Sub\\.c\n\\[box: OPEN ERROR on Sub\\.c Press ESC\\]");
}

// A file of the given size whose last line includes header.
std::string ending_in_include(std::size_t size, const std::string &header)
{
    std::string tail = "\n#include \"" + header + "\"\n";
    std::string text;
    text.reserve(size);
    while (text.size() + 16 + tail.size() <= size)
        text += "/* filler */\n  ";
    text += std::string(size - text.size() - tail.size(), ' ');
    return text + tail;
}

constexpr std::size_t LARGEST = UNIX_DEPS_FILE_MAX;

// A 1 MiB source, and one of exactly the largest size, are read whole: the
// includes on their last lines take those headers out of the questions and
// into the rules. One byte more is too large, and left out with a message.
TEST_F(UnixRun, SourcesUpToTheLargestSizeAreReadWhole)
{
    std::string big = ending_in_include(std::size_t{1} << 20, "tail.h");
    big.replace(0, 30, "int main(void) { return 0; } ");
    lay({{"big.c", big},
         {"edge.c", ending_in_include(LARGEST, "edge.h")},
         {"over.c", ending_in_include(LARGEST + 1, "over.h")},
         {"tail.h", ""},
         {"edge.h", ""},
         {"over.h", ""}});
    keys(ACCEPT_PANEL + Keys{KEY_ESC} + enters(3) + FINISH);
    gen_run(format);
    EXPECT_EQ(questions_started(), (std::vector<std::pair<std::string, std::int16_t>>{
                                       {"big.c", ExeProgram}, {"edge.c", ProjectLibrary}, {"over.h", ProjectLibrary}}));
    std::string text = file_bytes("Makefile");
    EXPECT_NE(text.find("\nbig.o: big.c tail.h\n"), std::string::npos) << text.substr(0, 2000);
    EXPECT_NE(text.find("\nedge.o: edge.c edge.h\n"), std::string::npos);
    // Known to the watch, which therefore never calls it new.
    EXPECT_EQ(unix_rules(text).find("over.c"), std::string::npos);
    EXPECT_NE(unix_watch(text).find("\t'over.c' \\\n"), std::string::npos);
    EXPECT_EQ(messages_shown(), (std::vector<std::string>{"over.c is too large, ignored",
                                                          "The MAKE rules have been placed in file Makefile."}));
}

TEST_F(DosRun, SourcesOverItsLimitAreLeftOut)
{
    lay({{"big.c", ending_in_include(MAX_SOURCE_SIZE + 1, "tail.h")},
         {"fits.c", ending_in_include(MAX_SOURCE_SIZE, "fits.h")},
         {"tail.h", ""},
         {"fits.h", ""}});
    keys(ACCEPT_PANEL + Keys{KEY_ESC} + enters(2) + FINISH);
    gen_run(format);
    EXPECT_EQ(questions_asked(), (std::vector<std::string>{"FITS.C", "TAIL.H"}));
    EXPECT_EQ(messages_shown().front(), "big.c is too large, ignored");
}

}  // namespace
