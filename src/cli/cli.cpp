// The command line, read with getopt_long from one table of options that
// also gives the --help text.
#include "cli/cli.h"

#include <cerrno>
#include <cstring>

#include <getopt.h>

#include "braxol_version.h"

namespace {

// HELP and VERSION end the parse at once with an exit status; SET and FORMAT only store something
// in the caller's CliOptions and let the loop go on.
enum class CliAction { HELP, VERSION, SET, FORMAT };

// One row feeds the getopt_long tables, the lookup of what was returned and the --help text. The
// action decides which of the last two fields is read: a SET row must have flag, because cli_parse
// applies it without a null test, and a FORMAT row must have format.
struct CliOption {
    const char *name;  // the long name, without the dashes
    char short_name;   // 0 when there is only the long name
    const char *help;  // one line for --help
    CliAction action;
    bool CliOptions::*flag;  // the field SET turns on
    const char *format;      // the makefile format FORMAT chooses
};

const CliOption cli_options[] = {
    {"help", 'h', "show this help and exit", CliAction::HELP, nullptr, nullptr},
    {"version", 'V', "show the version and exit", CliAction::VERSION, nullptr, nullptr},
    {"unix", 0, "write a makefile for make and cc here, named Makefile", CliAction::FORMAT, nullptr, "unix"},
    {"defaults", 0, "with --unix, begin with the built-in settings and answers", CliAction::SET, &CliOptions::defaults,
     nullptr},
    {"ask-all", 0, "with --unix, ask about every file, starting on its last answer", CliAction::SET,
     &CliOptions::ask_all, nullptr},
    {"batch", 0, "with --unix, write the Makefile with no screen and no terminal", CliAction::SET, &CliOptions::batch,
     nullptr},
};
constexpr int OPTION_COUNT = sizeof cli_options / sizeof cli_options[0];
// getopt_long's value for an option without a short name: its index plus this.
constexpr int LONG_ONLY = 256;

const char *const usage_head =
    "Usage: braxol [OPTION]...\n"
    "Interactive, full-screen makefile generator for the C sources of the current\n"
    "directory. It shows a PC text screen in the terminal, asks how each source is\n"
    "to be built and writes the makefile to the first free name TMPn.$$$ (with\n"
    "--unix, a makefile for make and cc on this machine: Makefile, or the first\n"
    "free Makefile.n when make would read one that braxol --unix did not write\n"
    "or that was changed since). A rerun with --unix starts from the settings and\n"
    "answers of the Makefile it wrote, asks only about the files that Makefile\n"
    "does not know, and keeps that one as Makefile.old.\n"
    "With --unix --batch it asks nothing and needs no terminal: the Makefile's\n"
    "own settings and answers, the guesses for files it does not know, messages\n"
    "on standard error, and on standard output a line for each file decided on\n"
    "its own (\"new NAME: ANSWER\", \"gone NAME\") and the name written.\n"
    "The --unix Makefile's check target builds and runs the test programs.\n"
    "SOURCE_DATE_EPOCH, set to a number of seconds, dates the makefile (UTC).\n"
    "Run it in the directory that holds the sources.\n"
    "\n"
    "Options:\n";

// Goes through the table twice, first for the longest name and then to print, so the help texts
// line up whatever rows are added. With "defaults" the longest, width is 8.
void print_help(std::FILE *out)
{
    std::fputs(usage_head, out);
    int width = 0;
    for (const CliOption &o : cli_options) {
        int n = static_cast<int>(std::strlen(o.name));
        if (n > width)
            width = n;
    }
    for (const CliOption &o : cli_options) {
        // The six blanks of the other form take the place of "  -h, ", which keeps the long names
        // in one column.
        if (o.short_name != 0)
            std::fprintf(out, "  -%c, --%-*s  %s\n", o.short_name, width, o.name, o.help);
        else
            std::fprintf(out, "      --%-*s  %s\n", width, o.name, o.help);
    }
    std::fputs("\nExit status:\n", out);
    for (const ExitStatus &e : EXIT_STATUSES) {
        // This row stands for a range of statuses, the base plus a signal's number, so it is shown
        // as a sum instead of one code.
        if (e.code == EXIT_SIGNAL_BASE)
            std::fprintf(out, "  %d+n  %s\n", e.code, e.meaning);
        else
            std::fprintf(out, "  %5d  %s\n", e.code, e.meaning);
    }
    std::fputs("braxol(1) tells what each leaves on disk.\n", out);
}

// 0, or CLI_EXIT_USAGE when what was written to out did not get there.
int finish_output(std::FILE *out, std::FILE *err)
{
    // Output is buffered, so a full disk or closed pipe may show only at the flush; ferror also
    // catches a write that failed earlier, while the text was being printed.
    if (std::fflush(out) == 0 && !std::ferror(out))
        return 0;
    std::fprintf(err, "braxol: cannot write to standard output: %s\n", std::strerror(errno));
    return CLI_EXIT_USAGE;
}

// length cuts arg, so that the option can be quoted without its "=value". The status is returned
// so that callers can report and return in one statement.
int usage_error(std::FILE *err, const char *before, const char *arg, int length, const char *after)
{
    std::fprintf(err, "braxol: %s'%.*s'%s; try 'braxol --help'\n", before, length, arg, after);
    return CLI_EXIT_USAGE;
}

// The option getopt_long refused: argv[optind - 1] for a long one (its
// optopt is 0, or the option's own value when a value was given to it),
// optopt for a short one.
int refused_option(char *const argv[], int optind_now, int optopt_now, std::FILE *err)
{
    const char *word = optind_now > 0 ? argv[optind_now - 1] : "";
    // optopt has to be looked at too: in a cluster such as "-xy", optind has not moved past the
    // word when 'x' is refused, so word is the one before it, perhaps a good "--unix".
    bool long_form = std::strncmp(word, "--", 2) == 0 && (optopt_now == 0 || std::strchr(word, '=') != nullptr);
    if (!long_form) {
        char text[3] = {'-', static_cast<char>(optopt_now), '\0'};
        return usage_error(err, "unknown option ", text, 2, "");
    }
    const char *equals = std::strchr(word, '=');
    int length = equals != nullptr ? static_cast<int>(equals - word) : static_cast<int>(std::strlen(word));
    // Compares only the letters typed, since getopt_long accepts shortened names: "--he=1" has
    // length 4, so "he" is matched against "help" and the message quotes '--he'. The subtraction
    // cannot go below zero, because a long form starts with two dashes.
    for (const CliOption &o : cli_options)
        if (equals != nullptr && std::strlen(o.name) >= static_cast<std::size_t>(length - 2) &&
            std::strncmp(o.name, word + 2, static_cast<std::size_t>(length - 2)) == 0)
            return usage_error(err, "option ", word, length, " takes no value");
    return usage_error(err, "unknown option ", word, length, "");
}

}  // namespace

