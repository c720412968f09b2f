// The makefile's output file: the first free name of a numbered series, or
// the name make reads by itself, created exclusively.
#include "generator/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "generator/state.h"
#include "platform/dos/file.h"

namespace {

// Creates the first free name that format (one %ld) gives for 1 to last;
// aborts when none can be made.
void create_numbered(const char *format, long last)
{
    char name[OUTPUT_NAME_SIZE];
    for (long n = 1; n <= last; ++n) {
        std::snprintf(name, sizeof name, format, n);
        int made = gen_create_output(name);
        if (made > 0)
            return;
        if (made < 0)
            break;
    }
    gen_abort("OPEN ERROR\n");
}

}  // namespace

// Both series stop where the name would pass output_name's 12 characters.
void gen_open_output() { create_numbered("TMP%ld.$$$", 99999); }

void gen_unix_open_output()
{
    if (!dos_name_exists("Makefile") && !dos_name_exists("makefile") && !dos_name_exists("GNUmakefile")) {
        int made = gen_create_output("Makefile");
        if (made > 0)
            return;
        if (made < 0)
            gen_abort("OPEN ERROR\n");
    }
    create_numbered("Makefile.%ld", 999);
}

int gen_create_output(const char *name)
{
    if (std::strlen(name) >= OUTPUT_NAME_SIZE)
        return -1;
    if (dos_name_exists(name))
        return 0;
    int handle = dos_create_new(name);
    if (handle < 0)
        return errno == EEXIST ? 0 : -1;
    std::strcpy(run_state.output_name, name);
    run_state.output_file = handle;
    return 1;
}
