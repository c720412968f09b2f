// A fresh machine for every test: the headless PC powered on afresh and the
// display library's driver put back to where the program starts.
#pragma once
#include "platform/headless/headless.h"

// headless_start(adapter), then the driver as at program start: drv_current
// = &default_driver with its starter stubs and the PC driver's drv_init, and
// the PC driver's own state (geometry, video segment, 43-line mode, the
// clock's remembered minute) cleared, so that the next driver call starts
// the PC driver on the new machine. Safe to call at the start of every test.
void machine_reset(PcAdapter adapter = PcAdapter::VGA);

// The attribute map made the identity and switched on, so that the screen
// holds the attributes the code asked for.
void machine_identity_attrs();
