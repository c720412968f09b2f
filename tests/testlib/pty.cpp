// Opening a pseudo-terminal pair.
#include "testlib/pty.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

// Opens the master, then grants and unlocks the terminal side, which must happen before that side
// is opened by name.
bool pty_open(int *master, int *tty)
{
    *master = posix_openpt(O_RDWR | O_NOCTTY);
    *tty = -1;
    if (*master < 0 || grantpt(*master) != 0 || unlockpt(*master) != 0)
        return false;
    *tty = open(ptsname(*master), O_RDWR | O_NOCTTY);
    return *tty >= 0;
}
