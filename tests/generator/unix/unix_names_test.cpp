// braxol --unix on the files a project holds: every .c asked about however it
// is included, with the includer named before its question; the names GNU make and
// BSD make both read, byte by byte; the messages, which never show a control
// byte; the C++ sources named as not built.
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "../gen_fixture.h"
#include "generator/unix/makefile_unix.h"
#include "generator/unix/unix_targets.h"
#include "unix_fixture.h"

namespace {

class UnixNames : public GenDir {
protected:
    void SetUp() override
    {
        format = &gen_unix_format;
        GenDir::SetUp();
    }

    // A fresh directory for one case of a table, entered.
    void enter_case()
    {
        char dir[] = "case_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        ASSERT_EQ(chdir(dir), 0);
        gen_reset_state(format);
        tap.shots.clear();
    }
};

constexpr std::int16_t LIB = ProjectLibrary;
constexpr std::int16_t EXE = ExeProgram;
constexpr std::int16_t IGN = Ignore;

const char PLACED[] = "The MAKE rules have been placed in file Makefile.";

// Whether the makefile has the line.
bool has_line(const std::string &made, const std::string &line)
{
    return ("\n" + made).find("\n" + line + "\n") != std::string::npos;
}

// ---- Which files are asked about

struct AskCase {
    const char *what;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> asked;
    std::vector<std::int16_t> answers;  // each question's first item taken: Enter alone
    std::vector<std::string> lines;     // lines of the makefile
    std::vector<std::string> notes;     // "file includer": the note before file's question names includer
};

const AskCase ASK_CASES[] = {
    {"a .c that a header includes under #ifdef is asked, on the library answer",
     {{"impl.c", "int f(void) { return 1; }\n"},
      {"api.h", "#ifdef X\n#include \"impl.c\"\n#endif\nint f(void);\n"},
      {"main.c", "#include \"api.h\"\nint main(void) { return f(); }\n"}},
     {"impl.c", "main.c"},
     {LIB, EXE},
     {"impl.o: impl.c", "main.o: main.c api.h impl.c", "$(PROJECT_LIBRARY): impl.o"},
     {"impl.c api.h"}},
    {"lz4's shape: a library .c including another, a header including a .c, a program",
     {{"lz4.c", "#include \"lz4.h\"\n"},
      {"lz4.h", ""},
      {"lz4hc.c", "#include \"lz4hc.h\"\n#include \"lz4.c\"\n"},
      {"lz4hc.h", "#include \"lz4.h\"\n"},
      {"xxhash.c", "#include \"xxhash.h\"\n"},
      {"xxhash.h", "#if defined(XXH_INLINE_ALL)\n#include \"xxhash.c\"\n#endif\n"},
      {"lz4cli.c", "#include \"lz4hc.h\"\n#include \"xxhash.h\"\nint main(void) { return 0; }\n"}},
     {"lz4.c", "lz4cli.c", "lz4hc.c", "xxhash.c"},
     {LIB, EXE, LIB, LIB},
     {"lz4.o: lz4.c lz4.h", "lz4hc.o: lz4hc.c lz4.c lz4.h lz4hc.h", "$(PROJECT_LIBRARY): lz4.o lz4hc.o xxhash.o",
      "lz4cli: lz4cli.o $(PROJECT_LIBRARY)"},
     {"lz4.c lz4hc.c", "xxhash.c xxhash.h"}},
    {"IGNORE THIS FILE after the note leaves it out; a header included by a .c still leaves the questions",
     {{"all.c", "#include \"part.c\"\n#include \"part.h\"\n"}, {"part.c", ""}, {"part.h", ""}},
     {"all.c", "part.c"},
     {LIB, IGN},
     {"all.o: all.c part.c part.h", "$(PROJECT_LIBRARY): all.o"},
     {"part.c all.c"}},
    {"files that include each other: each .c asked, the header in their circle not; the first includer named",
     {{"a.c", "#include \"b.c\"\n"},
      {"b.c", "#include \"c.h\"\n"},
      {"c.h", "#include \"a.c\"\n"},
      {"z.c", "#include \"b.c\"\n"}},
     {"a.c", "b.c", "z.c"},
     {LIB, LIB, LIB},
     {"a.o: a.c b.c c.h", "z.o: z.c a.c b.c c.h"},
     {"a.c c.h", "b.c a.c"}},
};

TEST_F(UnixNames, EveryCSourceIsAskedAboutAndItsIncluderNamed)
{
    for (const AskCase &c : ASK_CASES) {
        SCOPED_TRACE(c.what);
        enter_case();
        lay(c.files);
        Keys script = ACCEPT_PANEL;
        std::vector<std::string> wanted;
        for (std::size_t i = 0; i < c.asked.size(); ++i) {
            for (const std::string &note : c.notes) {
                std::size_t blank = note.find(' ');
                if (note.compare(0, blank, c.asked[i]) != 0)
                    continue;
                wanted.push_back(c.asked[i] + " is included by " + note.substr(blank + 1) +
                                 ": it is asked about so that it is built; for a unity build, answer IGNORE THIS "
                                 "FILE.");
                script = script + Keys{KEY_ESC};
            }
            script = script + (c.answers[i] == IGN ? AS_IGNORED : AS_LIBRARY);
        }
        keys(script + FINISH);
        gen_run(format);
        EXPECT_EQ(headless_keys_left(), 0);
        EXPECT_EQ(questions_asked(), c.asked);
        std::string made = file_bytes("Makefile");
        for (const std::string &line : c.lines)
            EXPECT_TRUE(has_line(made, line)) << line << "\n" << made;
        wanted.emplace_back(PLACED);
        EXPECT_EQ(messages_shown(), wanted);
        ASSERT_EQ(chdir(".."), 0);
    }
}

// ---- The names make can carry

// Each byte in a source's name (a target: x?y.o) and in a header's (a
// prerequisite): refused with the reason, or written as make reads it.
struct NameCase {
    const char *name;
    const char *target_refused;        // why, or null
    const char *prerequisite_refused;  // why, or null
    const char *written;               // in a target or a prerequisite, when carried
};

const char BLANK[] = "BSD make cannot read a blank in a name";
const char DOLLAR[] = "BSD make cannot read a $ in a name";
const char COLON[] = "GNU make and BSD make cannot read one spelling of :";
const char SIGN[] = "make cannot read ; or = in a name";
const char PATTERN[] = "GNU make reads a target with % as a pattern";
const char CONTROL[] = "make cannot read a control byte in a name";

const NameCase NAME_CASES[] = {
    {"a b", BLANK, BLANK, nullptr},
    {"a#b", nullptr, nullptr, "a\\#b"},
    {"a$b", DOLLAR, DOLLAR, nullptr},
    {"a:b", COLON, COLON, nullptr},
    {"a%b", PATTERN, nullptr, "a%b"},
    {"a;b", SIGN, SIGN, nullptr},
    {"a=b", SIGN, SIGN, nullptr},
    {"a\tb", CONTROL, CONTROL, nullptr},
    {"a\x7f"
     "b",
     CONTROL, CONTROL, nullptr},
    {"a'b", nullptr, nullptr, "a'b"},
    {"a,b@c^d<e>f`g", nullptr, nullptr, "a,b@c^d<e>f`g"},
    {"a\xc3\xa9", nullptr, nullptr, "a\xc3\xa9"},
};

std::string or_none(const char *text) { return text != nullptr ? text : "(carried)"; }

TEST_F(UnixNames, EachByteIsWrittenSoBothMakesReadItOrRefusedWithTheReason)
{
    std::string includes;
    std::size_t skipped = 0;  // at the search
    std::size_t asked = 1;    // zz.c
    std::size_t left_out = 0;
    for (const NameCase &c : NAME_CASES) {
        SCOPED_TRACE(c.name);
        std::string source = std::string(c.name) + ".c";
        std::string header = std::string("h") + c.name + ".h";
        EXPECT_EQ(or_none(gen_unix_name_refusal(source.c_str(), true)), or_none(c.target_refused));
        EXPECT_EQ(or_none(gen_unix_name_refusal(header.c_str(), false)), or_none(c.prerequisite_refused));
        put_file(source, "");
        put_file(header, "");
        includes += "#include \"" + header + "\"\n";
        skipped += (c.target_refused != nullptr ? 1u : 0u) + (c.prerequisite_refused != nullptr ? 1u : 0u);
        asked += c.target_refused == nullptr ? 1u : 0u;
        left_out += c.prerequisite_refused != nullptr ? 1u : 0u;
    }
    // One source includes every header; each header that is carried is its
    // prerequisite, and each source that is carried has its rule.
    put_file("zz.c", includes);
    Keys script = ACCEPT_PANEL + Keys(skipped, KEY_ESC);
    for (std::size_t i = 0; i < asked; ++i)
        script = script + AS_LIBRARY;
    keys(script + Keys(left_out, KEY_ESC) + FINISH);
    gen_run(format);
    EXPECT_EQ(headless_keys_left(), 0);
    std::string made = file_bytes("Makefile");
    std::vector<std::pair<std::string, std::string>> headers;  // as on disk, as written
    for (const NameCase &c : NAME_CASES) {
        if (c.prerequisite_refused == nullptr)
            headers.emplace_back("h" + std::string(c.name) + ".h", "h" + std::string(c.written) + ".h");
        if (c.target_refused == nullptr) {
            EXPECT_TRUE(has_line(made, std::string(c.written) + ".o: " + c.written + ".c")) << c.name;
        }
    }
    std::sort(headers.begin(), headers.end());
    std::string zz = "zz.o: zz.c";
    for (const auto &h : headers)
        zz += " " + h.second;
    EXPECT_TRUE(has_line(made, zz)) << zz << "\n" << made;
}

// A header that a compiled file includes and make cannot carry is named once,
// with the file that includes it, wherever it is; the makefile goes on
// without it.
TEST_F(UnixNames, AHeaderMakeCannotCarryIsNamedOnce)
{
    lay({{"a.c", "#include \"extra defs.h\"\n#include \"inc/x$.h\"\n"},
         {"b.c", "#include \"extra defs.h\"\n"},
         {"extra defs.h", "#include \"ok.h\"\n"},
         {"ok.h", ""},
         {"inc/x$.h", ""}});
    keys(ACCEPT_PANEL + Keys{KEY_ESC} + AS_LIBRARY + AS_LIBRARY + Keys{KEY_ESC, KEY_ESC} + FINISH);
    gen_run(format);
    EXPECT_EQ(headless_keys_left(), 0);
    EXPECT_EQ(messages_shown(),
              (std::vector<std::string>{
                  "extra defs.h has an unusable name (" + std::string(BLANK) + "), ignored",
                  "a.c: extra defs.h is left out of its dependencies (" + std::string(BLANK) + ")",
                  "a.c: inc/x$.h is left out of its dependencies (" + std::string(DOLLAR) + ")", PLACED}));
    std::string made = file_bytes("Makefile");
    EXPECT_TRUE(has_line(made, "a.o: a.c ok.h")) << made;
    EXPECT_TRUE(has_line(made, "b.o: b.c ok.h")) << made;
}

// ---- The messages

// Whether a message box on any shot holds a cell whose byte is a control
// byte (a carriage return is drawn as a note glyph).
bool control_byte_shown()
{
    for (const Shot &s : tap.shots)
        for (std::size_t r = 0; r < s.rows.size(); ++r)
            for (std::size_t col = 0; col < s.rows[r].size(); ++col)
                if (static_cast<std::uint8_t>(s.attrs[r][col]) == GEN_MESSAGE_ATTR &&
                    static_cast<unsigned char>(s.rows[r][col]) < 0x20)
                    return true;
    return false;
}

// Every message the Unix format shows on a run of many kinds: a skipped
// name, a file too large, the note before a question, a taken target, a
// header left out, the final message with its C++ line. The DOS format's skipped-name message keeps the
// line end it has always shown.
TEST_F(UnixNames, NoMessageShowsAControlByte)
{
    lay({{"a b.c", ""},
         {"all.c", ""},
         {"m.c", "#include \"x y.h\"\n#include \"n.c\"\n"},
         {"n.c", ""},
         {"x y.h", ""},
         {"t.cpp", ""}});
    put_file("huge.c", "");
    ASSERT_EQ(truncate("huge.c", static_cast<off_t>(gen_unix_format.largest_source) + 1), 0);
    // a b.c, x y.h, huge.c; all.c, m.c, the note on n.c, n.c; all.c's
    // target, x y.h left out; the final message
    keys(ACCEPT_PANEL + Keys(3, KEY_ESC) + AS_PROGRAM + AS_LIBRARY + Keys{KEY_ESC} + AS_LIBRARY + Keys(2, KEY_ESC) +
         FINISH);
    gen_run(format);
    EXPECT_EQ(headless_keys_left(), 0);
    EXPECT_EQ(messages_shown().size(), 7u);
    EXPECT_FALSE(control_byte_shown());

    enter_case();
    gen_reset_state(&gen_dos_format);
    put_file("a b.c", "");
    put_file("b.c", "");
    run_answering({IGN}, Keys{KEY_ESC});
    EXPECT_TRUE(control_byte_shown()) << "the DOS format's messages are as they always were";
    gen_reset_state(format);
}

// ---- C++ sources

TEST_F(UnixNames, CxxSourcesAreNamedOnceAsNotBuilt)
{
    const struct {
        const char *what;
        std::vector<std::string> files;
        std::vector<std::string> asked;
        const char *note;
    } cases[] = {
        {"each kind, an upper-case .C after a lower-case name among them",
         {"a.c", "fast.cc", "tool.cpp", "Widget.C", "TOOL.C"},
         {"a.c", "TOOL.C"},
         " C++, not built: Widget.C, fast.cc and 1 more."},
        {"many, shortened",
         {"a.c", "p.cc", "q.CC", "r.cpp", "s.cxx", "t.Cxx"},
         {"a.c"},
         " C++, not built: p.cc, q.CC and 3 more."},
        {"none", {"a.c", "b.ccc", "c.cp"}, {"a.c"}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        enter_case();
        for (const std::string &f : c.files)
            put_file(f, "");
        Keys script = ACCEPT_PANEL;
        for (std::size_t i = 0; i < c.asked.size(); ++i)
            script = script + AS_LIBRARY;
        keys(script + FINISH);
        gen_run(format);
        EXPECT_EQ(headless_keys_left(), 0);
        EXPECT_EQ(questions_asked(), c.asked);
        EXPECT_EQ(messages_shown(), std::vector<std::string>{PLACED + std::string(c.note)});
        ASSERT_EQ(chdir(".."), 0);
    }
}

}  // namespace
