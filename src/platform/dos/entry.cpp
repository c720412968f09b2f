// Renames, removals, the regular-file test and the handle's position through
// the table of system calls, and the mask of the ending signals.
#include "platform/dos/entry.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

#include "platform/dos/ops.h"

namespace {

// Whether a failure of renameat2 says only that it cannot be asked here.
bool unsupported(int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP; }

sigset_t g_held_before;
bool g_held = false;

}  // namespace

int dos_rename(const char *from, const char *to) { return dos_ops().rename(from, to, 0); }

int dos_rename_new(const char *from, const char *to)
{
    const DosOps &ops = dos_ops();
    if (ops.rename(from, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (!unsupported(errno))
        return -1;
    // A hard link is made only where no entry of that name is.
    if (ops.link(from, to) != 0) {
        if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP)
            return -1;
        // A file system without hard links either: the test and the rename
        // are two steps, the best it allows.
        struct stat st;
        if (ops.lstat(to, &st) == 0) {
            errno = EEXIST;
            return -1;
        }
        return ops.rename(from, to, 0);
    }
    if (ops.unlink(from) != 0) {
        int error = errno;
        ops.unlink(to);
        errno = error;
        return -1;
    }
    return 0;
}

int dos_unlink(const char *name) { return dos_ops().unlink(name); }

int dos_link(const char *from, const char *to) { return dos_ops().link(from, to); }

int dos_sync(int handle) { return dos_ops().fsync(handle); }

int dos_sync_directory()
{
    int handle = dos_ops().open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (handle < 0)
        return -1;
    int rc = dos_ops().fsync(handle);
    int error = errno;
    dos_ops().close(handle);
    errno = error;
    return rc;
}

int dos_set_mode(int handle, unsigned mode) { return dos_ops().fchmod(handle, static_cast<mode_t>(mode & 07777)); }

long dos_mode_of(const char *name)
{
    struct stat st;
    if (dos_ops().fstatat(AT_FDCWD, name, &st, 0) != 0)
        return -1;
    return static_cast<long>(st.st_mode & 07777);
}

int dos_lock_directory()
{
    int handle = dos_ops().open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (handle < 0)
        return -1;
    if (dos_ops().flock(handle, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        dos_ops().close(handle);
        errno = error;
        return -1;
    }
    return handle;
}

bool dos_is_regular(const char *name)
{
    struct stat st;
    return dos_ops().lstat(name, &st) == 0 && S_ISREG(st.st_mode);
}

int dos_seek(int handle, long offset) { return dos_ops().lseek(handle, offset, SEEK_SET) < 0 ? -1 : 0; }

void dos_hold_ending_signals(bool hold)
{
    if (hold == g_held)
        return;
    if (hold) {
        sigset_t mask;
        sigemptyset(&mask);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            sigaddset(&mask, sig);
        sigprocmask(SIG_BLOCK, &mask, &g_held_before);
    } else {
        sigprocmask(SIG_SETMASK, &g_held_before, nullptr);
    }
    g_held = hold;
}
