// braxol: generates a makefile for the C sources of the current directory.
#include <csignal>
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

namespace {

// The signals that end a process by default, the crash signals aside.
const int ENDING_SIGNALS[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1, SIGUSR2,
                              SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU};

void end_batch(int sig)
{
    gen_exit_cleanup();
    std::signal(sig, SIG_DFL);
    std::raise(sig);  // delivered, by the default action, once this returns
}

// What the terminal's guard does for a screen run, without a terminal: a
// signal that ends the run takes its unfinished makefile with it (one the
// run was started ignoring stays ignored), and a write past the file-size
// limit fails as a write error instead of ending the run.
void guard_batch()
{
    for (int sig : ENDING_SIGNALS) {
        struct sigaction sa {};
        if (sigaction(sig, nullptr, &sa) == 0 && sa.sa_handler == SIG_IGN)
            continue;
        sa = {};
        sa.sa_handler = end_batch;
        sigemptyset(&sa.sa_mask);
        for (int other : ENDING_SIGNALS)
            sigaddset(&sa.sa_mask, other);
        sigaction(sig, &sa, nullptr);
    }
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace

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
        guard_batch();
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
