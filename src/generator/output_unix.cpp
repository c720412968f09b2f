// The name of the makefile for make on Unix: the one make reads by itself
// when it is free, else a numbered one beside it.
#include "generator/output_unix.h"

#include <cstdio>

#include "generator/run.h"
#include "generator/state.h"
#include "platform/dos/file.h"

namespace {

constexpr long MAX_OUTPUT_NUMBER = 999;  // keeps output_name within 12 characters

}  // namespace

void gen_unix_open_output()
{
    if (!dos_name_exists("Makefile") && !dos_name_exists("makefile") && !dos_name_exists("GNUmakefile")) {
        int made = gen_create_output("Makefile");
        if (made > 0)
            return;
        if (made < 0)
            gen_abort("OPEN ERROR\n");
    }
    char name[OUTPUT_NAME_SIZE];
    for (long n = 1; n <= MAX_OUTPUT_NUMBER; ++n) {
        std::snprintf(name, sizeof name, "Makefile.%ld", n);
        int made = gen_create_output(name);
        if (made > 0)
            return;
        if (made < 0)
            break;
    }
    gen_abort("OPEN ERROR\n");
}
