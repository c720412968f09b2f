// File and directory faults for tests. The test library installs a table of
// system calls under platform/dos when the program starts; it passes every
// call to POSIX except the ones these controls choose. Calls are counted, per
// kind, from the moment of the control's call (1 = the next one).
#pragma once
#include "platform/dos/file.h"
#include "platform/dos/ops.h"

// The kinds of call, one per entry of the table that can fail. A failed call
// does nothing and fails with the error given here, except close and
// closedir, which close all the same and then report EIO.
enum class DosCall {
    OPEN,      // open (dos_open and dos_create_new): EACCES
    READ,      // EIO, nothing read
    WRITE,     // EIO, nothing written
    CLOSE,     // EIO
    FSTAT,     // EIO
    FCNTL,     // EIO
    OPENDIR,   // EACCES
    READDIR,   // null with EIO
    FSTATAT,   // EIO
    CLOSEDIR,  // EIO
    STATFS,    // EIO
    RENAME,    // rename and renameat2: EACCES
    FSYNC,     // EIO
};

// Only the nth call of that kind from now fails; n <= 0: none.
void dos_fail_nth(DosCall call, long n);
// The next n calls of that kind succeed and every one after them fails;
// n < 0: none.
void dos_fail_after(DosCall call, long n);
// How many calls of that kind failed since it was last armed.
long dos_faults_fired(DosCall call);

// Shorthands for the kinds most tests need.
inline void dos_fail_open_nth(long n) { dos_fail_nth(DosCall::OPEN, n); }
inline void dos_fail_read_nth(long n) { dos_fail_nth(DosCall::READ, n); }
inline void dos_fail_write_nth(long n) { dos_fail_nth(DosCall::WRITE, n); }
inline void dos_fail_close_nth(long n) { dos_fail_nth(DosCall::CLOSE, n); }
// After bytes more bytes the disk is full: the write that crosses the limit
// writes what fits, and every write after that fails with ENOSPC.
void dos_disk_full_after(long bytes);
// All of the above off (the counts of faults fired stay).
void dos_fail_off();

// The injecting table itself.
extern const DosOps dos_fault_ops;
