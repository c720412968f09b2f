// Attribute to terminal look: PC colour order to curses colour order, the
// 8-colour bold fallback, blink, and the monochrome highlight.
#include "platform/terminal/term_colour.h"

const std::uint8_t term_pc_to_curses[16] = {
    0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15,
};

namespace {

// Perceived brightness of the PC colours (VGA palette, ITU-R 601 weights).
const std::uint8_t pc_luma[16] = {
    0, 19, 100, 119, 51, 70, 101, 170, 85, 104, 185, 204, 136, 155, 236, 255,
};

// Pairs of a palette without the equal-colour diagonal: fg == bg is skipped.
int pair_number(const TermPalette *palette, int fg, int bg)
{
    int n = palette->depth;
    if (palette->full_grid)
        return 1 + bg * n + fg;
    return 1 + bg * (n - 1) + (fg < bg ? fg : fg - 1);
}

}  // namespace

TermPalette term_palette_for(int colours, int pairs)
{
    TermPalette p{0, false};
    if (colours >= 16 && pairs > 8 * 15) {
        p.depth = 16;
        p.full_grid = pairs > 8 * 16;
    } else if (colours >= 8 && pairs > 8 * 7) {
        p.depth = 8;
        p.full_grid = pairs > 8 * 8;
    }
    return p;
}

int term_palette_pairs(const TermPalette *palette)
{
    if (palette->depth == 0)
        return 0;
    return 8 * (palette->full_grid ? palette->depth : palette->depth - 1);
}

void term_palette_pair(const TermPalette *palette, int pair, std::int16_t *fg, std::int16_t *bg)
{
    int n = palette->full_grid ? palette->depth : palette->depth - 1;
    int b = (pair - 1) / n;
    int f = (pair - 1) % n;
    if (!palette->full_grid && f >= b)
        ++f;
    *fg = static_cast<std::int16_t>(f);
    *bg = static_cast<std::int16_t>(b);
}

TermLook term_palette_look(const TermPalette *palette, std::uint8_t attr)
{
    int fg = attr & 0x0F;
    int bg = (attr >> 4) & 0x07;
    TermLook look{};
    look.blink = (attr & 0x80) != 0;
    if (palette->depth == 0) {
        look.blank = fg == bg;
        look.reverse = pc_luma[bg] > pc_luma[fg];
        look.bold = fg >= 8;
        return look;
    }
    int cfg = term_pc_to_curses[fg];
    int cbg = term_pc_to_curses[bg];
    if (palette->depth == 8 && cfg >= 8) {
        look.bold = true;
        cfg -= 8;
    }
    if (!palette->full_grid && cfg == cbg) {
        if (look.bold) {
            // Bold on its own background: curses has no pair for it here, so
            // the text takes the contrasting colour to stay readable.
            cfg = cbg == 7 ? 0 : 7;
            look.bold = false;
        } else {
            look.blank = true;
            cfg = cbg == 7 ? 0 : 7;
        }
    }
    look.fg = static_cast<std::uint8_t>(cfg);
    look.bg = static_cast<std::uint8_t>(cbg);
    look.pair = static_cast<std::int16_t>(pair_number(palette, cfg, cbg));
    return look;
}
