// What killed runs left: a run removes the temporary files of braxol runs
// whose process is gone, and no other file.
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "../gen_fixture.h"
#include "generator/unix/unix_leftovers.h"

namespace {

using UnixLeftovers = GenDir;

// The number of a process that has just ended.
long gone_pid()
{
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return static_cast<long>(child);
}

TEST_F(UnixLeftovers, OnlyTheTemporaryFilesOfEndedRunsGo)
{
    const std::string gone = std::to_string(gone_pid());
    const std::string alive = std::to_string(static_cast<long>(getppid()));
    const std::string self = std::to_string(static_cast<long>(getpid()));
    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {".braxol-" + gone + "-1.tmp", true},      {".braxol-" + gone + "-12.json.tmp", true},
        {".braxol-" + alive + "-1.tmp", false},  // a run still going
        {".braxol-" + self + "-1.tmp", false},   // this run's own
        {".braxol-" + gone + ".tmp", false},     // not a name braxol gives
        {".braxol-" + gone + "-1.tmp.bak", false}, {".braxol-0" + gone + "-1.tmp", false},
        {".braxol-" + gone + "-x.tmp", false},     {".braxol.compile", false},
        {"braxol-" + gone + "-1.tmp", false},
    };
    for (const auto &c : cases)
        put_file(c.name, "x");
    gen_unix_remove_leftovers();
    for (const auto &c : cases)
        EXPECT_EQ(exists(c.name), !c.removed) << c.name;
}

}  // namespace
