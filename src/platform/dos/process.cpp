// Exit, abort and console output on the C streams.
#include "platform/dos/process.h"

#include <cstdio>
#include <cstdlib>

void dos_exit(int status)
{
    std::fflush(stdout);
    std::exit(status);
}

void dos_abort()
{
    dos_eputs("Abnormal program termination\n");
    dos_exit(EXIT_ABORT);
}

void dos_eputs(const char *text)
{
    std::fputs(text, stderr);
    std::fflush(stderr);
}
