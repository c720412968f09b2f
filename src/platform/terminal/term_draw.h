// The emulated screen drawn in the terminal through curses: the cells that
// changed, and the cursor's place and shape.
#pragma once
#include <cstdint>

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
// The update, bracketed against ending signals.
void term_draw_present();
// Everything goes again on the next update.
void term_draw_repaint_all();
// Draws one emulated cell (character low, attribute high) at y, x of the
// terminal; false when its glyph could not be converted.
bool term_draw_cell(int y, int x, std::uint16_t cell);
// Sends the DECSCUSR style the way the terminal takes it (term_draw_set_up_shape).
void term_draw_send_shape(int style);
