// The code page 437 glyph table and its plain fallback.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <cwchar>
#include <set>

#include "platform/pc/cp437.h"
#include "platform/terminal/term_cp437.h"

namespace {

// Bytes below 0x20 stand for pictures here, not control codes, except that byte 0 shows as a
// space. Where Unicode has lookalikes the table must pick one: 0xE1 is the German sharp s and 0xE6
// the micro sign, not the Greek letters.
TEST(Cp437, KnownGlyphs)
{
    const struct {
        int byte;
        char32_t glyph;
    } cases[] = {
        {0x00, U' '},      {0x01, U'\u263A'}, {0x07, U'\u2022'}, {0x0A, U'\u25D9'}, {0x0D, U'\u266A'},
        {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {0x20, U' '},      {0x41, U'A'},      {0x7E, U'~'},
        {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x9E, U'\u20A7'}, {0xB0, U'\u2591'}, {0xB3, U'\u2502'},
        {0xC4, U'\u2500'}, {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'},
        {0xE6, U'\u00B5'}, {0xF9, U'\u2219'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pc_cp437_unicode[c.byte], c.glyph) << "byte " << c.byte;
}

TEST(Cp437, NoGlyphIsAControlAndEachTakesOneColumn)
{
    const char *old = std::setlocale(LC_CTYPE, nullptr);
    // Copied because a later setlocale call may overwrite the string that old points to.
    std::string saved = old != nullptr ? old : "C";
    // wcwidth depends on LC_CTYPE, so a UTF-8 locale is needed to get widths for glyphs outside
    // ASCII.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (int b = 0; b < 256; ++b) {
        char32_t g = pc_cp437_unicode[b];
        // Rules out both control ranges, 0x00 to 0x1F and 0x7F to 0x9F. U+00A0, the glyph of byte
        // 0xFF, lies just past the second.
        EXPECT_FALSE(g < 0x20 || (g >= 0x7F && g < 0xA0)) << "byte " << b;
        EXPECT_EQ(wcwidth(static_cast<wchar_t>(g)), 1) << "byte " << b;
    }
    std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(Cp437, GlyphsAreDistinctAndMapBack)
{
    std::set<char32_t> seen;
    // Starts at 1 because byte 0 shares the space with 0x20: it would break distinctness, and the
    // reverse lookup can give only one of them.
    for (int b = 1; b < 256; ++b) {
        EXPECT_TRUE(seen.insert(pc_cp437_unicode[b]).second) << "byte " << b;
        EXPECT_EQ(term_cp437_from_unicode(pc_cp437_unicode[b]), b) << "byte " << b;
    }
    EXPECT_EQ(term_cp437_from_unicode(U'\u20AC'), -1);  // the euro sign is not in code page 437
    EXPECT_EQ(term_cp437_from_unicode(U'\0'), -1);
}

TEST(Cp437, FallbackIsPrintableAsciiAndKeepsAscii)
{
    for (int b = 0; b < 256; ++b) {
        char a = term_cp437_fallback[b].ascii;
        EXPECT_TRUE(a >= 0x20 && a < 0x7F) << "byte " << b;
        if (b >= 0x20 && b < 0x7F) {
            EXPECT_EQ(a, static_cast<char>(b));
            // ASCII has no line-drawing substitute, so ordinary text keeps its own characters.
            EXPECT_EQ(term_cp437_fallback[b].acs, TermAcs::NONE);
        }
    }
}

TEST(Cp437, FallbackDrawsFramesWithLineCharacters)
{
    // Single and double frames fall back to the same line characters: 0xDA and 0xC9 both become
    // ULCORNER, or '+' in plain ASCII. Accented letters lose their accent, as 0x82 gives 'e'.
    const struct {
        int byte;
        TermAcs acs;
        char ascii;
    } cases[] = {
        {0xC9, TermAcs::ULCORNER, '+'}, {0xBB, TermAcs::URCORNER, '+'}, {0xC8, TermAcs::LLCORNER, '+'},
        {0xBC, TermAcs::LRCORNER, '+'}, {0xCD, TermAcs::HLINE, '-'},    {0xBA, TermAcs::VLINE, '|'},
        {0xDA, TermAcs::ULCORNER, '+'}, {0xBF, TermAcs::URCORNER, '+'}, {0xC0, TermAcs::LLCORNER, '+'},
        {0xD9, TermAcs::LRCORNER, '+'}, {0xC4, TermAcs::HLINE, '-'},    {0xB3, TermAcs::VLINE, '|'},
        {0xC3, TermAcs::LTEE, '+'},     {0xB4, TermAcs::RTEE, '+'},     {0xC2, TermAcs::TTEE, '+'},
        {0xC1, TermAcs::BTEE, '+'},     {0xC5, TermAcs::PLUS, '+'},     {0xCE, TermAcs::PLUS, '+'},
        {0xB1, TermAcs::CKBOARD, '#'},  {0xDB, TermAcs::BLOCK, '#'},    {0x18, TermAcs::UARROW, '^'},
        {0x19, TermAcs::DARROW, 'v'},   {0x1A, TermAcs::RARROW, '>'},   {0x1B, TermAcs::LARROW, '<'},
        {0x82, TermAcs::NONE, 'e'},     {0x8E, TermAcs::NONE, 'A'},     {0xA4, TermAcs::NONE, 'n'},
        {0x00, TermAcs::NONE, ' '},     {0xFF, TermAcs::NONE, ' '},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(term_cp437_fallback[c.byte].acs, c.acs) << "byte " << c.byte;
        EXPECT_EQ(term_cp437_fallback[c.byte].ascii, c.ascii) << "byte " << c.byte;
    }
}

}  // namespace
