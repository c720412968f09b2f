// Directory entries by name: renaming with and without replacing, removing,
// the regular-file test, the file position of a handle, and holding the
// ending signals while entries are swapped, over the table of system calls
// of platform/dos/ops.h.
#pragma once

// Renames from to to, replacing an entry to that exists (atomically, as
// rename does). 0, or -1 with errno set.
int dos_rename(const char *from, const char *to);
// Renames from to to only while to does not exist in any form (a dangling
// link included): renameat2 with RENAME_NOREPLACE, or, on a file system
// without it, a hard link and the removal of from. 0; -1 with errno EEXIST
// when to is taken, or with the error of the call that failed.
int dos_rename_new(const char *from, const char *to);
// A second name for the file from names (a hard link): 0; -1 with errno
// EEXIST when to is taken, or the error of the call that failed (EPERM or
// EOPNOTSUPP on a file system without hard links).
int dos_link(const char *from, const char *to);
// Removes the entry (never what a link names). 0, or -1 with errno set.
int dos_unlink(const char *name);
// True when the entry of that name is a regular file itself, not a link to
// one (lstat).
bool dos_is_regular(const char *name);
// Moves the handle's position to offset bytes from the start: 0, or -1 with
// errno set.
int dos_seek(int handle, long offset);
// Takes the current directory's lock for this process (a lock on the
// directory itself, which lasts while the handle is open and goes with the
// process): the handle that holds it; -1 with errno EWOULDBLOCK while
// another process holds it, or with the error of the call that failed.
int dos_lock_directory();
// Puts what was written to the handle on the disk (fsync): 0, or -1 with
// errno set.
int dos_sync(int handle);
// Puts the current directory's entries on the disk, the names just given
// included: 0, or -1 with errno set.
int dos_sync_directory();
// Sets the handle's file's permission bits: 0, or -1 with errno set.
int dos_set_mode(int handle, unsigned mode);
// The permission bits of the entry of that name (a link followed), or -1
// when it cannot be looked at.
long dos_mode_of(const char *name);
// While held, SIGINT, SIGTERM, SIGHUP and SIGQUIT wait; releasing lets the
// ones that came meanwhile act. Brackets steps that must not be cut between.
void dos_hold_ending_signals(bool hold);
