// File handles on POSIX descriptors, through the table of system calls.
#include "platform/dos/file.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/dos/ops.h"

namespace {

int open_retrying(const char *name, int flags, mode_t mode)
{
    int fd;
    do
        fd = dos_ops().open(name, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

int dos_open(const char *name)
{
    const DosOps &ops = dos_ops();
    int fd = open_retrying(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
    if (fd < 0)
        return -1;
    struct stat st;
    int error = 0;
    if (ops.fstat(fd, &st) != 0)
        error = errno;
    else if (S_ISDIR(st.st_mode))
        error = EISDIR;
    else if (!S_ISREG(st.st_mode))
        error = EINVAL;
    if (error != 0) {
        ops.close(fd);  // never handed out, so not a dos_close
        errno = error;
        return -1;
    }
    // O_NONBLOCK kept the open from waiting on a FIFO; on a regular file it
    // changes nothing, so a handle whose flags cannot be reset is still good.
    int flags = ops.fcntl(fd, F_GETFL, 0);
    if (flags >= 0)
        ops.fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

long dos_read(int handle, void *buffer, std::size_t size)
{
    ssize_t n;
    do
        n = dos_ops().read(handle, buffer, size);
    while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
}

int dos_create_new(const char *name)
{
    return open_retrying(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
}

long dos_write(int handle, const void *buffer, std::size_t size)
{
    const char *p = static_cast<const char *>(buffer);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = dos_ops().write(handle, p + done, size - done);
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
    return static_cast<long>(done);
}

int dos_close(int handle) { return dos_ops().close(handle); }

bool dos_name_exists(const char *name)
{
    struct stat st;
    return dos_ops().lstat(name, &st) == 0;
}

bool dos_is_directory(const char *name)
{
    struct stat st;
    return dos_ops().lstat(name, &st) == 0 && S_ISDIR(st.st_mode);
}

// Kept with the one call that needs them.
#include <linux/magic.h>

namespace {
// File systems whose files are made up by the kernel as they are read: their
// sizes say nothing and a read may wait or take the data away.
bool kernel_file_system(unsigned long type)
{
    switch (type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case EFIVARFS_MAGIC:
    case PSTOREFS_MAGIC:
    case 0x62656570:  // configfs
        return true;
    default: return false;
    }
}
}  // namespace

int dos_open_regular(const char *name, struct stat *st)
{
    // The kind of file is learnt before the open, since opening a device or a
    // kernel file can itself have effects.
    const DosOps &ops = dos_ops();
    if (ops.fstatat(AT_FDCWD, name, st, 0) != 0)
        return -1;
    if (S_ISDIR(st->st_mode)) {
        errno = EISDIR;
        return -1;
    }
    struct statfs fs;
    if (!S_ISREG(st->st_mode) ||
        (ops.statfs(name, &fs) == 0 && kernel_file_system(static_cast<unsigned long>(fs.f_type)))) {
        errno = EINVAL;
        return -1;
    }
    int fd = open_retrying(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
    if (fd < 0)
        return -1;
    // The entry may have changed between the stat and the open.
    int error = 0;
    if (ops.fstat(fd, st) != 0)
        error = errno;
    else if (!S_ISREG(st->st_mode))
        error = S_ISDIR(st->st_mode) ? EISDIR : EINVAL;
    if (error != 0) {
        ops.close(fd);  // never handed out, so not a dos_close
        errno = error;
        return -1;
    }
    return fd;
}
