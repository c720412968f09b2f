// PC text attributes as a terminal shows them: colour pairs on 16- and
// 8-colour terminals, bold, blink and reverse video on monochrome ones.
#pragma once
#include <cstdint>

// How many colours the terminal gives us and how they are numbered in pairs.
struct TermPalette {
    int depth;       // 16, 8, or 0 for monochrome
    bool full_grid;  // a pair for every foreground and background, even equal ones
};

// The look of one attribute: curses colour numbers and video attributes.
struct TermLook {
    std::int16_t pair;  // colour pair (0 on a monochrome terminal)
    std::uint8_t fg;    // curses colour of the foreground (ANSI order)
    std::uint8_t bg;    // curses colour of the background (ANSI order)
    bool bold;
    bool blink;
    bool reverse;
    bool blank;  // foreground and background alike: draw a blank in the background colour
};

// Curses colour numbers of the 16 PC colours (PC order: blue is 1, red is 4).
extern const std::uint8_t term_pc_to_curses[16];

// The palette for a terminal with colours and pairs as curses reports them.
TermPalette term_palette_for(int colours, int pairs);
// Number of pairs the palette uses, numbered from 1.
int term_palette_pairs(const TermPalette *palette);
// The curses colours of pair (1 to term_palette_pairs).
void term_palette_pair(const TermPalette *palette, int pair, std::int16_t *fg, std::int16_t *bg);
TermLook term_palette_look(const TermPalette *palette, std::uint8_t attr);
