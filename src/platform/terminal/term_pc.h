// The terminal front end as the emulated PC calls it: the top of the front
// end, over its drawing, input and events.
#pragma once
#include "platform/pc/pc.h"

// Shows the screen, reads keys, sleeps taking input, sounds the speaker.
extern const PcFrontEnd term_pc_front_end;
