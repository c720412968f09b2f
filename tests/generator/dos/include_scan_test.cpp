// The include scan: which directives give which names, in LF and CR LF
// files, and which records leave the inventory.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../gen_fixture.h"
#include "generator/dos/include_scan.h"
#include "generator/file_list.h"
#include "generator/run.h"
#include "generator/state.h"

namespace {

// Puts a carriage return before each line feed and copies the other bytes unchanged, so "a\n"
// becomes "a\r\n". It does not look for a carriage return already there: "\r\n" would come out as
// "\r\r\n", so the input has to be plain LF text.
std::string with_crlf(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// What one scan left on a record, each list flattened by names() into a string such as "A.H,B.H".
// An empty list gives an empty string, so a case that expects nothing compares with "".
struct Scanned {
    std::string quoted;
    std::string angle;
};

// Scans the text as the contents of a record in a list of its own, outside run_state.inventory.
// Both lists are turned into strings before gen_free_list, because the record and what hangs on it
// must not be read afterwards.
Scanned scan(const std::string &text)
{
    // A writable array, since gen_insert_sorted takes a pointer to non-const characters and a
    // string literal would not convert. No row of the table includes this name.
    char name[] = "SELF.C";
    FileNode *record = gen_insert_sorted(nullptr, name);
    gen_scan_includes(record, text.c_str());
    Scanned out{names(record->quoted_includes), names(record->angle_includes)};
    gen_free_list(record);
    return out;
}

struct DirectiveCase {
    const char *what;
    std::string text;  // written with LF; each case also runs with CR LF
    // Null stands for 255 times 'N', the expected result of the "255 bytes" row; the test builds
    // that string itself.
    const char *quoted;
    const char *angle;
};

// The two sides of the length limit: a name of 255 bytes is recorded, one of 256 is dropped whole
// rather than cut. Both must stay above DIRECTIVES, whose rows use them while they are being
// initialised, and initialisation follows the order of definition.
const std::string LONG_255(255, 'n');
const std::string LONG_256(256, 'n');

// Expected names are in upper case, sorted, and listed once even if included twice. The keyword
// counts at the start of a line or after a byte that is not printable, such as a tab, a form feed
// or 0xFF; a space counts as printable, so a directive indented by spaces gives nothing. The name
// must close on the same line, and that line must be ended.
const DirectiveCase DIRECTIVES[] = {
    {"quoted", "#include \"util.h\"\n", "UTIL.H", ""},
    {"angle", "#include <stdio.h>\n", "", "STDIO.H"},
    {"both kinds", "#include <stdio.h>\nint x;\n#include \"a.h\"\n", "A.H", "STDIO.H"},
    {"indented by spaces", "  #include \"a.h\"\n", "", ""},
    {"indented by a tab", "\t#include \"a.h\"\n", "A.H", ""},
    {"after a comment and a space", "/* #include \"a.h\" */\n", "", ""},
    {"right after a printable byte", "x#include \"a.h\"\n", "", ""},
    {"after a byte of the upper half", "\xff#include \"a.h\"\n", "A.H", ""},
    {"after a form feed", "\f#include \"a.h\"\n", "A.H", ""},
    {"twice", "#include \"a.h\"\n#include \"A.H\"\n", "A.H", ""},
    {"sorted by name", "#include \"b.h\"\n#include \"a.h\"\n", "A.H,B.H", ""},
    {"empty quotes fall back to the angle form", "#include \"\" <x.h>\n", "", "X.H"},
    {"empty quotes alone", "#include \"\"\n", "", ""},
    {"empty angle", "#include <>\n", "", ""},
    {"last line unended", "#include \"a.h\"", "", ""},
    {"unended after a good one", "#include \"a.h\"\n#include \"b.h\"", "A.H", ""},
    {"opening quote on the next line", "#include\n\"a.h\"\n", "", ""},
    {"closing quote on the next line", "#include \"a.h\n\"\n#define X 1\n", "", ""},
    {"closing bracket on the next line", "#include <a.h\n>\n", "", ""},
    {"first pair on the line", "#include \"a.h\" /* \"b.h\" */\n", "A.H", ""},
    {"255 bytes", "#include \"" + LONG_255 + "\"\n", nullptr, ""},
    {"256 bytes", "#include \"" + LONG_256 + "\"\n", "", ""},
    {"directory part kept", "#include \"..\\inc\\x.h\"\n", "..\\INC\\X.H", ""},
    {"case matters in the keyword", "#INCLUDE \"a.h\"\n# include \"b.h\"\n", "", ""},
    {"two keywords on one line", "#include#include \"a.h\"\n", "A.H", ""},
    {"no space needed", "#include\"a.h\"\n#include<b.h>\n", "A.H", "B.H"},
    {"dollar kept in the name", "#include \"$(HOME).h\"\n", "$(HOME).H", ""},
    {"truncated keyword", "#includ \"a.h\"\n", "", ""},
    // Names that make cannot carry are not recorded.
    {"a blank in the name", "#include \"my file.h\"\n", "", ""},
    {"a hash", "#include \"a#b.h\"\n", "", ""},
    {"a colon", "#include <c:x.h>\n", "", ""},
    {"a semicolon", "#include \"a;b.h\"\n", "", ""},
    {"an equals sign", "#include <a=b.h>\n", "", ""},
    {"a percent sign", "#include \"%.h\"\n", "", ""},
    {"a control byte", "#include \"a\x01.h\"\n", "", ""},
    {"a delete byte", "#include <a\x7f.h>\n", "", ""},
    {"an unusable quoted name gives no angle name", "#include \"a b.h\" <x.h>\n", "", ""},
    {"an unusable name beside a good one", "#include \"a b.h\"\n#include \"ab.h\"\n", "AB.H", ""},
    {"nothing at all", "", "", ""},
};

TEST(IncludeScan, DirectivesInLfAndCrLfText)
{
    for (const DirectiveCase &c : DIRECTIVES) {
        std::string quoted = c.quoted != nullptr ? c.quoted : std::string(255, 'N');
        // Every row gives the same names with both line endings. The empty row has no line feed to
        // change, so a failure there is labelled LF both times.
        for (const std::string &text : {c.text, with_crlf(c.text)}) {
            Scanned s = scan(text);
            EXPECT_EQ(s.quoted, quoted) << c.what << (text == c.text ? " (LF)" : " (CR LF)");
            EXPECT_EQ(s.angle, c.angle) << c.what << (text == c.text ? " (LF)" : " (CR LF)");
        }
    }
}

TEST(IncludeScan, CarriageReturnAloneEndsTheLineToo)
{
    EXPECT_EQ(scan("#include \"a.h\"\r").quoted, "A.H");
    // The carriage return falls between the name and its closing quote, so the quote belongs to
    // the next line and no name is found.
    EXPECT_EQ(scan("#include \"a.h\r\"\r").quoted, "");
    // Here the carriage return does both jobs: it ends the first directive and lets the keyword
    // after "int x;" start a line.
    EXPECT_EQ(scan("#include \"a.h\"\rint x;\r#include <b.h>\r").angle, "B.H");
}

// The takers return the name as written, in lower case here, so the upper case seen in the table
// is added after them. Each looks only for its own form: the first case yields both names. Leaving
// out the angle name when a quoted one is present but unusable is therefore the work of
// gen_scan_includes. No name is an empty string, not null.
TEST(IncludeScan, NameTakersOnTheirOwn)
{
    struct Case {
        const char *directive;
        const char *quoted;
        const char *angle;
    } cases[] = {
        {"#include \"a.h\" <b.h>\n", "a.h", "b.h"},
        {"#include <a\"b.h>\n", "", "a\"b.h"},
        {"#include \"x\"\n", "x", ""},
        {"#include x\n", "", ""},
        {"#include \"a.h\"", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(gen_quoted_name(c.directive), c.quoted) << c.directive;
        EXPECT_STREQ(gen_angle_name(c.directive), c.angle) << c.directive;
    }
}

// Seven records in the global inventory, from which a scan removes those its directives name. The
// state is reset on both sides of a test because it is shared by the whole program.
class IncludeRemoval : public ::testing::Test {
protected:
    void SetUp() override
    {
        gen_reset_state(&gen_dos_format);
        for (std::string name : {"a.c", "a.h", "b.c", "main.c", "stdio.h", "util.h", "x.h"})
            run_state.inventory = gen_insert_sorted(run_state.inventory, name.data());
    }
    void TearDown() override { gen_reset_state(&gen_dos_format); }
    // Looks up by the stored name, which is in upper case: "main.c" goes in and "MAIN.C" finds it.
    // The result is null once the record has been removed.
    FileNode *record(const char *name) { return gen_find_node(run_state.inventory, name); }
};

// Of 300 headers, the text names those whose index leaves 0 or 2 when divided by 3. The 100 others
// stay: F1001.H, F1004.H and so on up to F1298.H.
TEST_F(IncludeRemoval, ManyRecordsThroughTheIndex)
{
    gen_reset_state(&gen_dos_format);
    std::string text;
    for (int i = 0; i < 300; ++i) {
        // Counting from 1000 gives every number four digits, so the sorted order is also the
        // numeric order and the expected string can be built by counting.
        std::string name = "f" + std::to_string(1000 + i) + ".h";
        run_state.inventory = gen_insert_sorted(run_state.inventory, name.data());
        if (i % 3 != 1)
            text += "#include \"" + name + "\"\n";
    }
    std::string self = "a.c";
    run_state.inventory = gen_insert_sorted(run_state.inventory, self.data());
    // A.C sorts before every F name, so the head of the list is the record just added.
    FileNode *record = run_state.inventory;
    // Two extra directives: f1000.h a second time, when its record is already gone, and a.c, the
    // scanned record itself. After this call the local pointer must not be used; the checks start
    // again from run_state.inventory.
    gen_scan_includes(record, (text + "#include \"f1000.h\"\n#include <a.c>\n").c_str());
    std::string expected;
    for (int i = 1; i < 300; i += 3)
        expected += (expected.empty() ? "F" : ",F") + std::to_string(1000 + i) + ".H";
    EXPECT_EQ(names(run_state.inventory), expected);
    // Removal has to mend the links in both directions. names() follows one direction, so the back
    // links are checked here, starting with null at the head.
    for (const FileNode *p = run_state.inventory, *before = nullptr; p != nullptr; before = p, p = p->next)
        EXPECT_EQ(p->prev, before);
    // Records added later are found too.
    std::string late = "g.h";
    run_state.inventory = gen_insert_sorted(run_state.inventory, late.data());
    char name[] = "X.C";
    // This record is in a list of its own, yet scanning it still removes from run_state.inventory.
    // TearDown does not reach it, so the test frees it.
    FileNode *other = gen_insert_sorted(nullptr, name);
    gen_scan_includes(other, "#include \"g.h\"\n#include \"f1001.h\"\n");
    EXPECT_EQ(gen_find_node(run_state.inventory, "G.H"), nullptr);
    EXPECT_EQ(gen_find_node(run_state.inventory, "F1001.H"), nullptr);
    gen_free_list(other);
}

// B.C, STDIO.H and UTIL.H leave, whether quoted or angled. X.H stays because the name is compared
// with its directory part, and NONE.H is recorded although no such record exists. The returned
// record is the next one still present: STDIO.H and UTIL.H followed MAIN.C but are gone, which
// leaves X.H.
TEST_F(IncludeRemoval, NamedRecordsLeaveTheInventory)
{
    FileNode *next = gen_scan_includes(record("MAIN.C"),
                                       "#include \"util.h\"\n#include <stdio.h>\n#include \"..\\x.h\"\n"
                                       "#include \"b.c\"\n#include \"none.h\"\n");
    EXPECT_EQ(names(run_state.inventory), "A.C,A.H,MAIN.C,X.H");
    EXPECT_EQ(names(record("MAIN.C")->quoted_includes), "..\\X.H,B.C,NONE.H,UTIL.H");
    EXPECT_EQ(names(record("MAIN.C")->angle_includes), "STDIO.H");
    EXPECT_STREQ(next->name, "X.H");
}

// The inventory does hold a record called A B.H, so its survival shows that a rejected name is
// neither recorded nor used for removal.
TEST_F(IncludeRemoval, AnUnusableNameRemovesNothing)
{
    std::string odd = "a b.h";
    run_state.inventory = gen_insert_sorted(run_state.inventory, odd.data());
    gen_scan_includes(record("MAIN.C"), "#include \"a b.h\"\n#include <a;b.h>\n");
    EXPECT_NE(record("A B.H"), nullptr);
    EXPECT_EQ(record("MAIN.C")->quoted_includes, nullptr);
    EXPECT_EQ(record("MAIN.C")->angle_includes, nullptr);
}

TEST_F(IncludeRemoval, AFileThatNamesItselfLeavesAndTheWalkGoesOn)
{
    // A.H removes itself, its neighbour B.C and the last record X.H. The walk must go on from a
    // record that still exists, so the result is MAIN.C and not the B.C that came next before the
    // scan.
    FileNode *next = gen_scan_includes(record("A.H"), "#include \"a.h\"\n#include \"b.c\"\n#include \"x.h\"\n");
    EXPECT_EQ(names(run_state.inventory), "A.C,MAIN.C,STDIO.H,UTIL.H");
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(next->name, "MAIN.C");

    // With X.H gone, UTIL.H is the last record; removing itself leaves nothing to go on to, and
    // the result is null.
    next = gen_scan_includes(record("UTIL.H"), "#include \"util.h\"\n");
    EXPECT_EQ(next, nullptr);
    EXPECT_EQ(names(run_state.inventory), "A.C,MAIN.C,STDIO.H");
}

}  // namespace
