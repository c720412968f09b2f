// The warm-up update at start, before the run.
#pragma once

// Updates that use every attribute and every glyph, sent to a file rather
// than the terminal, so that curses and the C library make their
// allocations now rather than during the run; then a check that curses
// still addresses the cursor and builds the colours. False when anything
// failed.
bool term_warm_up();
