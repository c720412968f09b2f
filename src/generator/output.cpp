// The makefile's output file: exclusive creation under one name or the first
// free name of a numbered series, and the close.
#include "generator/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "generator/messages.h"
#include "generator/state.h"
#include "platform/dos/file.h"

void gen_create_numbered(MakeOutput *output, const char *prefix, const char *suffix, long last)
{
    char name[64];  // a longer name than the output's is refused by gen_create_output
    for (long n = 1; n <= last; ++n) {
        std::snprintf(name, sizeof name, "%s%ld%s", prefix, n, suffix);
        int made = gen_create_output(output, name);
        if (made > 0)
            return;
        if (made < 0)
            break;
    }
    gen_abort("OPEN ERROR\n");
}

int gen_create_output(MakeOutput *output, const char *name)
{
    if (std::strlen(name) >= OUTPUT_NAME_SIZE)
        return -1;
    if (dos_name_exists(name))
        return 0;
    int handle = dos_create_new(name);
    if (handle < 0)
        return errno == EEXIST ? 0 : -1;
    std::strcpy(output->name, name);
    output->file = handle;
    return 1;
}

void gen_close_output(MakeOutput *output)
{
    if (output->file < 0)
        return;
    if (dos_close(output->file) != 0) {
        if (!output->failed)
            output->error = errno;
        output->failed = true;
    }
    output->file = -1;
}

void gen_output_in_place(MakeOutput *output, char *message, std::size_t size)
{
    gen_compose(message, size, "The MAKE rules have been placed in file %s.", output->name);
}
