// What the terminal front end answers besides drawing and keys: resizing,
// Ctrl-Z and the return from it, and the emulated PC's calls.
#pragma once
#include "platform/pc/pc.h"

// The front end as the emulated PC calls it (present, pump_input, speaker).
extern const PcFrontEnd term_events_front_end;
