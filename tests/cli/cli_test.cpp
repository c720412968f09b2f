// The command line read without a terminal: what each command line gives,
// on which stream, with which status.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "braxol_version.h"
#include "cli/cli.h"

namespace {

// Feeds argument lists to cli_parse and checks the returned status, the text on the two streams
// and the options filled in. Cases that need only status and text go through parse, which puts the
// program name in front, lets cli_parse write into two memory streams and returns what they
// collected. Cases that look at the options build their own argv, because parse drops its
// CliOptions. All calls share one process, so a result must not depend on the command lines parsed
// before it.
struct Parsed {
    int status;
    std::string out;
    std::string err;
};

// One stream that collects what is written to it.
struct Capture {
    char *text = nullptr;
    std::size_t size = 0;
    // The stream stores its buffer and length through these two pointers, so text and size are
    // declared first; otherwise their own initialisers would run after the stream is opened.
    std::FILE *file = open_memstream(&text, &size);
    // Works once per Capture: it closes the stream and frees the buffer, so a second call would
    // use both after their release.
    std::string take()
    {
        // Closing flushes the stream and brings text and size up to date; before that they may not
        // cover everything written.
        std::fclose(file);
        std::string s(text, size);
        std::free(text);
        return s;
    }
};

// Takes the arguments by value because argv needs writable characters, which the copies supply for
// the length of the call.
Parsed parse(std::vector<std::string> args)
{
    // The name goes in before any pointer is collected, since inserting moves the strings and
    // would leave earlier pointers stale.
    args.insert(args.begin(), "braxol");
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    // The closing null is in argv but not in the count: {"--unix"} gives a count of 2 and three
    // pointers.
    argv.push_back(nullptr);
    Capture out, err;
    CliOptions options{};
    int status = cli_parse(static_cast<int>(args.size()), argv.data(), &options, out.file, err.file);
    return {status, out.take(), err.take()};
}

const char *const HELP_HINT = "; try 'braxol --help'\n";
const char *const NO_OPERANDS =
    "takes no directory or file arguments (got '%s'); run it in the directory that holds the sources\n";

std::string operand_error(const char *operand)
{
    // snprintf cuts a message that does not fit, so an operand passed here has to be short for the
    // comparison to hold.
    char buf[256];
    std::snprintf(buf, sizeof buf, NO_OPERANDS, operand);
    return std::string("braxol: ") + buf;
}

TEST(Cli, NothingOrAnEndMarkerRunsTheProgramSilently)
{
    for (std::vector<std::string> args : {std::vector<std::string>{}, {"--"}}) {
        Parsed p = parse(args);
        // The size labels a failure because the first list is empty and has no args[0] to print.
        EXPECT_EQ(p.status, CLI_RUN) << args.size();
        EXPECT_EQ(p.out, "");
        EXPECT_EQ(p.err, "");
    }
}

TEST(Cli, UnixChoosesTheFormatAndRunsSilently)
{
    // "--un" stands for a shortened option name, which must choose the same format as the full
    // one.
    for (std::vector<std::string> args : {std::vector<std::string>{"--unix"}, {"--un"}, {"--unix", "--"}}) {
        std::vector<char *> argv = {const_cast<char *>("braxol")};
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        CliOptions options{};
        // The vector already holds the closing null, hence the minus 1: for {"--unix", "--"} it
        // has four entries and the count is 3.
        EXPECT_EQ(cli_parse(static_cast<int>(argv.size()) - 1, argv.data(), &options, stdout, stderr), CLI_RUN);
        EXPECT_STREQ(options.format, "unix") << args[0];
    }
    CliOptions options{};
    char arg0[] = "braxol";
    char *argv[] = {arg0, nullptr};
    // Run after the --unix cases, so a format kept from an earlier call would show up here instead
    // of "dos".
    EXPECT_EQ(cli_parse(1, argv, &options, stdout, stderr), CLI_RUN);
    EXPECT_STREQ(options.format, "dos");
    EXPECT_EQ(parse({"--unix=yes"}).err, std::string("braxol: option '--unix' takes no value") + HELP_HINT);
}

TEST(Cli, DefaultsAndAskAllAreFlagsOfTheirOwn)
{
    // Neither needs --unix: without it every file is asked on its first item anyway.
    const struct {
        std::vector<std::string> args;
        const char *format;
        bool defaults;
        bool ask_all;
    } cases[] = {
        {{"--defaults"}, "dos", true, false},
        {{"--unix", "--defaults"}, "unix", true, false},
        {{"--def", "--unix"}, "unix", true, false},
        {{"--unix"}, "unix", false, false},
        {{"--unix", "--ask-all"}, "unix", false, true},
        {{"--ask", "--unix", "--defaults"}, "unix", true, true},
        {{"--a"}, "dos", false, true},
    };
    for (const auto &c : cases) {
        // The table is const, so the strings are copied to get the writable pointers argv needs.
        std::vector<std::string> args = c.args;
        std::vector<char *> argv = {const_cast<char *>("braxol")};
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        CliOptions options{};
        EXPECT_EQ(cli_parse(static_cast<int>(argv.size()) - 1, argv.data(), &options, stdout, stderr), CLI_RUN);
        EXPECT_STREQ(options.format, c.format) << c.args[0];
        EXPECT_EQ(options.defaults, c.defaults) << c.args[0];
        EXPECT_EQ(options.ask_all, c.ask_all) << c.args[0];
    }
    EXPECT_EQ(parse({"--defaults=1"}).err, std::string("braxol: option '--defaults' takes no value") + HELP_HINT);
    EXPECT_EQ(parse({"--ask-all=yes"}).err, std::string("braxol: option '--ask-all' takes no value") + HELP_HINT);
}

TEST(Cli, BatchRunsOnlyWithTheUnixFormat)
{
    // The flags appear in both orders, so the need for --unix can be judged only once the whole
    // line has been read.
    const struct {
        std::vector<std::string> args;
        bool runs;
    } cases[] = {
        {{"--unix", "--batch"}, true}, {{"--ba", "--un", "--defaults"}, true}, {{"--batch", "--unix", "--"}, true},
        {{"--batch"}, false},          {{"--batch", "--defaults"}, false},     {{"--batch", "--"}, false},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = c.args;
        std::vector<char *> argv = {const_cast<char *>("braxol")};
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        CliOptions options{};
        Capture out, err;
        int status = cli_parse(static_cast<int>(argv.size()) - 1, argv.data(), &options, out.file, err.file);
        // The remainder keeps the index in range: with one argument 1 % 1 is 0 and the first is
        // named twice, with two or three the second is named.
        SCOPED_TRACE(c.args[0] + " " + c.args[1 % c.args.size()]);
        EXPECT_EQ(out.take(), "");
        if (c.runs) {
            EXPECT_EQ(status, CLI_RUN);
            EXPECT_TRUE(options.batch);
            EXPECT_STREQ(options.format, "unix");
            EXPECT_EQ(err.take(), "");
        } else {
            EXPECT_EQ(status, CLI_EXIT_USAGE);
            EXPECT_EQ(err.take(), std::string("braxol: --batch works with --unix only") + HELP_HINT);
        }
    }
    CliOptions options{};
    char arg0[] = "braxol", arg1[] = "--unix";
    char *argv[] = {arg0, arg1, nullptr};
    EXPECT_EQ(cli_parse(2, argv, &options, stdout, stderr), CLI_RUN);
    EXPECT_FALSE(options.batch);
    // The operand is what gets reported, although --unix is missing as well.
    EXPECT_EQ(parse({"--batch", "src"}).err, operand_error("src"));
}

TEST(Cli, HelpAndVersionGoToStandardOutputWithStatus0)
{
    const std::string version = std::string("braxol ") + BRAXOL_VERSION + "\n";
    // Where both are asked for, the first one wins: "-hV" gives the help, "-V" followed by
    // "--help" gives the version.
    struct Case {
        std::vector<std::string> args;
        bool help;
    } cases[] = {
        {{"--help"}, true},     {{"-h"}, true},  {{"--he"}, true},    {{"-hV"}, true},
        {{"--version"}, false}, {{"-V"}, false}, {{"--vers"}, false}, {{"-V", "--help"}, false},
    };
    for (const Case &c : cases) {
        Parsed p = parse(c.args);
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(p.status, 0);
        EXPECT_EQ(p.err, "");
        if (c.help) {
            // Searching backwards from position 0 can match only at the start, so this tests a
            // prefix.
            EXPECT_EQ(p.out.rfind("Usage: braxol [OPTION]...\n", 0), 0u) << p.out;
            EXPECT_NE(p.out.find("current\ndirectory"), std::string::npos);
            EXPECT_NE(p.out.find("  -h, --help      show this help and exit\n"), std::string::npos) << p.out;
            EXPECT_NE(p.out.find("  -V, --version   show the version and exit\n"), std::string::npos) << p.out;
            EXPECT_NE(p.out.find("      --unix      write a makefile for make and cc here, named Makefile\n"),
                      std::string::npos)
                << p.out;
            EXPECT_NE(p.out.find("      --defaults  with --unix, begin with the built-in settings and answers\n"),
                      std::string::npos)
                << p.out;
            EXPECT_NE(p.out.find("      --ask-all   with --unix, ask about every file, starting on its last answer\n"),
                      std::string::npos)
                << p.out;
            EXPECT_NE(p.out.find("asks only about the files that Makefile\ndoes not know"), std::string::npos);
            EXPECT_NE(p.out.find("      --batch     with --unix, write the Makefile with no screen and no terminal\n"),
                      std::string::npos)
                << p.out;
            EXPECT_NE(p.out.find("braxol(1)"), std::string::npos);
        } else {
            EXPECT_EQ(p.out, version);
        }
    }
}

TEST(Cli, VersionIsThreeNumbers)
{
    unsigned x, y, z;
    char end;
    // The trailing %c must find nothing: "1.2.3" converts 3 items, "1.2.3x" converts 4 and "1.2"
    // only 2.
    EXPECT_EQ(std::sscanf(BRAXOL_VERSION, "%u.%u.%u%c", &x, &y, &z, &end), 3) << BRAXOL_VERSION;
}

TEST(Cli, BadOptionsAndOperandsGiveOneLineAndStatus2)
{
    // An unknown long option is named without its value, and "-xh" stops at x before h can show
    // the help. A lone "-", an empty string and whatever follows "--" count as operands, and an
    // operand ahead of "--help" is still an error.
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--frobnicate"}, std::string("braxol: unknown option '--frobnicate'") + HELP_HINT},
        {{"--frobnicate=3"}, std::string("braxol: unknown option '--frobnicate'") + HELP_HINT},
        {{"-x"}, std::string("braxol: unknown option '-x'") + HELP_HINT},
        {{"-xh"}, std::string("braxol: unknown option '-x'") + HELP_HINT},
        {{"--help=yes"}, std::string("braxol: option '--help' takes no value") + HELP_HINT},
        {{"---"}, std::string("braxol: unknown option '---'") + HELP_HINT},
        {{"src"}, operand_error("src")},
        {{"src", "--help"}, operand_error("src")},
        {{"-", "-h"}, operand_error("-")},
        {{""}, operand_error("")},
        {{"--", "--help"}, operand_error("--help")},
    };
    for (const Case &c : cases) {
        Parsed p = parse(c.args);
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(p.status, CLI_EXIT_USAGE);
        EXPECT_EQ(p.out, "");
        EXPECT_EQ(p.err, c.err);
    }
}

TEST(Cli, ParsingAgainStartsAfresh)
{
    // The order matters: a rejected line comes first, so parser state left over from it would
    // spoil the two calls after it.
    EXPECT_EQ(parse({"-x"}).status, CLI_EXIT_USAGE);
    EXPECT_EQ(parse({}).status, CLI_RUN);
    EXPECT_EQ(parse({"-V"}).status, 0);
}

TEST(Cli, HelpThatCannotBeWrittenIsAFailure)
{
    // This Linux device opens normally but fails writes for lack of space. As the stream is
    // buffered, the error may surface only on a flush, which has to happen before cli_parse
    // returns its status.
    std::FILE *full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    Capture err;
    char arg0[] = "braxol", arg1[] = "--help";
    char *argv[] = {arg0, arg1, nullptr};
    CliOptions options{};
    EXPECT_EQ(cli_parse(2, argv, &options, full, err.file), CLI_EXIT_USAGE);
    std::fclose(full);
    // Only the start is compared; what follows the colon is left open.
    EXPECT_EQ(err.take().rfind("braxol: cannot write to standard output: ", 0), 0u);
}

}  // namespace
