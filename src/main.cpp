// braxol: generates a makefile for the C sources of the current directory.
#include "cli/cli.h"
#include "generator/format.h"
#include "generator/run.h"
#include "platform/pc/pc.h"
#include "platform/terminal/terminal.h"

int main(int argc, char **argv)
{
    CliOptions options{};
    int status = cli_parse(argc, argv, &options, stdout, stderr);
    if (status != CLI_RUN)
        return status;
    if (options.unix_format)
        gen_format = &gen_unix_format;
    term_require_terminal();
    pc_power_on(PcAdapter::VGA);
    term_start();
    gen_run();
    return 0;
}
