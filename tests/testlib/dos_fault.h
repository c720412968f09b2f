// File faults for tests. The test library installs a table of system calls
// under platform/dos when the program starts; it passes every call to POSIX
// except the ones these controls choose. Calls are counted from the moment
// of the control's call (1 = the next one).
#pragma once
#include "platform/dos/file.h"

// The nth open (dos_open or dos_create_new) fails with EACCES.
void dos_fail_open_nth(long n);
// The nth read fails with EIO and reads nothing.
void dos_fail_read_nth(long n);
// The nth write fails with EIO and writes nothing.
void dos_fail_write_nth(long n);
// After bytes more bytes the disk is full: the write that crosses the limit
// writes what fits, and every write after that fails with ENOSPC.
void dos_disk_full_after(long bytes);
// The nth close fails with EIO (the handle is closed all the same).
void dos_fail_close_nth(long n);
// All of the above off.
void dos_fail_off();

// The injecting table itself.
extern const DosOps dos_fault_ops;
