// The terminal front end's input loop: bytes from the terminal decoded into
// the emulated PC's keyboard queue, with a short wait for Esc alone.
#pragma once

// The decoder's setup for the terminal term_name, and the Esc delay
// (ESCDELAY in milliseconds, or a short default). Empties the input.
void term_input_set_up(const char *term_name, const char *(*terminfo)(const char *cap));
// Waits up to timeout_ms (-1: until a key is queued) for keys, answering
// signals' events meanwhile; returns once a key is queued or the time is up.
void term_input_pump(int timeout_ms);
// Sleeps timeout_us, reading keys into the queue and answering events meanwhile.
void term_input_idle(int timeout_us);
