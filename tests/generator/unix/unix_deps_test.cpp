// The Unix dependency closure: include lines read as cc reads them, searched
// as cc searches, files told apart by device and inode, link trees and files
// that are not to be read, the question list, failures, and cc -MM itself as
// the oracle.
#include "generator/unix/unix_deps.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "testlib/scratch_dir.h"

namespace {

using namespace std::string_literals;

// Lays files down: a text starting "-> " makes a symbolic link to the rest,
// "|fifo" a FIFO; directories on the way are made.
void lay(const std::vector<std::pair<std::string, std::string>> &files)
{
    for (const auto &[path, text] : files) {
        // Makes each leading part of the path in turn: sub and then sub/deep for sub/deep/h.h. The
        // result is not looked at, because an earlier file may have made the directory already.
        for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
            mkdir(path.substr(0, slash).c_str(), 0755);
        // The link's text is stored as given, so a relative one is resolved from the directory
        // that holds the link: sub/up with the text .. leads to the current directory.
        if (text.rfind("-> ", 0) == 0)
            ASSERT_EQ(symlink(text.substr(3).c_str(), path.c_str()), 0) << path;
        else if (text == "|fifo")
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
        else
            put_file(path, text);
    }
}

// Empties the current directory, for the next case of a table.
void clear_here()
{
    // FTW_DEPTH gives a directory after its contents, when it is empty and can be removed.
    // FTW_PHYS keeps the walk from following links, so a link to the directory itself is removed
    // and not entered. The path "." alone is kept, as the test still stands in it.
    nftw(
        ".",
        [](const char *path, const struct stat *, int, struct FTW *) { return path[1] == '\0' ? 0 : remove(path); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

// The .c and .h files of the current directory in byte order, as the
// directory search gives them.
std::vector<std::string> candidates_here()
{
    std::vector<std::string> names;
    DIR *dir = opendir(".");
    while (struct dirent *e = readdir(dir)) {
        std::string name = e->d_name;
        // stat follows links, so a link to a regular file is a candidate under its own name, while
        // a dangling link, a FIFO or a directory called d.h is not.
        struct stat st;
        if (name.size() > 2 && (name.ends_with(".c") || name.ends_with(".h")) && stat(name.c_str(), &st) == 0 &&
            S_ISREG(st.st_mode))
            names.push_back(name);
    }
    closedir(dir);
    // readdir promises no order, and both the texts compared and the choice of a cycle's first
    // file depend on it.
    std::sort(names.begin(), names.end());
    return names;
}

// What one build gave, copied into strings so that it can be compared after the UnixDeps is freed.
struct Outcome {
    UnixDepsStatus status = UNIX_DEPS_OK;
    std::string failed;  // the name an open error gives
    std::string deps;    // "name: dep dep\n" for each candidate that has any
    std::string asked;   // the candidates asked about
    std::string mains;   // the candidates that define main
    // By candidate index, with an empty list for a candidate that has no dependencies, so that it
    // lines up with the names passed in.
    std::vector<std::vector<std::string>> lists;
};

// Called once for each dependency, with the list to fill as data; push_back makes a string of its
// own from the path.
void collect(const char *path, void *data) { static_cast<std::vector<std::string> *>(data)->push_back(path); }

// Builds the closure for names, reads all answers out by index and frees it. A build that fails
// returns early with the status and the name, the other fields left empty.
Outcome closure(const std::vector<std::string> &names, const char *options)
{
    std::vector<const char *> pointers;
    // The pointers lead into the strings of names, which stay alive and unchanged until the
    // closure has been freed.
    for (const std::string &n : names)
        pointers.push_back(n.c_str());
    UnixDepsFailure failure;
    UnixDeps *deps = unix_deps_build(pointers.data(), pointers.size(), options, &failure);
    Outcome out;
    out.status = failure.status;
    // A null result and a status other than OK must come together, and so must a result and OK;
    // both branches check it, so a caller can go by the status alone.
    if (deps == nullptr) {
        EXPECT_NE(failure.status, UNIX_DEPS_OK);
        out.failed = failure.name;
        return out;
    }
    EXPECT_EQ(failure.status, UNIX_DEPS_OK);
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::vector<std::string> list;
        unix_deps_each(deps, i, collect, &list);
        out.lists.push_back(list);
        // A candidate without dependencies gets no line, so the tables list just those that have
        // some.
        if (!list.empty()) {
            out.deps += names[i] + ":";
            for (const std::string &p : list)
                out.deps += " " + p;
            out.deps += "\n";
        }
        if (unix_deps_asked(deps, i))
            out.asked += (out.asked.empty() ? "" : " ") + names[i];
        if (unix_deps_defines_main(deps, i))
            out.mains += (out.mains.empty() ? "" : " ") + names[i];
    }
    unix_deps_free(deps);
    return out;
}

Outcome closure_here(const char *options = "") { return closure(candidates_here(), options); }

// ---- Include lines

void scanned(const UnixDepsInclude *line, void *data)
{
    // Writes an include as its opening sign and name, without a closing sign: #include_next <a.h>
    // followed by #import "b.h" becomes <a.h+ "b.h. The name is cut by its length and not by a
    // terminating NUL.
    auto &out = *static_cast<std::string *>(data);
    out += (out.empty() ? "" : " ") + std::string(line->angle ? "<" : "\"") + std::string(line->name, line->len) +
           (line->next ? "+" : "");
}

// Passes the length along with the text, which lets a row hold a NUL byte.
std::string scan(const std::string &text)
{
    std::string out;
    unix_deps_scan(text.data(), text.size(), scanned, &out);
    return out;
}

struct ScanCase {
    const char *what;
    std::string text;
    const char *expected;  // "name for a quoted include, <name for an angle one, + for include_next
};

// An empty expectation means that no include may be reported. A splice is taken out before
// anything else is recognised, even inside a name, so #inc and lude on two spliced lines are one
// directive. A comment counts as a blank even when it spans lines: after int x; the # behind it is
// still not the first thing on its line, while after a comment that began the line it is.
// Conditionals are not evaluated, so both branches of an #if are reported.
const ScanCase SCAN_CASES[] = {
    {"plain", "#include \"a.h\"\n#include <b.h>\n", "\"a.h <b.h"},
    {"indented, and blanks and tabs after the #", "  #  include \"a.h\"\n\t#\tinclude\t<b.h>\n", "\"a.h <b.h"},
    {"no blank before the name", "#include\"a.h\"\n#include<b.h>", "\"a.h <b.h"},
    {"comments around the directive name", "/* x */ # /* y */ include /* z */ \"a.h\" // w\n", "\"a.h"},
    {"a comment spanning lines inside the directive", "# /*\n */ include \"a.h\"\n", "\"a.h"},
    {"the digraph %:", "%:include \"a.h\"\n%: include <b.h>\n", "\"a.h <b.h"},
    {"line splices anywhere", "#inc\\\nlude \"a\\\n.h\"\n#\\\r\ninclude <b.h>\n", "\"a.h <b.h"},
    {"a splice with blanks before the line end", "#include \\  \n\"a.h\"\n", "\"a.h"},
    {"CR LF and bare CR lines", "#include \"a.h\"\r\n#include \"b.h\"\r#include \"c.h\"", "\"a.h \"b.h \"c.h"},
    {"every branch of a conditional", "#if 0\n#include \"a.h\"\n#else\n#include <b.h>\n#endif\n", "\"a.h <b.h"},
    {"include_next and import", "#include_next <a.h>\n#import \"b.h\"\n", "<a.h+ \"b.h"},
    {"a block comment hides", "/*\n#include \"no.h\"\n*/\n#include \"a.h\"\n", "\"a.h"},
    {"a line comment continued by a splice hides", "// x \\\n#include \"no.h\"\n#include \"a.h\"\n", "\"a.h"},
    {"after a multi-line comment that began after code", "int x; /* a\n b */ #include \"no.h\"\n", ""},
    {"after a multi-line comment that began the line", "/* a\n b */ #include \"a.h\"\n", "\"a.h"},
    {"not first on its line", "int a; #include \"no.h\"\n", ""},
    {"a string hides", "char *s = \"\\\n#include \\\"no.h\\\"\";\n", ""},
    {"comment signs in strings and constants", "char *s = \"/*\"; int c = '\"';\n#include \"a.h\"\n", "\"a.h"},
    {"a constant left open ends with its line", "don't\n#include \"a.h\"\n", "\"a.h"},
    {"a comment opened in a directive's string", "#define X \"/*\"\n#include \"a.h\"\n", "\"a.h"},
    {"an include of a macro, an empty or unended name", "#include NAME\n#include \"\"\n#include \"x.h\n#include <y.h\n",
     ""},
    {"other directives", "#includes \"no.h\"\n#define include \"no.h\"\n# \n#\n", ""},
    {"a header name is taken as written", "#include <a//b.h>\n#include \"c\\d.h\"\n", "<a//b.h \"c\\d.h"},
    {"a NUL counts as a blank", "\0#include \"a.h\"\n"s, "\"a.h"},
    {"the last line need not end", "#include \"a.h\"", "\"a.h"},
};

TEST(UnixDepsScan, ReadsIncludeLinesAsThePreprocessorDoes)
{
    // Reports a wrong row by its description and goes on, so one run shows all the rows that fail.
    for (const ScanCase &c : SCAN_CASES)
        EXPECT_EQ(scan(c.text), c.expected) << c.what;
}

// ---- main

struct MainCase {
    const char *text;
    bool defines;
};

// What counts is main at file level, with a parameter list and then an opening brace; the text may
// end right there. Declarations of old-style parameters may stand between the two, semicolons and
// all, but a semicolon straight after the list makes it a prototype, and the brace of a struct
// that follows does not belong to it. Comments, strings, directives, longer names and a main
// inside other braces or parentheses do not count.
const MainCase MAIN_CASES[] = {
    {"int main(void) { return 0; }", true},
    {"int main(int argc, char **argv)\n{\n", true},
    {"#include <stdio.h>\nstatic int\nmain /* here */ (int argc, char *argv[ ])\n\n{", true},
    {"main(argc, argv)\n    int argc;\n    char **argv;\n{", true},
    {"int main(void) \\\n{", true},
    {"int main(void);", false},
    {"int main(void);\nstruct s { int x; };", false},
    {"/* int main(void) { } */", false},
    {"// int main(void) {\n", false},
    {"const char *s = \"int main(void) {\";", false},
    {"#define main(x) {\n", false},
    {"void f(void) { int main(void) { } }", false},
    {"struct s { int (*main)(void); };", false},
    {"int domain(void) { } int main_loop(void) { }", false},
    {"int x = sizeof (main(1)) {", false},
};

TEST(UnixDepsScan, TellsWhetherAFileDefinesMain)
{
    for (const MainCase &c : MAIN_CASES)
        EXPECT_EQ(gen_defines_main(c.text, std::strlen(c.text)), c.defines) << c.text;
}

// ---- The closure on small trees

using UnixDeps_ = ScratchDir;

// A tree to lay down, the compiler options to search it with, and the closure wanted for the
// candidates of its top directory.
struct TreeCase {
    const char *what;
    std::vector<std::pair<std::string, std::string>> files;
    const char *options;
    const char *deps;   // as Outcome::deps
    // Candidates that no other candidate reaches, and the first of a cycle that nothing outside it
    // reaches.
    const char *asked;  // as Outcome::asked
};

// Dependencies are transitive, in byte order, and leave out the file itself. In the -iquoteq row,
// main.c finds sub/x.h beside itself, but its <top.h> is not looked for there. The "top.h" in
// sub/x.h is looked for in sub and q, not in the current directory. So top.h is nobody's
// dependency and is asked about, while y.h is found as q/y.h. In the row on shell words, the
// options with $( or a backquote give no directory, so c.h and e.h stay unfound though the files
// exist.
const TreeCase TREE_CASES[] = {
    {"-Idir and -I dir, a header's quoted include beside it",
     {{"main.c", "#include \"util.h\"\n#include <inner.h>\n"},
      {"include/util.h", "#include \"inner.h\"\n"},
      {"include/inner.h", ""},
      {"other/deep.h", ""},
      {"side.c", "#include <deep.h>\n"}},
     "-c -O2 -Wall -Iinclude -I other",
     "main.c: include/inner.h include/util.h\nside.c: other/deep.h\n",
     "main.c side.c"},
    {"-iquote before -I for quoted names, never for angle ones",
     {{"main.c", "#include \"a.h\"\n"}, {"side.c", "#include <a.h>\n"}, {"q/a.h", ""}, {"i/a.h", ""}},
     "-iquote q -Ii",
     "main.c: q/a.h\nside.c: i/a.h\n",
     "main.c side.c"},
    {"-iquotedir, and the current directory only where cc looks",
     {{"main.c", "#include \"sub/x.h\"\n#include <top.h>\n"},
      {"sub/x.h", "#include \"top.h\"\n#include \"y.h\"\n"},
      {"top.h", ""},
      {"q/y.h", ""}},
     "-iquoteq",
     "main.c: q/y.h sub/x.h\n",
     "main.c top.h"},
    {"-I. puts the current directory in both searches",
     {{"main.c", "#include \"sub/x.h\"\n#include <top.h>\n"}, {"sub/x.h", "#include \"top.h\"\n"}, {"top.h", ""}},
     "-I.",
     "main.c: sub/x.h top.h\n",
     "main.c"},
    {"the including file's directory first",
     {{"main.c", "#include \"sub/x.h\"\n"}, {"sub/x.h", "#include \"y.h\"\n"}, {"sub/y.h", ""}, {"y.h", ""}},
     "-I.",
     "main.c: sub/x.h sub/y.h\n",
     "main.c y.h"},
    {"words as the shell splits them; what make or the shell expands is skipped",
     {{"main.c", "#include <a.h>\n#include <b.h>\n#include <c.h>\n#include <d.h>\n#include <e.h>\n"},
      {"my dir/a.h", ""},
      {"x\"y/b.h", ""},
      {"c/c.h", ""},
      {"d/d.h", ""},
      {"e/e.h", ""}},
     "-I'my dir' -I\"x\\\"y\" -I$(INC) -I $(D) -Ic$(X) -I `pwd`/e -I\\\n d",
     "main.c: d/d.h my dir/a.h x\"y/b.h\n",
     "main.c"},
    {"a diamond, each file once",
     {{"main.c", "#include \"a.h\"\n#include \"b.h\"\n"},
      {"a.h", "#include \"c.h\"\n"},
      {"b.h", "#include \"c.h\"\n#include \"a.h\"\n"},
      {"c.h", ""}},
     "",
     "a.h: c.h\nb.h: a.h c.h\nmain.c: a.h b.h c.h\n",
     "main.c"},
    {"a cycle that nothing else includes: its first file is asked",
     {{"b.h", "#include \"c.h\"\n"}, {"c.h", "#include \"a.h\"\n"}, {"a.h", "#include \"b.h\"\n"}},
     "",
     "a.h: b.h c.h\nb.h: a.h c.h\nc.h: a.h b.h\n",
     "a.h"},
    {"a cycle that a source includes: none of it is asked",
     {{"main.c", "#include \"b.h\"\n"}, {"a.h", "#include \"b.h\"\n"}, {"b.h", "#include \"a.h\"\n"}},
     "",
     "a.h: b.h\nb.h: a.h\nmain.c: a.h b.h\n",
     "main.c"},
    {"a header included only by headers that others include",
     {{"lapi.c", "#include \"lua.h\"\n"},
      {"lauxlib.h", "#include \"lua.h\"\n"},
      {"lua.h", "#include \"luaconf.h\"\n"},
      {"luaconf.h", ""},
      {"lbaselib.c", "#include \"lauxlib.h\"\n"}},
     "",
     "lapi.c: lua.h luaconf.h\nlauxlib.h: lua.h luaconf.h\nlbaselib.c: lauxlib.h lua.h luaconf.h\nlua.h: luaconf.h\n",
     "lapi.c lbaselib.c"},
    {"a candidate reached through a header of an include directory",
     {{"main.c", "#include <api.h>\n"}, {"inc/api.h", "#include \"../conf.h\"\n"}, {"conf.h", ""}},
     "-Iinc",
     "main.c: conf.h inc/api.h\n",
     "main.c"},
    {"a file that includes itself, directly or back through a header",
     {{"main.c", "#include \"main.c\"\n#include \"a.h\"\n"}, {"a.h", "#include \"main.c\"\n"}},
     "",
     "a.h: main.c\nmain.c: a.h\n",
     "main.c"},
    {"one file by many paths is named by the shortest",
     {{"main.c", "#include \"./sub/../a.h\"\n#include \"sub/x.h\"\n#include \"same.h\"\n"},
      {"sub/x.h", "#include \"../a.h\"\n"},
      {"a.h", ""},
      {"zz/deeper/same.h", ""},
      {"same.h", "-> zz/deeper/same.h"}},
     "",
     "main.c: a.h same.h sub/x.h\n",
     "main.c"},
    {"a shorter path found later wins, for the file and for what its directory holds",
     {{"link", "-> sub"},
      {"main.c", "#include \"link/x.h\"\n#include \"sub/x.h\"\n"},
      {"sub/x.h", "#include \"y.h\"\n"},
      {"sub/y.h", ""}},
     "",
     "main.c: sub/x.h sub/y.h\n",
     "main.c"},
    {"what is missing or no file is left out, and the search goes on past a directory",
     {{"main.c", "#include \"gone.h\"\n#include <stdio.h>\n#include \"d.h\"\n#include \"dangling.h\"\n"},
      {"d.h/x", ""},
      {"i/d.h", ""},
      {"dangling.h", "-> nowhere.h"}},
     "-Ii",
     "main.c: i/d.h\n",
     "main.c"},
    {"include_next takes every later match",
     {{"main.c", "#include_next <a.h>\n"}, {"i/a.h", ""}, {"j/a.h", ""}},
     "-Ii -Ij",
     "main.c: i/a.h j/a.h\n",
     "main.c"},
};

TEST_F(UnixDeps_, FollowsIncludesAsCcSearches)
{
    for (const TreeCase &c : TREE_CASES) {
        SCOPED_TRACE(c.what);
        // Left-over files would become candidates or be found by the next row's search.
        clear_here();
        lay(c.files);
        // The candidates are listed after the files are laid, and from the top directory alone:
        // headers in sub or include can be dependencies but are not asked about.
        Outcome out = closure_here(c.options);
        EXPECT_EQ(out.status, UNIX_DEPS_OK);
        // The names matter as much as the files. In the row with link, x.h is first reached as
        // link/x.h, and its y.h would be link/y.h; sub/x.h is shorter and comes later, and both
        // must then be named by way of sub.
        EXPECT_EQ(out.deps, c.deps);
        // In the cycle of a.h, b.h and c.h each is reached by the others, so without the rule for
        // cycles none would be asked about; a.h stands for all three. Once main.c includes such a
        // cycle, main.c alone is asked about.
        EXPECT_EQ(out.asked, c.asked);
    }
}

TEST_F(UnixDeps_, AbsoluteNamesAndHardLinksAreOneFileEach)
{
    lay({{"a.h", ""},
         {"main.c", "#include \"" + dir_ + "/a.h\"\n#include \"b.h\"\n#include \"" + dir_ + "/sub/c.h\"\n"},
         {"sub/c.h", ""}});
    // A hard link has the device and inode of a.h, so b.h must not appear as a second file.
    ASSERT_EQ(link("a.h", "b.h"), 0);
    // a.h is in the current directory, whatever path reached it; sub/c.h was
    // reached by its absolute path alone.
    EXPECT_EQ(closure({"main.c"}, "").deps, "main.c: " + dir_ + "/sub/c.h a.h\n");
}

TEST_F(UnixDeps_, EndsOnAnyTreeOfLinksNamingEachFileOnce)
{
    // Going by path, these includes would never end: l/x.h is x.h again, whose own l/x.h would be
    // l/l/x.h, and so on. Going by device and inode each file is read as one, and its shortest
    // name is kept.
    const std::vector<std::pair<std::string, std::string>> trees[] = {
        // Two links to the directory itself.
        {{"l", "-> ."},
         {"m", "-> ."},
         {"main.c", "#include \"x.h\"\n"},
         {"x.h", "#include \"l/x.h\"\n#include \"m/x.h\"\n#include \"l/m/y.h\"\n"},
         {"y.h", "#include \"m/l/x.h\"\n"}},
        // A loop through "..".
        {{"sub/up", "-> .."},
         {"main.c", "#include \"sub/a.h\"\n"},
         {"sub/a.h", "#include \"up/sub/a.h\"\n#include \"up/y.h\"\n"},
         {"y.h", "#include \"sub/up/sub/up/x.h\"\n"},
         {"x.h", ""}},
        // A link to an ancestor, and include directories through the links.
        {{"sub/deep/anc", "-> ../.."},
         {"main.c", "#include \"sub/deep/h.h\"\n#include <x.h>\n"},
         {"sub/deep/h.h", "#include \"anc/sub/deep/h.h\"\n#include \"anc/y.h\"\n"},
         {"y.h", "#include <x.h>\n"},
         {"x.h", "#include \"anc/y.h\"\n"}},
    };
    const char *expected[] = {"main.c: x.h y.h\n", "main.c: sub/a.h x.h y.h\n", "main.c: sub/deep/h.h x.h y.h\n"};
    // One for each tree, by index. All these directories are the current one by a detour: sub/up
    // leads back to it, and so does sub/up/sub/up. In the third tree <x.h> is found through such a
    // directory alone, and still has to be named x.h.
    const char *options[] = {"-Il -Im/l", "-Isub/up/sub/up", "-Isub/deep/anc/sub/deep/anc"};
    for (std::size_t i = 0; i < std::size(trees); ++i) {
        SCOPED_TRACE(expected[i]);
        clear_here();
        lay(trees[i]);
        EXPECT_EQ(closure({"main.c"}, options[i]).deps, expected[i]);
    }
}

TEST_F(UnixDeps_, LeavesOutFifosDevicesAndKernelFiles)
{
    // Opening a FIFO to read waits for a writer, and there is none here; /dev/zero has no end, and
    // reading /proc/kmsg can wait and uses up kernel messages. The #if 0 does not shield the
    // closure, which follows every branch, so it has to tell such files from plain ones before it
    // reads them.
    lay({{"fifo.h", "|fifo"},
         {"a.h", ""},
         {"main.c",
          "#include \"fifo.h\"\n#if 0\n#include \"/proc/kmsg\"\n#endif\n#include \"/proc/self/status\"\n"
          "#include \"/dev/zero\"\n#include \"/dev/tty\"\n#include \"/sys/kernel/mm/transparent_hugepage/enabled\"\n"
          "#include \"a.h\"\n"},
         {"i/fifo.h", ""}});
    // The FIFO is passed over as cc passes over a directory, and the search goes on.
    EXPECT_EQ(closure({"main.c"}, "-Ii").deps, "main.c: a.h i/fifo.h\n");
}

TEST_F(UnixDeps_, ReadsLargeFilesWhole)
{
    // Puts the include behind a megabyte of blanks, and the one in big.h behind 70000 line ends,
    // so a reader that stopped after its first block would miss both. The chain runs from main.c
    // over end.h and big.h to tail.h, and any short read cuts it.
    std::string source(1 << 20, ' ');
    source += "\n#include \"end.h\"\n";
    std::string header = std::string(70000, '\n') + "#include \"tail.h\"\n";
    lay({{"main.c", source}, {"big.h", header}, {"end.h", "#include \"big.h\"\n"}, {"tail.h", ""}});
    EXPECT_EQ(closure({"main.c"}, "").deps, "main.c: big.h end.h tail.h\n");
}

TEST_F(UnixDeps_, ReadsNoMoreThanTheLimitOfOneFile)
{
    // The first line has 19 bytes, so text ends 21 bytes before the limit. The line for near.h
    // takes 18 and still fits; of the line for beyond.h only the first 3 bytes do, which is no
    // include.
    std::string text = "#include \"first.h\"\n" + std::string(UNIX_DEPS_FILE_MAX - 40, '\n');
    lay({{"huge.c", text + "#include \"near.h\"\n" + "#include \"beyond.h\"\n"},
         {"first.h", ""},
         {"near.h", ""},
         {"beyond.h", ""},
         {"small.c", "int main(void) { return 0; }\n"}});
    // Calls the build directly, because Outcome does not carry the answer of unix_deps_too_large.
    std::vector<const char *> names = {"huge.c", "small.c"};
    UnixDepsFailure failure;
    UnixDeps *deps = unix_deps_build(names.data(), names.size(), "", &failure);
    ASSERT_NE(deps, nullptr);
    std::vector<std::string> list;
    unix_deps_each(deps, 0, collect, &list);
    EXPECT_EQ(list, (std::vector<std::string>{"first.h", "near.h"}));
    // A file over the limit is marked and does not fail the build: what was read of it still
    // counts.
    EXPECT_TRUE(unix_deps_too_large(deps, 0));
    EXPECT_FALSE(unix_deps_too_large(deps, 1));
    // The limit holds for one file at a time, so small.c is read in full after huge.c.
    EXPECT_TRUE(unix_deps_defines_main(deps, 1));
    EXPECT_FALSE(unix_deps_defines_main(deps, 0));
    unix_deps_free(deps);
}

// An include line under an #if that cc never takes may name anything: what
// leads to no readable regular file is a header cc would not find.
TEST_F(UnixDeps_, AnIncludeThatLeadsToNoReadableFileIsLeftOut)
{
    // With .h added the name has 1102 bytes, more than the 255 that common file systems allow, so
    // looking it up fails in another way than for a name that is merely missing.
    const std::string long_name(1100, 'n');
    // Each name fails for a reason of its own: links that go round in a circle, a name too long, a
    // device, a kernel file, and a file without read permission. None of them may end the build or
    // lose a.h.
    lay({{"main.c", "#include \"a.h\"\n#if 0\n#include \"loop.h\"\n#include \"" + long_name +
                        ".h\"\n#include \"dev.h\"\n#include \"proc.h\"\n#include \"secret.h\"\n#endif\n"},
         {"a.h", ""},
         {"secret.h", ""},
         {"loop.h", "-> loop2.h"},
         {"loop2.h", "-> loop.h"},
         {"dev.h", "-> /dev/null"},
         {"proc.h", "-> /proc/self/status"}});
    ASSERT_EQ(chmod("secret.h", 0), 0);  // root reads it all the same
    Outcome out = closure({"main.c"}, "");
    EXPECT_EQ(out.status, UNIX_DEPS_OK) << out.failed;
    EXPECT_TRUE(out.deps == "main.c: a.h\n" || out.deps == "main.c: a.h secret.h\n") << out.deps;
    // A source of the directory's own list that cannot be read still ends the build.
    EXPECT_EQ(closure({"loop.h"}, "").status, UNIX_DEPS_OPEN_ERROR);
}

TEST_F(UnixDeps_, EveryFailingOpenOrReadIsReportedWithItsName)
{
    lay({{"main.c", "#include \"a.h\"\n#include <b.h>\n"},
         {"a.h", "#include \"sub/c.h\"\n"},
         {"inc/b.h", ""},
         {"sub/c.h", ""},
         {"z.c", "#include \"a.h\"\n"}});
    // A header that cannot be opened or read is one cc would not find: only
    // the sources are reported, and a header's failure leaves it out.
    const std::set<std::string> names = {"main.c", "z.c"};
    std::set<std::string> reported;
    // The first pass makes opens fail, the second reads.
    for (int reads = 0; reads < 2; ++reads) {
        for (long n = 1;; ++n) {
            // A fault set for a later call than the build made is still waiting, so it is cleared
            // before the next one is set.
            dos_fail_off();
            if (reads != 0)
                dos_fail_read_nth(n);
            else
                dos_fail_open_nth(n);
            Outcome out = closure({"main.c", "z.c"}, "-Iinc");
            // OK has two meanings here. With the full text the failure no longer touches the
            // result, and the pass is over; with less, a header was left out because of it, and
            // the next n is tried.
            if (out.status == UNIX_DEPS_OK) {
                if (out.deps == "main.c: a.h inc/b.h sub/c.h\nz.c: a.h sub/c.h\n")
                    break;
                // A single failure can cost main.c one of its two headers and what hangs below it,
                // not both, so its line must still be there. Without a.h, inc/b.h remains.
                EXPECT_NE(out.deps.find("main.c: "), std::string::npos) << n << out.deps;
                continue;
            }
            EXPECT_EQ(out.status, UNIX_DEPS_OPEN_ERROR) << n;
            EXPECT_TRUE(names.count(out.failed)) << out.failed;
            reported.insert(out.failed);
        }
    }
    // Over the two passes both sources must have been the one that failed, which shows that the
    // loops got as far as the second.
    EXPECT_EQ(reported, names);
}

TEST_F(UnixDeps_, RunningOutOfMemoryIsReportedAndLosesNothing)
{
    // Cycles, a link to the directory itself and a file reached by several paths, so that memory
    // can also run out while names are replaced and cycles are worked out.
    lay({{"main.c", "#include \"a.h\"\n#include <b.h>\n"},
         {"a.h", "#include \"sub/c.h\"\n#include \"z.h\"\n"},
         {"inc/b.h", "#include \"../a.h\"\n"},
         {"sub/c.h", "#include \"../a.h\"\n"},
         {"z.h", ""},
         {"l", "-> ."},
         {"q.c", "#include \"l/l/a.h\"\n"}});
    // The answer without any failure, which the run that at last gets through must match.
    Outcome whole = closure_here("-Iinc -iquote l");
    ASSERT_EQ(whole.status, UNIX_DEPS_OK);
    // Each turn lets the build get a little further before memory runs out, until it needs no more
    // than it is given.
    for (long n = 0;; ++n) {
        mem_fail_after(n);
        Outcome out = closure_here("-Iinc -iquote l");
        // Switched off before the results are compared, so that the checks do not run into the
        // fault themselves.
        mem_fail_off();
        if (out.status == UNIX_DEPS_OK) {
            EXPECT_EQ(out.deps, whole.deps);
            EXPECT_EQ(out.asked, whole.asked);
            break;
        }
        // Ends the test at once on any other status; a build that kept failing for another reason
        // would never leave the loop.
        ASSERT_EQ(out.status, UNIX_DEPS_NO_MEMORY) << n;
    }
}

// ---- cc -MM as the oracle

// The files cc -MM names for source with options, the source itself left
// out; empty with *ok false when cc fails.
std::vector<std::string> cc_deps(const std::string &source, const std::string &options, bool *ok)
{
    // Source and options go to the shell without quoting, so they must be plain words. The
    // messages of cc are dropped, as its exit status tells whether it failed.
    std::string command = "cc -MM " + options + " " + source + " 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    std::string text;
    char chunk[4096];
    // Reads to the end before pclose: closing the pipe early could kill cc as it writes and make a
    // good run look failed.
    for (std::size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        text.append(chunk, n);
    *ok = pclose(pipe) == 0;
    std::vector<std::string> files;
    std::string word;
    // True until the word that ends in a colon has passed. From main.o: main.c sub/a.h the first
    // word is dropped and the other two are kept.
    bool target = true;
    // Goes one step past the end and takes a blank there, which closes a last word that no line
    // end follows.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        char c = i < text.size() ? text[i] : ' ';
        // A long rule is continued with a backslash at the line end; both bytes are skipped, so
        // the backslash does not become a file name.
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (c != ' ' && c != '\n') {
            word += c;
            continue;
        }
        // Tested before the colon is looked for, so the target itself is not taken for a file.
        if (!word.empty() && !target)
            files.push_back(word);
        if (!word.empty() && word.back() == ':')
            target = false;
        word.clear();
    }
    // The first file of the rule is the source, which the closure does not list among its own
    // dependencies either.
    if (!files.empty())
        files.erase(files.begin());  // the source
    return files;
}

std::set<std::string> real_paths(const std::vector<std::string> &paths)
{
    std::set<std::string> out;
    for (const std::string &p : paths) {
        char *real = realpath(p.c_str(), nullptr);
        // A name that does not resolve is kept with a mark, so it shows up as a difference and is
        // not lost.
        out.insert(real != nullptr ? real : "missing:" + p);
        // realpath allocates its result when given no buffer; free takes the null of a failed call
        // as well.
        std::free(real);
    }
    return out;
}

TEST_F(UnixDeps_, NamesTheFilesCcNames)
{
    // Without a cc there is nothing to compare with, so the test is skipped and does not fail.
    if (std::system("cc --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "cc is not installed";
    // The include stands behind 70000 blanks, so cc and the closure must both read well into the
    // file to name tail.h.
    std::string big = "#ifndef BIG_H\n#define BIG_H\n" + std::string(70000, ' ') + "\n#include \"tail.h\"\n#endif\n";
    // The two can agree only where cc takes every include, since the closure follows all branches;
    // so the conditionals here are plain include guards. Those in sub/a.h and sub/b.h let cc end
    // although the two include each other. stdio.h is in neither list: -MM leaves out system
    // headers, and the closure does not find it in the directories of the options.
    lay({{"main.c",
          "  #  include \"util.h\"\n\t#include <proj.h>\n#include \"sub/a.h\"\n#include <stdio.h>\n"
          "# /* spaced */ include \"d1.h\"\n#include \"d2.h\"\nint main(void) { return 0; }\n"},
         {"lib.c", "#include \"quoted.h\"\n#include \"big.h\"\n#include \"sub/b.h\"\n"},
         {"tool.c", "%:include <deep/deep.h>\n#include \"lib.h\"\n"},
         {"lib.h", "#include \"d2.h\"\n"},
         {"include/util.h", "#include \"inner.h\"\n#include <deep/deep.h>\n"},
         {"include/inner.h", ""},
         {"include/proj.h", "#include \"util.h\"\n"},
         {"include/deep/deep.h", "#include \"../inner.h\"\n#include \"peer.h\"\n"},
         {"include/deep/peer.h", ""},
         {"q/quoted.h", "#include <inner.h>\n"},
         {"sub/a.h", "#ifndef A_H\n#define A_H\n#include \"b.h\"\n#endif\n"},
         {"sub/b.h", "#ifndef B_H\n#define B_H\n#include \"a.h\"\n#endif\n"},
         {"d1.h", "#include \"d3.h\"\n"},
         {"d2.h", "#include \"d3.h\"\n"},
         {"d3.h", "#pragma once\n"},
         {"big.h", big},
         {"tail.h", ""}});
    const std::string options = "-c -O2 -Wall -Iinclude -iquote q";
    std::vector<std::string> names = candidates_here();
    Outcome out = closure(names, options.c_str());
    ASSERT_EQ(out.status, UNIX_DEPS_OK);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Headers are candidates too, but cc is run on the sources alone; the index still fits
        // out.lists, which has an entry for every name.
        if (!names[i].ends_with(".c"))
            continue;
        bool ok;
        std::vector<std::string> cc = cc_deps(names[i], options, &ok);
        // Stops here if cc failed, because a list cut short would look like a fault of the
        // closure.
        ASSERT_TRUE(ok) << names[i];
        EXPECT_EQ(real_paths(out.lists[i]), real_paths(cc)) << names[i];
    }
    // Each header of the top directory is reached from some source: d3.h through d1.h, tail.h
    // through big.h, lib.h from tool.c. So the sources alone are left to ask about.
    EXPECT_EQ(out.asked, "lib.c main.c tool.c");
    EXPECT_EQ(out.mains, "main.c");

    // A header that exists and cannot be read stops cc where cc includes it;
    // the closure, which cannot tell, leaves it out.
    lay({{"bad.c", "#include \"loop.h\"\n"}, {"loop.h", "-> loop.h"}});
    bool ok;
    // Only the exit status is of interest, so the list is dropped. loop.h is a link to itself,
    // which no open can resolve.
    cc_deps("bad.c", options, &ok);
    EXPECT_FALSE(ok);
    Outcome bad = closure({"bad.c"}, options.c_str());
    EXPECT_EQ(bad.status, UNIX_DEPS_OK);
    // The header was the only include of bad.c, so no line is left for it, and the build is still
    // OK.
    EXPECT_EQ(bad.deps, "");
}

}  // namespace
