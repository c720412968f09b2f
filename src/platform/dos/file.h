// Files by handle in binary mode, exclusive creation and the name-exists
// test, over the replaceable table of system calls of platform/dos/ops.h.
#pragma once
#include <cstddef>

struct stat;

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
// True when the entry of that name is a directory itself, not a symbolic
// link to one (lstat).
bool dos_is_directory(const char *name);

// Opens an existing regular file for reading so that neither the open nor a
// read can block: the handle keeps O_NONBLOCK, so a read that would wait
// fails with EAGAIN. *st is filled (links followed) whenever the name leads
// to an entry, also when it is refused: a directory with EISDIR; a FIFO,
// socket or device, or a file of a kernel file system (/proc, /sys and their
// kind), with EINVAL, without being opened. Other failures as dos_open.
int dos_open_regular(const char *name, struct stat *st);
