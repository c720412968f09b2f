// The table of system calls that calls POSIX, and the one in force.
#include "platform/dos/ops.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Routes system calls through a table of function pointers, so that code such as the directory
// search can run on substitutes. Thin forwarders fill the default table and hand back results and
// errno untouched, while one pointer says which table is in force. A caller that keeps the
// reference from dos_ops through an operation, as dos_find_open does, stays with that table even
// if dos_install swaps the pointer meanwhile.
int system_open(const char *name, int flags, mode_t mode) { return ::open(name, flags, mode); }
ssize_t system_read(int handle, void *buffer, std::size_t size) { return ::read(handle, buffer, size); }
ssize_t system_write(int handle, const void *buffer, std::size_t size) { return ::write(handle, buffer, size); }
int system_close(int handle) { return ::close(handle); }
int system_lstat(const char *name, struct stat *st) { return ::lstat(name, st); }
int system_fstat(int handle, struct stat *st) { return ::fstat(handle, st); }
// ::fcntl is variadic; the fixed int gives the entry an ordinary signature, and commands without
// an argument, such as F_GETFL, ignore it.
int system_fcntl(int handle, int command, int argument) { return ::fcntl(handle, command, argument); }
DIR *system_opendir(const char *name) { return ::opendir(name); }
dirent *system_readdir(DIR *dir) { return ::readdir(dir); }
int system_dirfd(DIR *dir) { return ::dirfd(dir); }
int system_fstatat(int dir_handle, const char *name, struct stat *st, int flags)
{
    return ::fstatat(dir_handle, name, st, flags);
}
int system_closedir(DIR *dir) { return ::closedir(dir); }
int system_statfs(const char *name, struct statfs *fs) { return ::statfs(name, fs); }
off_t system_lseek(int handle, off_t offset, int whence) { return ::lseek(handle, offset, whence); }
int system_rename(const char *from, const char *to, unsigned flags)
{
    // AT_FDCWD resolves relative names against the current directory, just as ::rename does. Flags
    // change the outcome: with RENAME_NOREPLACE an existing target gives EEXIST instead of being
    // replaced.
    return flags == 0 ? ::rename(from, to) : ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
}
int system_link(const char *from, const char *to) { return ::link(from, to); }
int system_unlink(const char *name) { return ::unlink(name); }
int system_flock(int handle, int operation) { return ::flock(handle, operation); }
int system_fsync(int handle) { return ::fsync(handle); }
int system_fchmod(int handle, mode_t mode) { return ::fchmod(handle, mode); }
}  // namespace

const DosOps dos_system_ops = {
    .open = system_open,
    .read = system_read,
    .write = system_write,
    .close = system_close,
    .lstat = system_lstat,
    .fstat = system_fstat,
    .fcntl = system_fcntl,
    .opendir = system_opendir,
    .readdir = system_readdir,
    .dirfd = system_dirfd,
    .fstatat = system_fstatat,
    .closedir = system_closedir,
    .statfs = system_statfs,
    .lseek = system_lseek,
    .rename = system_rename,
    .link = system_link,
    .unlink = system_unlink,
    .flock = system_flock,
    .fsync = system_fsync,
    .fchmod = system_fchmod,
};

namespace {
// Initialized with a constant address, so dos_ops works even from constructors that run before
// main.
const DosOps *g_ops = &dos_system_ops;
}  // namespace

// Only the address is kept, so the table must outlive its time in force. Passing the returned
// pointer back restores the earlier table.
const DosOps *dos_install(const DosOps *ops)
{
    const DosOps *previous = g_ops;
    g_ops = ops != nullptr ? ops : &dos_system_ops;
    return previous;
}

const DosOps &dos_ops() { return *g_ops; }
