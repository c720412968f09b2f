// Files by handle in binary mode, exclusive creation and the name-exists
// test, with fault injection for the open, write and close paths.
#pragma once
#include <cstddef>

// Opens an existing regular file for reading; -1 with errno set otherwise
// (a directory, FIFO or device is refused with EISDIR or EINVAL).
int dos_open(const char *name);
// One read request of at most size bytes; the count read, or -1.
long dos_read(int handle, void *buffer, std::size_t size);
// Creates a new file for reading and writing (permissions rw for all, less
// the umask). A name that exists in any form, a dangling symbolic link
// included, is refused with EEXIST; nothing is ever opened through a link.
int dos_create_new(const char *name);
// Writes all size bytes unless the disk or the device fails: returns the
// count written, which is less than size (errno set) on failure.
long dos_write(int handle, const void *buffer, std::size_t size);
// 0, or -1 with errno set.
int dos_close(int handle);
// True when an entry of that name exists, whatever it is (lstat).
bool dos_name_exists(const char *name);

// Test controls, counted from the moment of the call (1 = the next one).
// The nth write fails with EIO and writes nothing.
void dos_fail_write_nth(long n);
// After bytes more bytes the disk is full: the write that crosses the limit
// writes what fits and reports ENOSPC, later ones write nothing.
void dos_disk_full_after(long bytes);
// The nth close fails with EIO (the handle is closed all the same).
void dos_fail_close_nth(long n);
// The nth dos_open or dos_create_new fails with EACCES.
void dos_fail_open_nth(long n);
void dos_fail_off();
