// The injecting table of file system calls, installed at program start.
#include "testlib/dos_fault.h"

#include <cerrno>

#include "testlib/fault.h"

namespace {

// The array size comes from the last enumerator: FSYNC is 12, so there are 13 plans. A kind added
// after FSYNC would index past the array unless this line names it instead.
constexpr int CALL_KINDS = static_cast<int>(DosCall::FSYNC) + 1;
FaultPlan g_plans[CALL_KINDS];
long g_room = -1;  // bytes left before the disk is full; -1: no limit

FaultPlan &plan(DosCall call) { return g_plans[static_cast<int>(call)]; }

// Counts one call of that kind; true, with errno set to error, when it is to fail.
bool fails(DosCall call, int error)
{
    // Counts advance even while nothing is armed. errno is written just on an injected failure, so
    // the error of a real call reaches the caller unchanged.
    if (!plan(call).next())
        return false;
    errno = error;
    return true;
}

int fault_open(const char *name, int flags, mode_t mode)
{
    // The count comes first: a call chosen to fail does not reach the system, so no file is opened
    // or created.
    return fails(DosCall::OPEN, EACCES) ? -1 : dos_system_ops.open(name, flags, mode);
}

ssize_t fault_read(int handle, void *buffer, std::size_t size)
{
    return fails(DosCall::READ, EIO) ? -1 : dos_system_ops.read(handle, buffer, size);
}

ssize_t fault_write(int handle, const void *buffer, std::size_t size)
{
    // Tested before the disk limit, so an injected EIO uses up no room.
    if (fails(DosCall::WRITE, EIO))
        return -1;
    if (g_room == 0) {
        errno = ENOSPC;
        return -1;
    }
    // A short write, as a filling disk gives: with 10 bytes of room, a write of 16 is cut to 10
    // and returns 10. Room is then 0 and the next write gets ENOSPC.
    if (g_room > 0 && static_cast<std::size_t>(g_room) < size)
        size = static_cast<std::size_t>(g_room);
    ssize_t n = dos_system_ops.write(handle, buffer, size);
    // Room shrinks by what was really written. The test on n keeps a failed write's -1 from adding
    // a byte, and the one on g_room leaves "no limit" alone.
    if (g_room > 0 && n > 0)
        g_room -= n;
    return n;
}

int fault_close(int handle)
{
    // Closing first keeps an injected failure from leaking the descriptor, and lets EIO be the
    // last value put in errno.
    int rc = dos_system_ops.close(handle);
    return fails(DosCall::CLOSE, EIO) ? -1 : rc;
}

int fault_lstat(const char *name, struct stat *st) { return dos_system_ops.lstat(name, st); }

int fault_fstat(int handle, struct stat *st)
{
    return fails(DosCall::FSTAT, EIO) ? -1 : dos_system_ops.fstat(handle, st);
}

int fault_fcntl(int handle, int command, int argument)
{
    return fails(DosCall::FCNTL, EIO) ? -1 : dos_system_ops.fcntl(handle, command, argument);
}

DIR *fault_opendir(const char *name)
{
    return fails(DosCall::OPENDIR, EACCES) ? nullptr : dos_system_ops.opendir(name);
}

// A null result also marks the end of the directory, so errno is what tells the injected failure
// from it.
dirent *fault_readdir(DIR *dir) { return fails(DosCall::READDIR, EIO) ? nullptr : dos_system_ops.readdir(dir); }

int fault_dirfd(DIR *dir) { return dos_system_ops.dirfd(dir); }

int fault_fstatat(int dir_handle, const char *name, struct stat *st, int flags)
{
    return fails(DosCall::FSTATAT, EIO) ? -1 : dos_system_ops.fstatat(dir_handle, name, st, flags);
}

int fault_closedir(DIR *dir)
{
    // Same order as fault_close: the stream is released even when EIO is reported.
    int rc = dos_system_ops.closedir(dir);
    return fails(DosCall::CLOSEDIR, EIO) ? -1 : rc;
}

int fault_statfs(const char *name, struct statfs *fs)
{
    return fails(DosCall::STATFS, EIO) ? -1 : dos_system_ops.statfs(name, fs);
}

off_t fault_lseek(int handle, off_t offset, int whence) { return dos_system_ops.lseek(handle, offset, whence); }

int fault_rename(const char *from, const char *to, unsigned flags)
{
    return fails(DosCall::RENAME, EACCES) ? -1 : dos_system_ops.rename(from, to, flags);
}

int fault_link(const char *from, const char *to) { return dos_system_ops.link(from, to); }
int fault_unlink(const char *name) { return dos_system_ops.unlink(name); }
int fault_flock(int handle, int operation) { return dos_system_ops.flock(handle, operation); }
int fault_fsync(int handle) { return fails(DosCall::FSYNC, EIO) ? -1 : dos_system_ops.fsync(handle); }
int fault_fchmod(int handle, mode_t mode) { return dos_system_ops.fchmod(handle, mode); }

}  // namespace

const DosOps dos_fault_ops = {
    .open = fault_open,
    .read = fault_read,
    .write = fault_write,
    .close = fault_close,
    .lstat = fault_lstat,
    .fstat = fault_fstat,
    .fcntl = fault_fcntl,
    .opendir = fault_opendir,
    .readdir = fault_readdir,
    .dirfd = fault_dirfd,
    .fstatat = fault_fstatat,
    .closedir = fault_closedir,
    .statfs = fault_statfs,
    .lseek = fault_lseek,
    .rename = fault_rename,
    .link = fault_link,
    .unlink = fault_unlink,
    .flock = fault_flock,
    .fsync = fault_fsync,
    .fchmod = fault_fchmod,
};

namespace {
// The constructor runs during static initialization, so the table is in place without any call
// from a test.
struct Installer {
    Installer() { dos_install(&dos_fault_ops); }
} g_installer;
}  // namespace

// Arming replaces the kind's earlier plan. After 5 reads, n = 2 makes read 7 fail here, while
// dos_fail_after lets 6 and 7 pass and fails from 8 on.
void dos_fail_nth(DosCall call, long n) { plan(call).fail_nth(n); }
void dos_fail_after(DosCall call, long n) { plan(call).fail_after(n); }
long dos_faults_fired(DosCall call) { return plan(call).fired; }
// Zero is a real limit: the very next write fails.
void dos_disk_full_after(long bytes) { g_room = bytes < 0 ? -1 : bytes; }

void dos_fail_off()
{
    for (FaultPlan &p : g_plans)
        p.off();
    g_room = -1;
}
