// braxol: generates a makefile for the C sources of the current directory.
#include "generator/run.h"
#include "platform/pc/pc.h"
#include "platform/terminal/terminal.h"

int main()
{
    term_require_terminal();
    pc_power_on(PcAdapter::VGA);
    term_start();
    gen_run();
    return 0;
}
