// The injecting table of file system calls, installed at program start.
#include "testlib/dos_fault.h"

#include <cerrno>

#include "testlib/fault.h"

namespace {

FaultPlan g_open, g_read, g_write, g_close;
long g_room = -1;  // bytes left before the disk is full; -1: no limit

int fault_open(const char *name, int flags, mode_t mode)
{
    if (g_open.next()) {
        errno = EACCES;
        return -1;
    }
    return dos_system_ops.open(name, flags, mode);
}

ssize_t fault_read(int handle, void *buffer, std::size_t size)
{
    if (g_read.next()) {
        errno = EIO;
        return -1;
    }
    return dos_system_ops.read(handle, buffer, size);
}

ssize_t fault_write(int handle, const void *buffer, std::size_t size)
{
    if (g_write.next()) {
        errno = EIO;
        return -1;
    }
    if (g_room == 0) {
        errno = ENOSPC;
        return -1;
    }
    if (g_room > 0 && static_cast<std::size_t>(g_room) < size)
        size = static_cast<std::size_t>(g_room);
    ssize_t n = dos_system_ops.write(handle, buffer, size);
    if (g_room > 0 && n > 0)
        g_room -= n;
    return n;
}

int fault_close(int handle)
{
    int rc = dos_system_ops.close(handle);
    if (g_close.next()) {
        errno = EIO;
        return -1;
    }
    return rc;
}

int fault_lstat(const char *name, struct stat *st) { return dos_system_ops.lstat(name, st); }

}  // namespace

const DosOps dos_fault_ops = {
    .open = fault_open,
    .read = fault_read,
    .write = fault_write,
    .close = fault_close,
    .lstat = fault_lstat,
};

namespace {
struct Installer {
    Installer() { dos_install(&dos_fault_ops); }
} g_installer;
}  // namespace

void dos_fail_open_nth(long n) { g_open.fail_nth(n); }
void dos_fail_read_nth(long n) { g_read.fail_nth(n); }
void dos_fail_write_nth(long n) { g_write.fail_nth(n); }
void dos_disk_full_after(long bytes) { g_room = bytes < 0 ? -1 : bytes; }
void dos_fail_close_nth(long n) { g_close.fail_nth(n); }

void dos_fail_off()
{
    g_open.off();
    g_read.off();
    g_write.off();
    g_close.off();
    g_room = -1;
}
