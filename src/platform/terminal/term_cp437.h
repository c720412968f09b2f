// Code page 437 as the terminal shows it: the glyphs of platform/pc/cp437.h,
// and a plain fallback for terminals whose locale is not UTF-8.
// The tables below are laid out by hand, row by row.
// clang-format off
#pragma once
#include <cstdint>

// How a byte is drawn without UTF-8: a printable ASCII character, or one of
// the curses line-drawing characters.
enum class TermAcs : std::uint8_t {
    NONE,  // use the ASCII character
    HLINE, VLINE, ULCORNER, URCORNER, LLCORNER, LRCORNER,
    LTEE, RTEE, TTEE, BTEE, PLUS,
    CKBOARD, BLOCK, BULLET, DIAMOND, DEGREE, PLMINUS,
    LARROW, RARROW, UARROW, DARROW,
    LEQUAL, GEQUAL, PI, STERLING,
};
struct TermFallback {
    char ascii;   // printable ASCII (0x20-0x7E), used when acs is NONE or unavailable
    TermAcs acs;
};
extern const TermFallback term_cp437_fallback[256];

// The byte whose glyph is c, or -1 when code page 437 has none (U+0020 gives 0x20).
int term_cp437_from_unicode(char32_t c);
// clang-format on
