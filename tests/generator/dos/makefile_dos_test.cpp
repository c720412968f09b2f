// The makefile byte for byte: the worked example, the first-rule variants,
// edited settings, names holding '$' and base names.
#include "generator/dos/makefile_dos.h"

#include <cstring>
#include <string>

#include "../gen_fixture.h"
#include "generator/dir_search.h"
#include "generator/dos/include_scan.h"

namespace {

using Makefile = GenDir;

// Checks that the makefile starts and ends with the fixed texts and returns what lies between: the
// two count lines and the rules. The checks are EXPECT because the ASSERT forms cannot be used in
// a function that returns a value.
std::string rules_of(const std::string &makefile)
{
    std::string header = MAKEFILE_HEADER;
    std::string trailer = MAKEFILE_TRAILER;
    EXPECT_EQ(makefile.compare(0, header.size(), header), 0) << makefile;
    EXPECT_GE(makefile.size(), header.size() + trailer.size());
    EXPECT_EQ(makefile.substr(makefile.size() - trailer.size()), trailer) << makefile;
    return makefile.substr(header.size(), makefile.size() - header.size() - trailer.size());
}

// Follows two sources and a shared header through the whole run. UTIL.H becomes a dependency of
// both objects, while STDIO.H, an angle include, appears nowhere in the makefile.
TEST_F(Makefile, WorkedExampleByteForByte)
{
    put_file("MAIN.C", "#include \"util.h\"\r\n#include <stdio.h>\r\n\r\nint main(void) { return 0; }\r\n");
    put_file("UTIL.C", "#include \"util.h\"\r\n");
    put_file("UTIL.H", "int util(void);\r\n");
    // Answers are given in the order of the questions: MAIN.C becomes the program and UTIL.C the
    // library member.
    run_answering({ExeProgram, ProjectLibrary});
    // The blanks before some line ends and the lower-case extension in "MAIN.c", beside "MAIN.C"
    // in the command, are part of the expected bytes.
    const std::string expected = std::string(MAKEFILE_HEADER) +
                                 "# NUMBER OF EXE FILES:      1\r\n"
                                 "# NUMBER OF OBJ FILES:      1\r\n"
                                 "\r\n"
                                 "\r\n"
                                 "MAIN.EXE:  MAIN.OBJ $(PROJECT_LIBRARY) \r\n"
                                 "\t$(LINK_PREFIX) MAIN, MAIN,, $(PROJECT_LIBRARY) $(LINK_SUFFIX) \r\n"
                                 "\r\n"
                                 "MAIN.OBJ:  MAIN.c  \\\r\n"
                                 "\tUTIL.H\r\n"
                                 "\t$(COMPILER)  $(OBJ_OPTIONS) MAIN.C\r\n"
                                 "\r\n"
                                 "UTIL.OBJ:  UTIL.c  \\\r\n"
                                 "\tUTIL.H\r\n"
                                 "\t$(COMPILER)  $(OBJ_OPTIONS) UTIL.C\r\n"
                                 "\t$(LIBRARIAN_NAME)  $(PROJECT_LIBRARY) -+ UTIL ,,;\r\n"
                                 "\r\n"
                                 "$(PROJECT_LIBRARY):    \\\r\n"
                                 "\tUTIL.OBJ\r\n" +
                                 MAKEFILE_TRAILER;
    EXPECT_EQ(file_bytes("TMP1.$$$"), expected);
    // UTIL.H is not asked about, because the sources that include it took it out of the inventory.
    EXPECT_EQ(questions_asked(), (std::vector<std::string>{"MAIN.C", "UTIL.C"}));
}

// One set of answers for the same five files, with the text that rules_of should return for it.
struct RuleCase {
    const char *what;
    std::vector<std::int16_t> answers;  // for A.C, B.C, L.C, M.C, X.H
    const char *rules;
};

constexpr std::int16_t LIB = ProjectLibrary;
constexpr std::int16_t EXE = ExeProgram;
constexpr std::int16_t IGN = Ignore;

// The first rule matters because make builds the first target by default. Several programs get a
// COMPLETE rule that lists them all; a single program's own rule comes first; with library members
// only, the library rule moves to the front. Otherwise the library rule stands last, and it is
// missing if there are no members. The OBJ count covers library members only: two programs and one
// member give 2 and 1.
const RuleCase RULES[] = {
    {"every file ignored",
     {IGN, IGN, IGN, IGN, IGN},
     "# NUMBER OF EXE FILES:      0\r\n# NUMBER OF OBJ FILES:      0\r\n\r\n\r\n"},
    {"only library members",
     {IGN, IGN, LIB, LIB, IGN},
     "# NUMBER OF EXE FILES:      0\r\n# NUMBER OF OBJ FILES:      2\r\n\r\n\r\n"
     "# MAKE rule for library only\r\n"
     "$(PROJECT_LIBRARY):    \\\r\n\tL.OBJ  \\\r\n\tM.OBJ\r\n\r\n"
     "L.OBJ:  L.c\r\n\t$(COMPILER)  $(OBJ_OPTIONS) L.C\r\n"
     "\t$(LIBRARIAN_NAME)  $(PROJECT_LIBRARY) -+ L ,,;\r\n\r\n"
     "M.OBJ:  M.c\r\n\t$(COMPILER)  $(OBJ_OPTIONS) M.C\r\n"
     "\t$(LIBRARIAN_NAME)  $(PROJECT_LIBRARY) -+ M ,,;\r\n\r\n"},
    {"one program, no library",
     {EXE, IGN, IGN, IGN, IGN},
     "# NUMBER OF EXE FILES:      1\r\n# NUMBER OF OBJ FILES:      0\r\n\r\n\r\n"
     "A.EXE:  A.OBJ\r\n\t$(LINK_PREFIX) A, A,,  $(LINK_SUFFIX) \r\n\r\n"
     "A.OBJ:  A.c  \\\r\n\tY.H\r\n\t$(COMPILER)  $(OBJ_OPTIONS) A.C\r\n\r\n"},
    {"two programs and a library member",
     {EXE, EXE, LIB, IGN, IGN},
     "# NUMBER OF EXE FILES:      2\r\n# NUMBER OF OBJ FILES:      1\r\n\r\n\r\n"
     "#  MAKE rule to force creation of multiple exe files\r\n"
     "COMPLETE:    \\\r\n\tA.EXE  \\\r\n\tB.EXE\r\n\r\n\r\n"
     "A.EXE:  A.OBJ $(PROJECT_LIBRARY) \r\n\t$(LINK_PREFIX) A, A,, $(PROJECT_LIBRARY) $(LINK_SUFFIX) \r\n\r\n"
     "B.EXE:  B.OBJ $(PROJECT_LIBRARY) \r\n\t$(LINK_PREFIX) B, B,, $(PROJECT_LIBRARY) $(LINK_SUFFIX) \r\n\r\n"
     "A.OBJ:  A.c  \\\r\n\tY.H\r\n\t$(COMPILER)  $(OBJ_OPTIONS) A.C\r\n\r\n"
     "B.OBJ:  B.c  \\\r\n\tA.H  \\\r\n\tB.H\r\n\t$(COMPILER)  $(OBJ_OPTIONS) B.C\r\n\r\n"
     "L.OBJ:  L.c\r\n\t$(COMPILER)  $(OBJ_OPTIONS) L.C\r\n\t$(LIBRARIAN_NAME)  $(PROJECT_LIBRARY) -+ L ,,;\r\n\r\n"
     "$(PROJECT_LIBRARY):    \\\r\n\tL.OBJ\r\n"},
    {"three programs, no library",
     {EXE, EXE, IGN, EXE, IGN},
     "# NUMBER OF EXE FILES:      3\r\n# NUMBER OF OBJ FILES:      0\r\n\r\n\r\n"
     "#  MAKE rule to force creation of multiple exe files\r\n"
     "COMPLETE:    \\\r\n\tA.EXE  \\\r\n\tB.EXE  \\\r\n\tM.EXE\r\n\r\n\r\n"
     "A.EXE:  A.OBJ\r\n\t$(LINK_PREFIX) A, A,,  $(LINK_SUFFIX) \r\n\r\n"
     "B.EXE:  B.OBJ\r\n\t$(LINK_PREFIX) B, B,,  $(LINK_SUFFIX) \r\n\r\n"
     "M.EXE:  M.OBJ\r\n\t$(LINK_PREFIX) M, M,,  $(LINK_SUFFIX) \r\n\r\n"
     "A.OBJ:  A.c  \\\r\n\tY.H\r\n\t$(COMPILER)  $(OBJ_OPTIONS) A.C\r\n\r\n"
     "B.OBJ:  B.c  \\\r\n\tA.H  \\\r\n\tB.H\r\n\t$(COMPILER)  $(OBJ_OPTIONS) B.C\r\n\r\n"
     "M.OBJ:  M.c\r\n\t$(COMPILER)  $(OBJ_OPTIONS) M.C\r\n\r\n"},
    {"a header as a library member",
     {IGN, EXE, IGN, IGN, LIB},
     "# NUMBER OF EXE FILES:      1\r\n# NUMBER OF OBJ FILES:      1\r\n\r\n\r\n"
     "B.EXE:  B.OBJ $(PROJECT_LIBRARY) \r\n\t$(LINK_PREFIX) B, B,, $(PROJECT_LIBRARY) $(LINK_SUFFIX) \r\n\r\n"
     "B.OBJ:  B.c  \\\r\n\tA.H  \\\r\n\tB.H\r\n\t$(COMPILER)  $(OBJ_OPTIONS) B.C\r\n\r\n"
     "X.OBJ:  X.c\r\n\t$(COMPILER)  $(OBJ_OPTIONS) X.H\r\n\t$(LIBRARIAN_NAME)  $(PROJECT_LIBRARY) -+ X ,,;\r\n\r\n"
     "$(PROJECT_LIBRARY):    \\\r\n\tX.OBJ\r\n"},
};

TEST_F(Makefile, FirstRuleAndRuleVariants)
{
    for (const RuleCase &c : RULES) {
        SCOPED_TRACE(c.what);
        // All rows share one directory and one global state, so each starts by clearing both.
        // Removing TMP1.$$$ as well keeps a row from being compared with the output of the row
        // before it.
        gen_reset_state(format);
        for (const char *name : {"TMP1.$$$", "a.c", "b.c", "l.c", "m.c", "x.h", "a.h", "b.h"})
            std::remove(name);
        // No y.h is ever written, yet Y.H is listed as a dependency: the directive decides, not
        // the presence of the file.
        put_file("a.c", "#include \"y.h\"\n");
        // The headers are included in reverse order, and the rule for B.OBJ lists A.H before B.H.
        put_file("b.c", "#include \"b.h\"\n#include \"a.h\"\n#include <stdio.h>\n");
        put_file("l.c", "int l;\n");
        // An empty source is still asked about and gets the same rules as any other.
        put_file("m.c", "");
        // No source includes x.h, so it stays in the inventory and takes the fifth answer. As a
        // library member it is compiled as X.H, while its rule depends on X.c.
        put_file("x.h", "");
        run_answering(c.answers);
        EXPECT_EQ(rules_of(file_bytes("TMP1.$$$")), c.rules);
    }
}

// Calls the format's functions directly, so the settings go in without passing through the panel.
// The order matters: the state from start() serves every later call, the output is opened before
// anything is written, and the scan comes before the rules that use its result.
TEST_F(Makefile, SettingsAreWrittenAsTheyAreEvenEmpty)
{
    put_file("a.c", "");
    // An empty setting keeps its line in the header, with the blank after the equals sign.
    run_state.settings.exe_options[0] = '\0';
    // The prefix is copied into both the header and the library command. Its dollar sign stays
    // single, unlike one in a file name, so make still expands the macro.
    std::strcpy(run_state.settings.librarian_prefix, "ar rcs $(PROJECT_LIBRARY)");
    // With an empty suffix the command still has the blank that separates it from the name, hence
    // "A " before the line end in the last check.
    std::strcpy(run_state.settings.librarian_suffix, "");
    run_state.inventory = gen_build_inventory(format);
    void *state = format->start();
    format->open_output(state, &run_state.output);
    format->write_header(state, &run_state.settings, &run_state.output);
    gen_scan_file(run_state.inventory);
    run_state.inventory->disposition = ProjectLibrary;
    // The counts are filled in by hand because no question was answered; they have to agree with
    // the disposition set above, one library member and no program.
    const MakeJob job = {
        &run_state.settings, run_state.inventory, {.exe_count = 0, .obj_count = 1, .library_used = true}};
    format->write_rules(state, &job, &run_state.output);
    format->release(state);
    // The file is closed before it is read back, and the handle is then set to -1 so that the
    // shared state no longer refers to a closed file.
    ASSERT_EQ(dos_close(run_state.output.file), 0);
    run_state.output.file = -1;
    std::string text = file_bytes("TMP1.$$$");
    EXPECT_NE(text.find("\r\nEXE_OPTIONS      = \r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nLIBRARIAN_PREFIX = ar rcs $(PROJECT_LIBRARY)\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nLIBRARIAN_SUFFIX = \r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t$(COMPILER)  $(OBJ_OPTIONS) A.C\r\n\tar rcs $(PROJECT_LIBRARY) A \r\n\r\n"),
              std::string::npos)
        << text;
}

// In a makefile "$$" stands for one dollar sign, so each one in a name is doubled: "a$$b.h"
// becomes "A$$$$B.H". Left single, "$(HOME).h" would be expanded as a macro. The macros the
// generator writes itself, such as $(PROJECT_LIBRARY), keep their single sign.
TEST_F(Makefile, DollarSignsInNamesAreDoubled)
{
    put_file("$x.c", "#include \"$(HOME).h\"\n#include \"a$$b.h\"\n");
    put_file("lib$.c", "");
    // The dollar sign sorts before letters, so $X.C is asked about first and becomes the program.
    run_answering({ExeProgram, ProjectLibrary});
    EXPECT_EQ(rules_of(file_bytes("TMP1.$$$")),
              "# NUMBER OF EXE FILES:      1\r\n# NUMBER OF OBJ FILES:      1\r\n\r\n\r\n"
              "$$X.EXE:  $$X.OBJ $(PROJECT_LIBRARY) \r\n"
              "\t$(LINK_PREFIX) $$X, $$X,, $(PROJECT_LIBRARY) $(LINK_SUFFIX) \r\n\r\n"
              "$$X.OBJ:  $$X.c  \\\r\n\t$$(HOME).H  \\\r\n\tA$$$$B.H\r\n\t$(COMPILER)  $(OBJ_OPTIONS) $$X.C\r\n\r\n"
              "LIB$$.OBJ:  LIB$$.c\r\n\t$(COMPILER)  $(OBJ_OPTIONS) LIB$$.C\r\n"
              "\t$(LIBRARIAN_NAME)  $(PROJECT_LIBRARY) -+ LIB$$ ,,;\r\n\r\n"
              "$(PROJECT_LIBRARY):    \\\r\n\tLIB$$.OBJ\r\n");
}

// Everything up to the last backslash, slash or colon goes, then everything from the last dot:
// "A.B.C" keeps "A.B", and ".C" leaves nothing. Case is kept, as "z" shows.
TEST(BaseName, DropsDriveDirectoryAndExtension)
{
    struct Case {
        const char *name;
        const char *base;
    } cases[] = {
        {"MAIN.C", "MAIN"}, {"A.B.C", "A.B"},    {"NOEXT", "NOEXT"}, {"C:\\SRC\\X.H", "X"},
        {"D:Y.C", "Y"},     {"../inc/z.h", "z"}, {".C", ""},         {"", ""},
    };
    for (const Case &c : cases) {
        char base[64];
        gen_base_name(c.name, base, sizeof base);
        EXPECT_STREQ(base, c.base) << c.name;
    }
    // Four bytes hold three characters and the terminating null, so a longer base name is cut to
    // fit.
    char small[4];
    gen_base_name("LONGNAME.C", small, sizeof small);
    EXPECT_STREQ(small, "LON");
}

}  // namespace
