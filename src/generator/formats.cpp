// The table of makefile formats and the lookup by name.
#include "generator/formats.h"

#include <cstring>

#include "generator/dos/makefile_dos.h"
#include "generator/format.h"
#include "generator/unix/makefile_unix.h"

const MakeFormat *const gen_formats[] = {&gen_dos_format, &gen_unix_format, nullptr};

const MakeFormat *gen_find_format(const char *name)
{
    for (const MakeFormat *const *f = gen_formats; *f != nullptr; ++f)
        if (std::strcmp((*f)->name, name) == 0)
            return *f;
    return nullptr;
}
