// The system calls under the file handles and the directory search, one
// replaceable table of them: the table in force at start calls the POSIX
// functions of the same names. A test installs its own to count calls or make
// them fail; an entry fails as the POSIX call does, returning -1 (or null)
// with errno set.
#pragma once
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>

#include <cstddef>

// What goes through which entry: dos_open and dos_create_new through open
// (retried on EINTR), dos_open then through fstat, fcntl (F_GETFL and
// F_SETFL, to clear O_NONBLOCK) and, for a handle it refuses, close;
// dos_read and dos_write through read and write; dos_close through close;
// dos_name_exists and dos_is_directory through lstat; dos_find_open through
// opendir, readdir (null with errno 0 at the end, with errno set on an error),
// dirfd, fstatat and closedir; dos_open_regular through fstatat (on the
// current directory), statfs, open, fstat and close; the entry operations of platform/dos/entry.h
// through lseek, rename (flags 0: rename, else renameat2 with those flags),
// link and unlink; dos_lock_directory through open, flock and close; dos_sync through fsync
// (and, for a directory, open and close); dos_set_mode through fchmod.
struct DosOps {
    int (*open)(const char *name, int flags, mode_t mode);
    ssize_t (*read)(int handle, void *buffer, std::size_t size);
    ssize_t (*write)(int handle, const void *buffer, std::size_t size);
    int (*close)(int handle);
    int (*lstat)(const char *name, struct stat *st);
    int (*fstat)(int handle, struct stat *st);
    int (*fcntl)(int handle, int command, int argument);
    DIR *(*opendir)(const char *name);
    dirent *(*readdir)(DIR *dir);
    int (*dirfd)(DIR *dir);
    int (*fstatat)(int dir_handle, const char *name, struct stat *st, int flags);
    int (*closedir)(DIR *dir);
    int (*statfs)(const char *name, struct statfs *fs);
    off_t (*lseek)(int handle, off_t offset, int whence);
    int (*rename)(const char *from, const char *to, unsigned flags);
    int (*link)(const char *from, const char *to);
    int (*unlink)(const char *name);
    int (*flock)(int handle, int operation);
    int (*fsync)(int handle);
    int (*fchmod)(int handle, mode_t mode);
};

// The table that calls POSIX.
extern const DosOps dos_system_ops;
// Makes ops the table in force (nullptr: dos_system_ops) and returns the one
// it replaces.
const DosOps *dos_install(const DosOps *ops);
// The table in force.
const DosOps &dos_ops();
