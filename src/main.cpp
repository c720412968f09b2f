// braxol: generates a makefile for the C sources of the current directory.
#include <cstdio>

#include "cli/cli.h"
#include "display/fatal.h"
#include "generator/formats.h"
#include "generator/interactions.h"
#include "generator/run.h"
#include "platform/pc/pc.h"
#include "platform/terminal/term_guard.h"
#include "platform/terminal/terminal.h"
#include "support/exit_status.h"

// The statuses that the layers below name for themselves are the table's.
static_assert(TERM_EXIT_NO_TERMINAL == EXIT_USAGE);
static_assert(EXIT_FATAL == EXIT_FATAL_ERROR);

int main(int argc, char **argv)
{
    CliOptions options{};
    int status = cli_parse(argc, argv, &options, stdout, stderr);
    if (status != CLI_RUN)
        return status;
    const MakeFormat *format = gen_find_format(options.format);
    if (format == nullptr) {
        std::fprintf(stderr, "braxol: no makefile format named '%s'\n", options.format);
        return EXIT_USAGE;
    }
    if (options.batch) {
        // No PC and no terminal: the run shows nothing and reads no key.
        gen_guard_without_terminal();
        gen_run(format, options.defaults, options.ask_all, &gen_batch_interaction);
        return EXIT_DONE;
    }
    term_require_terminal();
    // A signal that ends the run takes its unfinished makefile with it.
    term_guard_set_cleanup(gen_exit_cleanup);
    pc_power_on(PcAdapter::VGA);
    term_start();
    gen_run(format, options.defaults, options.ask_all, &gen_screen_interaction);
    return EXIT_DONE;
}
