// The removal of temporary files that ended runs left behind: only names of
// the exact form braxol gives them, and only of processes that are gone.
#include "generator/unix/unix_leftovers.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos/entry.h"
#include "platform/dos/find.h"
#include "platform/dos/process.h"

namespace {

// The process number of a name braxol gives a temporary file
// (".braxol-PID-N.tmp" or ".braxol-PID-N.json.tmp"), or 0 for any other name.
long temporary_of(const char *name)
{
    static const char HEAD[] = ".braxol-";
    if (std::strncmp(name, HEAD, sizeof HEAD - 1) != 0)
        return 0;
    const char *p = name + sizeof HEAD - 1;
    if (*p < '1' || *p > '9')
        return 0;
    errno = 0;
    char *end = nullptr;
    long pid = std::strtol(p, &end, 10);
    if (errno != 0 || *end != '-' || end[1] < '1' || end[1] > '9')
        return 0;
    p = end + 1;
    while (*p >= '0' && *p <= '9')
        ++p;
    return std::strcmp(p, ".tmp") == 0 || std::strcmp(p, ".json.tmp") == 0 ? pid : 0;
}

}  // namespace

void gen_unix_remove_leftovers()
{
    DosSearch search{};
    if (dos_find_open(&search, ".braxol-*.tmp", FA_HIDDEN) != 0)
        return;  // nothing to tidy that can be seen; the run goes on
    for (const DosEntry *e = dos_find_next(&search); e != nullptr; e = dos_find_next(&search)) {
        long pid = temporary_of(e->name);
        if (pid != 0 && pid != dos_process_id() && !dos_process_exists(pid))
            dos_unlink(e->name);
    }
    dos_find_close(&search);
}