// Returns CLI_RUN when the program should go on, otherwise the status to exit with. Flags are only
// ever turned on here, so the caller must hand in options with its starting values; after a
// refusal, options may hold what was read before it.
int cli_parse(int argc, char *const argv[], CliOptions *options, std::FILE *out, std::FILE *err)
{
    // The extra element is for the all-zero row that ends the list for getopt_long.
    option longopts[OPTION_COUNT + 1];
    char shortopts[2 * OPTION_COUNT + 2];
    int s = 0;
    shortopts[s++] = '+';  // options end at the first operand, which is refused anyway
    for (int i = 0; i < OPTION_COUNT; ++i) {
        const CliOption &o = cli_options[i];
        // Values from LONG_ONLY up cannot be mistaken for a short option's letter or for the '?'
        // of a refusal: "unix", at index 2, gives 258.
        longopts[i] = {o.name, no_argument, nullptr, o.short_name != 0 ? o.short_name : LONG_ONLY + i};
        if (o.short_name != 0)
            shortopts[s++] = o.short_name;
    }
    longopts[OPTION_COUNT] = {nullptr, 0, nullptr, 0};
    shortopts[s] = '\0';

    options->format = CLI_DEFAULT_FORMAT;
    opterr = 0;  // the messages are ours
    optind = 0;  // a fresh scan, whatever an earlier call left
    for (;;) {
        int c = getopt_long(argc, argv, shortopts, longopts, nullptr);
        if (c == -1)
            break;
        // Stays null for '?', which no row has as its value, and that is how a refusal is told
        // from a known option.
        const CliOption *chosen = nullptr;
        for (int i = 0; i < OPTION_COUNT && chosen == nullptr; ++i)
            if (c == (cli_options[i].short_name != 0 ? cli_options[i].short_name : LONG_ONLY + i))
                chosen = &cli_options[i];
        if (chosen == nullptr)
            return refused_option(argv, optind, optopt, err);
        // Words are acted on in order: "--help --bogus" prints the help, while "--bogus --help" is
        // refused.
        switch (chosen->action) {
        case CliAction::HELP: print_help(out); return finish_output(out, err);
        case CliAction::VERSION: std::fputs("braxol " BRAXOL_VERSION "\n", out); return finish_output(out, err);
        case CliAction::SET: options->*chosen->flag = true; break;
        case CliAction::FORMAT: options->format = chosen->format; break;
        }
    }
    // Reached with words left over when the scan stopped at an operand or after "--"; options
    // behind that operand were not read.
    if (optind < argc) {
        std::fprintf(err,
                     "braxol: takes no directory or file arguments (got '%s'); "
                     "run it in the directory that holds the sources\n",
                     argv[optind]);
        return CLI_EXIT_USAGE;
    }
    // Tested after the loop so that --batch may stand before or after --unix.
    if (options->batch && std::strcmp(options->format, "unix") != 0) {
        std::fputs("braxol: --batch works with --unix only; try 'braxol --help'\n", err);
        return CLI_EXIT_USAGE;
    }
    return CLI_RUN;
}
