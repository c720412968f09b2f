// Fuzz target for cli_parse: the input split at its zero bytes into the
// arguments after the program's name. The answer must be the one a model of
// the options gives (--help, --version, --unix, --defaults, --ask-all, --batch, long
// names by any unique prefix, -h and -V, "--" ending the options, every operand
// refused, --batch refused without --unix), the
// texts must go where cli.h says, argv must be left as it was, and a second
// call on the same arguments must answer the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

constexpr std::size_t MAX_ARGS = 16;

struct Expected {
    int status;
    bool unix_format;
    const char *text;  // the start of what goes to out: "Usage: ", "braxol ", or nullptr
    bool defaults = false;
    bool ask_all = false;
    bool batch = false;
};

// The options the model knows, as cli.h lists them.
const char *const LONG_NAMES[] = {"help", "version", "unix", "defaults", "ask-all", "batch"};

// Where the options end and the program is to run: --batch wants --unix.
Expected run_with(bool unix_format, bool defaults, bool ask_all, bool batch)
{
    if (batch && !unix_format)
        return {CLI_EXIT_USAGE, false, nullptr};
    return {CLI_RUN, unix_format, nullptr, defaults, ask_all, batch};
}

Expected model(const std::vector<std::string> &args)
{
    bool unix_format = false;
    bool defaults = false;
    bool ask_all = false;
    bool batch = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (a == "--")
            return i + 1 == args.size() ? run_with(unix_format, defaults, ask_all, batch)
                                        : Expected{CLI_EXIT_USAGE, false, nullptr};
        if (a.size() < 2 || a[0] != '-')
            return {CLI_EXIT_USAGE, false, nullptr};  // an operand
        if (a[1] == '-') {
            std::string name = a.substr(2);
            if (name.find('=') != std::string::npos)
                return {CLI_EXIT_USAGE, false, nullptr};  // none takes a value, and no name holds '='
            const char *chosen = nullptr;
            int matches = 0;
            for (const char *n : LONG_NAMES)
                if (std::strncmp(n, name.c_str(), name.size()) == 0) {
                    chosen = n;
                    ++matches;
                    if (name == n) {
                        matches = 1;
                        break;
                    }
                }
            if (matches != 1)
                return {CLI_EXIT_USAGE, false, nullptr};
            if (std::strcmp(chosen, "help") == 0)
                return {0, unix_format, "Usage: braxol "};
            if (std::strcmp(chosen, "version") == 0)
                return {0, unix_format, "braxol "};
            if (std::strcmp(chosen, "defaults") == 0)
                defaults = true;
            else if (std::strcmp(chosen, "ask-all") == 0)
                ask_all = true;
            else if (std::strcmp(chosen, "batch") == 0)
                batch = true;
            else
                unix_format = true;
            continue;
        }
        for (std::size_t k = 1; k < a.size(); ++k) {
            if (a[k] == 'h')
                return {0, unix_format, "Usage: braxol "};
            if (a[k] == 'V')
                return {0, unix_format, "braxol "};
            return {CLI_EXIT_USAGE, false, nullptr};
        }
    }
    return run_with(unix_format, defaults, ask_all, batch);
}

struct Answer {
    int status;
    CliOptions options;
    std::string out;
    std::string err;
};

// What went to a memory stream; closing it sets its buffer and size.
std::string stream_text(std::FILE *f, char *const &buffer, const std::size_t &size)
{
    std::fclose(f);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

Answer parse(std::vector<char *> &argv)
{
    char *out_buffer = nullptr;
    char *err_buffer = nullptr;
    std::size_t out_size = 0;
    std::size_t err_size = 0;
    std::FILE *out = open_memstream(&out_buffer, &out_size);
    std::FILE *err = open_memstream(&err_buffer, &err_size);
    check(out != nullptr && err != nullptr);
    Answer a{};
    a.options = CliOptions{nullptr, false, false, false};
    a.status = cli_parse(static_cast<int>(argv.size() - 1), argv.data(), &a.options, out, err);
    a.out = stream_text(out, out_buffer, out_size);
    a.err = stream_text(err, err_buffer, err_size);
    return a;
}

bool starts_with(const std::string &text, const char *head) { return text.compare(0, std::strlen(head), head) == 0; }

bool chose_unix(const CliOptions &options)
{
    return options.format != nullptr && std::strcmp(options.format, "unix") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::vector<std::string> args;
    std::string input(reinterpret_cast<const char *>(data), size);
    for (std::size_t at = 0; at < input.size() && args.size() < MAX_ARGS;) {
        std::size_t end = input.find('\0', at);
        if (end == std::string::npos)
            end = input.size();
        args.push_back(input.substr(at, end - at));
        at = end + 1;
    }
    std::string program = "braxol";
    std::vector<char *> argv{program.data()};
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::vector<char *> argv_before = argv;

    const Expected expected = model(args);
    const Answer first = parse(argv);
    check(argv == argv_before);
    check(first.status == expected.status);
    if (first.status != CLI_EXIT_USAGE)
        check(chose_unix(first.options) == expected.unix_format);
    if (first.status == CLI_RUN)
        check(first.options.defaults == expected.defaults && first.options.ask_all == expected.ask_all &&
              first.options.batch == expected.batch);
    if (expected.text != nullptr) {
        check(starts_with(first.out, expected.text) && first.out.back() == '\n' && first.err.empty());
    } else if (first.status == CLI_RUN) {
        check(first.out.empty() && first.err.empty());
    } else {
        // One line, unless the argument it quotes holds line ends of its own.
        std::size_t lines = 0;
        for (char c : first.err)
            lines += c == '\n';
        std::size_t in_args = 0;
        for (const std::string &a : args)
            for (char c : a)
                in_args += c == '\n';
        check(first.out.empty() && starts_with(first.err, "braxol: ") && first.err.back() == '\n');
        check(lines >= 1 && lines <= 1 + in_args);
    }

    const Answer second = parse(argv);
    check(second.status == first.status && second.out == first.out && second.err == first.err);
    check(chose_unix(second.options) == chose_unix(first.options));
    check(second.options.defaults == first.options.defaults && second.options.ask_all == first.options.ask_all &&
          second.options.batch == first.options.batch);
    return 0;
}
