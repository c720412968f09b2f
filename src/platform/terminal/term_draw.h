// The emulated screen drawn in the terminal through curses: the cells that
// changed, the cursor's place and shape, and the warm-up update at start.
#pragma once

// How the cursor's shape is set for the terminal term_name, and what puts
// the terminal's own shape back.
void term_draw_set_up_shape(const char *term_name);
// Forgets what the terminal shows, for a first or a full repaint.
void term_draw_forget();
// Puts what changed on the emulated screen, and the cursor, on the terminal.
void term_draw_update();
// A blank screen with the cursor hidden, until the program first looks at
// the keyboard or the clock: the cursor the PC starts with is not shown, so
// that a program that never shows one never changes the terminal's shape.
void term_draw_blank();
// The update, bracketed against ending signals, noting the time.
void term_draw_present();
// Everything goes again on the next update.
void term_draw_repaint_all();
// One update that uses every attribute and moves the cursor about, sent to
// /dev/null, so that curses makes its allocations now rather than during the
// run. False when the update failed.
bool term_draw_warm_up();
