// What the terminal front end answers besides drawing and keys: resizing,
// and Ctrl-Z with the return from it. The input loop calls it; it never
// reads input itself.
#pragma once

// Takes what the signal handlers left (resize, suspend, continue) and answers
// it, the screen shown again after each.
void term_events_handle();
