// PC attributes on 16-colour, 8-colour and monochrome terminals.
// The tables below are laid out by hand, row by row.
// clang-format off
#include <gtest/gtest.h>

#include <curses.h>
#include <set>
#include <utility>

#include "platform/terminal/term_colour.h"

namespace {

// PC colours keep blue in bit 0 and red in bit 2, while curses has them the other way round: PC 1
// maps to COLOR_BLUE (4) and PC 4 to COLOR_RED (1). Bright colours keep their offset of 8, so PC 9
// maps to 12.
TEST(Colour, PcOrderBecomesCursesOrder)
{
    const int expected[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN,  COLOR_CYAN,
                             COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
    for (int pc = 0; pc < 8; ++pc) {
        EXPECT_EQ(term_pc_to_curses[pc], expected[pc]) << "PC colour " << pc;
        EXPECT_EQ(term_pc_to_curses[pc + 8], expected[pc] + 8) << "PC colour " << pc + 8;
    }
}

TEST(Colour, PaletteByColoursAndPairs)
{
    // The rows sit on both sides of the limits. With 8 colours the full grid takes 8 x 8 = 64
    // pairs plus the unused pair 0, hence 65; without the 8 equal-colour pairs it takes 56 + 1 =
    // 57. At 56 pairs colour is given up and the depth is 0.
    const struct {
        int colours, pairs, depth;
        bool full;
    } cases[] = {
        {256, 65536, 16, true}, {88, 7744, 16, true}, {16, 256, 16, true}, {16, 121, 16, false},
        {16, 64, 8, false},     {8, 64, 8, false},    {8, 65, 8, true},    {8, 57, 8, false},
        {8, 56, 0, false},      {0, 0, 0, false},     {2, 0, 0, false},
    };
    for (const auto &c : cases) {
        TermPalette p = term_palette_for(c.colours, c.pairs);
        EXPECT_EQ(p.depth, c.depth) << c.colours << " colours, " << c.pairs << " pairs";
        EXPECT_EQ(p.full_grid, c.full) << c.colours << " colours, " << c.pairs << " pairs";
        if (p.depth != 0) {
            // Strictly less, because curses numbers pairs from 0: the highest one used must stay
            // below the count. Depth 0 is left out, as 0 < 0 would fail.
            EXPECT_LT(term_palette_pairs(&p), c.pairs);
        }
    }
}

// Every attribute's pair lies in range and holds the look's colours; no two
// colour combinations share a pair.
TEST(Colour, PairsHoldTheirColours)
{
    // The monochrome palette is missing here because its looks use pair 0, which the lower bound
    // below rejects.
    const TermPalette palettes[] = {{16, true}, {16, false}, {8, true}, {8, false}};
    for (const TermPalette &p : palettes) {
        std::set<std::pair<int, int>> combos;
        std::set<int> pairs;
        for (int a = 0; a < 256; ++a) {
            TermLook look = term_palette_look(&p, static_cast<std::uint8_t>(a));
            ASSERT_GE(look.pair, 1) << "attr " << a;
            ASSERT_LE(look.pair, term_palette_pairs(&p)) << "attr " << a;
            std::int16_t fg, bg;
            term_palette_pair(&p, look.pair, &fg, &bg);
            EXPECT_EQ(fg, look.fg) << "attr " << a;
            EXPECT_EQ(bg, look.bg) << "attr " << a;
            // Many attributes share one combination, such as 0x1C and 0x9C, which differ only in
            // blink. Only the first of them claims a pair, and that pair must not have been
            // claimed by another combination.
            if (combos.insert({look.fg, look.bg}).second) {
                EXPECT_TRUE(pairs.insert(look.pair).second) << "attr " << a;
            }
        }
    }
}

// An attribute holds the foreground in its low four bits, the background in bits 4 to 6 and blink
// in bit 7. So 0x9C is colour 12 (bright red) on colour 1 (blue), blinking.
struct LookCase {
    int attr;
    int fg, bg;
    bool bold, blink, reverse, blank;
};

void expect_looks(const TermPalette &p, std::initializer_list<LookCase> cases)
{
    for (const LookCase &c : cases) {
        TermLook look = term_palette_look(&p, static_cast<std::uint8_t>(c.attr));
        SCOPED_TRACE(testing::Message() << "depth " << p.depth << " attr 0x" << std::hex << c.attr);
        // Without colour only the flags matter, so the zeros in the monochrome rows' colour
        // columns are not compared.
        if (p.depth != 0) {
            EXPECT_EQ(look.fg, c.fg);
            EXPECT_EQ(look.bg, c.bg);
        }
        EXPECT_EQ(look.bold, c.bold);
        EXPECT_EQ(look.blink, c.blink);
        EXPECT_EQ(look.reverse, c.reverse);
        EXPECT_EQ(look.blank, c.blank);
    }
}

TEST(Colour, SixteenColours)
{
    expect_looks({16, true}, {
        {0x07, COLOR_WHITE, COLOR_BLACK, false, false, false, false},
        {0x1F, COLOR_WHITE + 8, COLOR_BLUE, false, false, false, false},
        {0x4E, COLOR_YELLOW + 8, COLOR_RED, false, false, false, false},
        {0x31, COLOR_BLUE, COLOR_CYAN, false, false, false, false},
        {0x60, COLOR_BLACK, COLOR_YELLOW, false, false, false, false},
        {0x9C, COLOR_RED + 8, COLOR_BLUE, false, true, false, false},
        {0x77, COLOR_WHITE, COLOR_WHITE, false, false, false, false},
    });
}

TEST(Colour, EightColoursMakeBrightBold)
{
    // The reduced grid has no pair with equal colours. 0x77 therefore borrows black on white and
    // sets blank to hide the character, while 0x7F uses the same pair, unblanked and without bold,
    // to stay visible.
    expect_looks({8, false}, {
        {0x07, COLOR_WHITE, COLOR_BLACK, false, false, false, false},
        {0x0F, COLOR_WHITE, COLOR_BLACK, true, false, false, false},
        {0x1E, COLOR_YELLOW, COLOR_BLUE, true, false, false, false},
        {0xF4, COLOR_RED, COLOR_WHITE, false, true, false, false},
        // equal colours: a blank in the background colour
        {0x00, COLOR_WHITE, COLOR_BLACK, false, false, false, true},
        {0x77, COLOR_BLACK, COLOR_WHITE, false, false, false, true},
        // bright on its own base colour stays readable in the contrasting colour
        {0x08, COLOR_WHITE, COLOR_BLACK, false, false, false, false},
        {0x7F, COLOR_BLACK, COLOR_WHITE, false, false, false, false},
    });
    // With the full grid black on black has a pair of its own, so no substitute colour or blank is
    // needed, and 0x08 keeps its bold.
    expect_looks({8, true}, {
        {0x08, COLOR_BLACK, COLOR_BLACK, true, false, false, false},
        {0x00, COLOR_BLACK, COLOR_BLACK, false, false, false, false},
    });
}

TEST(Colour, MonochromeShowsTheHighlight)
{
    // The bright bit gives bold even on a coloured background, as 0x1F shows; 0x31 and 0x70, which
    // lack it, turn to reverse. Black on black still has to hide its character, so it is blank.
    expect_looks({0, false}, {
        {0x07, 0, 0, false, false, false, false},
        {0x0F, 0, 0, true, false, false, false},
        {0x70, 0, 0, false, false, true, false},
        {0x74, 0, 0, false, false, true, false},
        {0x1F, 0, 0, true, false, false, false},
        {0x31, 0, 0, false, false, true, false},
        {0x87, 0, 0, false, true, false, false},
        {0x00, 0, 0, false, false, false, true},
    });
    TermPalette mono{0, false};
    EXPECT_EQ(term_palette_look(&mono, 0x1F).pair, 0);
    EXPECT_EQ(term_palette_pairs(&mono), 0);
}

}  // namespace
// clang-format on
