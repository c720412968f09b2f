// The dependency closure on small directory trees: which headers a source
// depends on, how include names resolve to paths, and where the walk stops.
#include "generator/closure.h"

#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "gen_fixture.h"

namespace {

// Each test lays a small tree in a scratch directory, runs gen_closure on a source and compares
// the reported paths, joined by blanks, with one expected string. collect is the callback: it
// appends each path to the vector that closure_of passes through the data pointer. Nothing is
// sorted here, so a comparison checks the order of the report as well as its content. The walk has
// state that outlives a call, which is why gen_closure_reset stands between trees that reuse the
// same file names. The later tests fail each allocation in turn and check gen_closure_join by
// itself.
void collect(const char *path, void *data) { static_cast<std::vector<std::string> *>(data)->push_back(path); }

// An empty result means that the callback was never called, so "" stands for a source without
// dependencies.
std::string closure_of(const char *source)
{
    std::vector<std::string> paths;
    gen_closure(source, collect, &paths);
    std::string out;
    for (const std::string &p : paths)
        out += (out.empty() ? "" : " ") + p;
    return out;
}

class Closure : public ScratchDir {
protected:
    // Names such as main.c and a.h recur with other text in other tests, so the state of the walk
    // is dropped before the base class cleans up.
    void TearDown() override
    {
        gen_closure_reset();
        ScratchDir::TearDown();
    }
};

struct ClosureCase {
    const char *what;
    // Pairs of path and text; lay makes the directories that a path names, so "sub/x.h" needs no
    // entry for sub.
    std::vector<std::pair<std::string, std::string>> files;  // the source is main.c
    // Paths relative to the case's directory, in name order and without main.c itself, even where
    // a header includes it.
    const char *expected;
};

// clang-format off
const ClosureCase CASES[] = {
    {"nested two deep",
     {{"main.c", "#include \"a.h\"\n"}, {"a.h", "#include \"b.h\"\n"}, {"b.h", "#include \"c.h\"\n"}, {"c.h", ""}},
     "a.h b.h c.h"},
    {"CR LF lines", {{"main.c", "#include \"a.h\"\r\n"}, {"a.h", "#include \"b.h\"\r\n"}, {"b.h", ""}}, "a.h b.h"},
    {"each once, in name order",
     {{"main.c", "#include \"z.h\"\n#include \"m.h\"\n#include \"z.h\"\n"}, {"m.h", "#include \"z.h\"\n"}, {"z.h", ""}},
     "m.h z.h"},
    {"a header in a subdirectory finds its neighbour first",
     {{"main.c", "#include \"sub/x.h\"\n"}, {"sub/x.h", "#include \"y.h\"\n"}, {"sub/y.h", ""}, {"y.h", ""}},
     "sub/x.h sub/y.h"},
    {"a header in a subdirectory falls back to the current directory",
     {{"main.c", "#include \"sub/x.h\"\n"}, {"sub/x.h", "#include \"y.h\"\n"}, {"y.h", ""}}, "sub/x.h y.h"},
    {"a directory part is taken from the current directory when not beside",
     {{"main.c", "#include \"sub/x.h\"\n"}, {"sub/x.h", "#include \"sub/w.h\"\n"}, {"sub/w.h", ""}}, "sub/w.h sub/x.h"},
    {"dot components are spelled away",
     {{"main.c", "#include \"./sub/x.h\"\n"}, {"sub/x.h", "#include \"../y.h\"\n"}, {"y.h", ""}}, "sub/x.h y.h"},
    {"a missing include is left out",
     {{"main.c", "#include \"zlib.h\"\n#include \"a.h\"\n"}, {"a.h", "#include \"gone.h\"\n"}}, "a.h"},
    {"a cycle ends", {{"main.c", "#include \"a.h\"\n"}, {"a.h", "#include \"b.h\"\n"}, {"b.h", "#include \"a.h\"\n"}},
     "a.h b.h"},
    {"a header including itself", {{"main.c", "#include \"a.h\"\n"}, {"a.h", "#include \"a.h\"\n"}}, "a.h"},
    {"the source including itself, directly or back through a header",
     {{"main.c", "#include \"main.c\"\n#include \"a.h\"\n"}, {"a.h", "#include \"main.c\"\n"}}, "a.h"},
    {"a letter-case mismatch finds nothing on a case-sensitive disk",
     {{"main.c", "#include \"A.h\"\n#include \"b.H\"\n"}, {"a.h", ""}, {"b.h", ""}}, ""},
    {"angle includes are not followed", {{"main.c", "#include <a.h>\n"}, {"a.h", ""}}, ""},
    {"a directory of that name is no file", {{"main.c", "#include \"d.h\"\n"}, {"d.h/x", ""}}, ""},
    {"an included source is followed", {{"main.c", "#include \"part.c\"\n"}, {"part.c", "#include \"a.h\"\n"}, {"a.h", ""}},
     "a.h part.c"},
    {"directives the scan passes over are passed over here too",
     {{"main.c", "  #include \"a.h\"\n/* #include \"b.h\" */\n\t#include \"c.h\"\n"}, {"a.h", ""}, {"b.h", ""}, {"c.h", ""}},
     "c.h"},
    {"nothing included", {{"main.c", "int main(void) { return 0; }\n"}}, ""},
};
// clang-format on

TEST_F(Closure, Cases)
{
    for (const ClosureCase &c : CASES) {
        SCOPED_TRACE(c.what);
        // mkdtemp writes the chosen name over the six X's, so the template has to be a writable
        // array made afresh for each case.
        char dir[] = "case_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        // Include names resolve against the current directory, so the case must run inside its own
        // tree.
        ASSERT_EQ(chdir(dir), 0);
        lay(c.files);
        EXPECT_EQ(closure_of("main.c"), c.expected);
        // The next case has a different main.c under the same relative name; without the reset it
        // could be answered from this tree.
        gen_closure_reset();
        ASSERT_EQ(chdir(".."), 0);
    }
}

// The three calls run without a reset between them, so the later ones meet headers that an earlier
// walk has already seen.
TEST_F(Closure, SourcesShareWhatWasReadAndEachGetsItsOwnClosure)
{
    lay({{"a.c", "#include \"x.h\"\n"},
         {"b.c", "#include \"y.h\"\n#include \"x.h\"\n"},
         {"x.h", "#include \"z.h\"\n"},
         {"y.h", ""},
         {"z.h", ""}});
    EXPECT_EQ(closure_of("a.c"), "x.h z.h");
    // x.h and z.h were already met through a.c but must be reported again, and y.h, though
    // included first, comes second by name.
    EXPECT_EQ(closure_of("b.c"), "x.h y.h z.h");
    // A file met before as a header can be a source too; it is not part of its own closure.
    EXPECT_EQ(closure_of("y.h"), "");
}

// The compiler opens "sub/../x.h" where the link sub leads, so the header
// there (and what it includes beside itself) is the one to depend on, never
// the x.h of the current directory.
TEST_F(Closure, DotDotThroughALinkLeadsWhereTheLinkLeads)
{
    lay({{"main.c", "#include \"sub/../x.h\"\n"},
         {"x.h", "#include \"top.h\"\n"},
         {"top.h", ""},
         {"other/x.h", "#include \"y.h\"\n"},
         {"other/y.h", ""},
         {"other/dir/z.h", ""}});
    // The link leads to other/dir, so sub/.. is other, and x.h there includes the y.h beside it.
    // Cancelling "sub/.." as text would give "top.h x.h" instead.
    ASSERT_EQ(symlink("other/dir", "sub"), 0);
    EXPECT_EQ(closure_of("main.c"), "sub/../x.h sub/../y.h");
}

TEST_F(Closure, AMissingSourceHasNoDependencies) { EXPECT_EQ(closure_of("none.c"), ""); }

using ClosureDeathTest = GenDir;

// The GenDir fixture is needed because running out of memory puts up a message box, which takes
// the headless screen and a key.
TEST_F(ClosureDeathTest, OutOfMemoryEndsWithStatus98)
{
    put_file("main.c", "#include \"a.h\"\n#include \"none.h\"\n");
    put_file("a.h", "#include \"b.h\"\n");
    put_file("b.h", "");
    // A run without failures counts the allocations, so that the loop below can fail each of them
    // once.
    long before = mem_alloc_count();
    EXPECT_EQ(closure_of("main.c"), "a.h b.h");
    const long made = mem_alloc_count() - before;
    // Without this reset the files would already be known, and the runs below could make fewer
    // allocations than were counted.
    gen_closure_reset();
    // Guards against a count so small that the loop would prove little or nothing.
    ASSERT_GE(made, 8);
    for (long nth = 1; nth <= made; ++nth) {
        SCOPED_TRACE(nth);
        keys({KEY_ESC});
        // The exit handler prints the box after the message line, and the anchored pattern allows
        // nothing else on standard error. A walk that survived its failed allocation would return
        // from the statement and fail the test.
        EXPECT_EXIT(
            {
                std::atexit(print_last_box);
                mem_fail_nth(nth);
                closure_of("main.c");
            },
            testing::ExitedWithCode(EXIT_NODE_MEMORY), "^MALLOC ERROR\n\\[box: MALLOC ERROR Press ESC\\]$");
    }
}

using ClosureJoin = ScratchDir;

TEST_F(ClosureJoin, Paths)
{
    // Real directories, a link and a plain file are needed because ".." is cancelled only after a
    // true directory: "sub/" with "../x.h" gives "x.h", but "link/" and "file/" keep theirs.
    ASSERT_EQ(mkdir("a", 0777), 0);
    ASSERT_EQ(mkdir("a/b", 0777), 0);
    ASSERT_EQ(mkdir("sub", 0777), 0);
    ASSERT_EQ(symlink("a/b", "link"), 0);
    put_file("file", "");
    const struct {
        const char *dir;
        const char *name;
        const char *path;
    } cases[] = {
        {"", "a.h", "a.h"},
        {"sub/", "a.h", "sub/a.h"},
        {"", "a/./b/../c.h", "a/c.h"},
        {"", "a//b.h", "a/b.h"},
        {"sub/", "../x.h", "x.h"},
        {"", "../x.h", "../x.h"},
        {"../", "../x.h", "../../x.h"},
        {"a/", "../../x.h", "../x.h"},
        {"sub/", "/usr//include/x.h", "/usr/include/x.h"},
        {"", "/../x.h", "/x.h"},
        // ".." stays where the system would not go to the parent of what stands before it
        {"link/", "../x.h", "link/../x.h"},
        {"", "link/../../x.h", "link/../../x.h"},
        {"link/", "b/../x.h", "link/b/../x.h"},
        {"", "a/b/../../x.h", "x.h"},
        {"", "none/../x.h", "none/../x.h"},
        {"file/", "../x.h", "file/../x.h"},
    };
    for (const auto &c : cases) {
        char out[CLOSURE_PATH_MAX];
        ASSERT_TRUE(gen_closure_join(c.dir, c.name, out)) << c.dir << c.name;
        EXPECT_STREQ(out, c.path) << c.dir << " + " << c.name;
    }
    char out[CLOSURE_PATH_MAX];
    // With the slash the directory takes CLOSURE_PATH_MAX - 3 characters. "x" and the closing NUL
    // still fit; "xyz" fills the whole buffer and leaves no room for the NUL, so the join must
    // refuse.
    std::string dir(CLOSURE_PATH_MAX - 4, 'd');
    EXPECT_TRUE(gen_closure_join((dir + "/").c_str(), "x", out));
    EXPECT_FALSE(gen_closure_join((dir + "/").c_str(), "xyz", out));
}

}  // namespace
