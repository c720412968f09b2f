// Display driver tables for tests: a tap that watches or alters the started
// PC driver's calls, and a table of quiet stubs to build a driver on.
#pragma once
#include "display/driver.h"

// A copy of the PC driver's table that a test installs in its place after
// replacing the entries it wants to see; the replacements forward to pc.
struct DriverTap {
    DisplayDriver table;  // what the test installs
    DisplayDriver pc;     // the started PC driver's entries
};

// Starts the PC driver if it is not started (through drv_rows) and copies
// its table into tap->pc and tap->table; table's drv_init is cleared, so
// that installing it does not start the PC driver again.
void tap_copy_pc(DriverTap *tap);

// A table whose every entry does nothing and answers as an idle 80 x 25
// colour text screen would: no key, no shift, cursor (0, 0) in the
// underline shape, mode 3, the clock at 0, blank cells in attribute 0.
// Neither drv_init nor drv_terminate is set. Copy it and replace entries.
extern const DisplayDriver stub_driver;
