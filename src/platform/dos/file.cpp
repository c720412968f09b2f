// File handles on POSIX descriptors, and the fault injection behind them.
#include "platform/dos/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {
long g_writes = 0;
long g_fail_write = -1;  // number of the write that fails; -1: none
long g_room = -1;        // bytes left before the disk is full; -1: no limit
long g_closes = 0;
long g_fail_close = -1;
long g_opens = 0;
long g_fail_open = -1;

bool open_should_fail()
{
    ++g_opens;
    if (g_opens == g_fail_open) {
        errno = EACCES;
        return true;
    }
    return false;
}
}  // namespace

int dos_open(const char *name)
{
    if (open_should_fail())
        return -1;
    int fd;
    do
        fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat st;
    int error = 0;
    if (fstat(fd, &st) != 0)
        error = errno;
    else if (S_ISDIR(st.st_mode))
        error = EISDIR;
    else if (!S_ISREG(st.st_mode))
        error = EINVAL;
    if (error != 0) {
        ::close(fd);
        errno = error;
        return -1;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

long dos_read(int handle, void *buffer, std::size_t size)
{
    ssize_t n;
    do
        n = ::read(handle, buffer, size);
    while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
}

int dos_create_new(const char *name)
{
    if (open_should_fail())
        return -1;
    int fd;
    do
        fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    while (fd < 0 && errno == EINTR);
    return fd;
}

long dos_write(int handle, const void *buffer, std::size_t size)
{
    ++g_writes;
    if (g_writes == g_fail_write) {
        errno = EIO;
        return 0;
    }
    std::size_t allowed = size;
    if (g_room >= 0 && static_cast<std::size_t>(g_room) < size)
        allowed = static_cast<std::size_t>(g_room);
    const char *p = static_cast<const char *>(buffer);
    std::size_t done = 0;
    while (done < allowed) {
        ssize_t n = ::write(handle, p + done, allowed - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (n == 0) {
            errno = ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (g_room >= 0) {
        g_room -= static_cast<long>(done);
        if (done == allowed && allowed < size)
            errno = ENOSPC;
    }
    return static_cast<long>(done);
}

int dos_close(int handle)
{
    ++g_closes;
    int rc = ::close(handle);
    if (g_closes == g_fail_close) {
        errno = EIO;
        return -1;
    }
    return rc;
}

bool dos_name_exists(const char *name)
{
    struct stat st;
    return lstat(name, &st) == 0;
}

void dos_fail_write_nth(long n) { g_fail_write = n <= 0 ? -1 : g_writes + n; }
void dos_disk_full_after(long bytes) { g_room = bytes < 0 ? -1 : bytes; }
void dos_fail_close_nth(long n) { g_fail_close = n <= 0 ? -1 : g_closes + n; }
void dos_fail_open_nth(long n) { g_fail_open = n <= 0 ? -1 : g_opens + n; }

void dos_fail_off()
{
    g_fail_write = -1;
    g_room = -1;
    g_fail_close = -1;
    g_fail_open = -1;
}
