// Whether a C source defines the function main, for the answer its question
// starts on.
#pragma once
#include <cstddef>

// Whether the len bytes of text define main at file scope: the word main
// outside braces and parentheses, then its parameter list, then the '{' of
// its body, with K&R parameter declarations allowed between the two.
// Comments, strings, character constants and preprocessor lines are passed
// over; a declaration (main(void);) or a call inside a function is none.
bool gen_detect_main(const char *text, std::size_t len);
