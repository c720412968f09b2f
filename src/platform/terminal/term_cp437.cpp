// Code page 437 on the terminal: the plain fallback used when the locale is
// not UTF-8, and the byte of a typed glyph.
#include "platform/terminal/term_cp437.h"

#include "platform/pc/cp437.h"

using A = TermAcs;

// clang-format off
const TermFallback term_cp437_fallback[256] = {
    {' ', A::NONE}, {'o', A::NONE}, {'o', A::NONE}, {'*', A::NONE}, {'*', A::DIAMOND}, {'*', A::NONE}, {'o', A::NONE}, {'*', A::BULLET},
    {'o', A::NONE}, {'o', A::NONE}, {'o', A::NONE}, {'m', A::NONE}, {'f', A::NONE}, {'d', A::NONE}, {'d', A::NONE}, {'*', A::NONE},
    {'>', A::RARROW}, {'<', A::LARROW}, {'|', A::NONE}, {'!', A::NONE}, {'P', A::NONE}, {'S', A::NONE}, {'_', A::NONE}, {'|', A::NONE},
    {'^', A::UARROW}, {'v', A::DARROW}, {'>', A::RARROW}, {'<', A::LARROW}, {'L', A::NONE}, {'-', A::NONE}, {'^', A::UARROW}, {'v', A::DARROW},
    {' ', A::NONE}, {'!', A::NONE}, {'"', A::NONE}, {'#', A::NONE}, {'$', A::NONE}, {'%', A::NONE}, {'&', A::NONE}, {'\'', A::NONE},
    {'(', A::NONE}, {')', A::NONE}, {'*', A::NONE}, {'+', A::NONE}, {',', A::NONE}, {'-', A::NONE}, {'.', A::NONE}, {'/', A::NONE},
    {'0', A::NONE}, {'1', A::NONE}, {'2', A::NONE}, {'3', A::NONE}, {'4', A::NONE}, {'5', A::NONE}, {'6', A::NONE}, {'7', A::NONE},
    {'8', A::NONE}, {'9', A::NONE}, {':', A::NONE}, {';', A::NONE}, {'<', A::NONE}, {'=', A::NONE}, {'>', A::NONE}, {'?', A::NONE},
    {'@', A::NONE}, {'A', A::NONE}, {'B', A::NONE}, {'C', A::NONE}, {'D', A::NONE}, {'E', A::NONE}, {'F', A::NONE}, {'G', A::NONE},
    {'H', A::NONE}, {'I', A::NONE}, {'J', A::NONE}, {'K', A::NONE}, {'L', A::NONE}, {'M', A::NONE}, {'N', A::NONE}, {'O', A::NONE},
    {'P', A::NONE}, {'Q', A::NONE}, {'R', A::NONE}, {'S', A::NONE}, {'T', A::NONE}, {'U', A::NONE}, {'V', A::NONE}, {'W', A::NONE},
    {'X', A::NONE}, {'Y', A::NONE}, {'Z', A::NONE}, {'[', A::NONE}, {'\\', A::NONE}, {']', A::NONE}, {'^', A::NONE}, {'_', A::NONE},
    {'`', A::NONE}, {'a', A::NONE}, {'b', A::NONE}, {'c', A::NONE}, {'d', A::NONE}, {'e', A::NONE}, {'f', A::NONE}, {'g', A::NONE},
    {'h', A::NONE}, {'i', A::NONE}, {'j', A::NONE}, {'k', A::NONE}, {'l', A::NONE}, {'m', A::NONE}, {'n', A::NONE}, {'o', A::NONE},
    {'p', A::NONE}, {'q', A::NONE}, {'r', A::NONE}, {'s', A::NONE}, {'t', A::NONE}, {'u', A::NONE}, {'v', A::NONE}, {'w', A::NONE},
    {'x', A::NONE}, {'y', A::NONE}, {'z', A::NONE}, {'{', A::NONE}, {'|', A::NONE}, {'}', A::NONE}, {'~', A::NONE}, {'^', A::NONE},
    {'C', A::NONE}, {'u', A::NONE}, {'e', A::NONE}, {'a', A::NONE}, {'a', A::NONE}, {'a', A::NONE}, {'a', A::NONE}, {'c', A::NONE},
    {'e', A::NONE}, {'e', A::NONE}, {'e', A::NONE}, {'i', A::NONE}, {'i', A::NONE}, {'i', A::NONE}, {'A', A::NONE}, {'A', A::NONE},
    {'E', A::NONE}, {'a', A::NONE}, {'A', A::NONE}, {'o', A::NONE}, {'o', A::NONE}, {'o', A::NONE}, {'u', A::NONE}, {'u', A::NONE},
    {'y', A::NONE}, {'O', A::NONE}, {'U', A::NONE}, {'c', A::NONE}, {'L', A::STERLING}, {'Y', A::NONE}, {'P', A::NONE}, {'f', A::NONE},
    {'a', A::NONE}, {'i', A::NONE}, {'o', A::NONE}, {'u', A::NONE}, {'n', A::NONE}, {'N', A::NONE}, {'a', A::NONE}, {'o', A::NONE},
    {'?', A::NONE}, {'-', A::NONE}, {'-', A::NONE}, {'/', A::NONE}, {'/', A::NONE}, {'!', A::NONE}, {'<', A::NONE}, {'>', A::NONE},
    {'#', A::CKBOARD}, {'#', A::CKBOARD}, {'#', A::CKBOARD}, {'|', A::VLINE}, {'+', A::RTEE}, {'+', A::RTEE}, {'+', A::RTEE}, {'+', A::URCORNER},
    {'+', A::URCORNER}, {'+', A::RTEE}, {'|', A::VLINE}, {'+', A::URCORNER}, {'+', A::LRCORNER}, {'+', A::LRCORNER}, {'+', A::LRCORNER}, {'+', A::URCORNER},
    {'+', A::LLCORNER}, {'+', A::BTEE}, {'+', A::TTEE}, {'+', A::LTEE}, {'-', A::HLINE}, {'+', A::PLUS}, {'+', A::LTEE}, {'+', A::LTEE},
    {'+', A::LLCORNER}, {'+', A::ULCORNER}, {'+', A::BTEE}, {'+', A::TTEE}, {'+', A::LTEE}, {'-', A::HLINE}, {'+', A::PLUS}, {'+', A::BTEE},
    {'+', A::BTEE}, {'+', A::TTEE}, {'+', A::TTEE}, {'+', A::LLCORNER}, {'+', A::LLCORNER}, {'+', A::ULCORNER}, {'+', A::ULCORNER}, {'+', A::PLUS},
    {'+', A::PLUS}, {'+', A::LRCORNER}, {'+', A::ULCORNER}, {'#', A::BLOCK}, {'#', A::BLOCK}, {'#', A::BLOCK}, {'#', A::BLOCK}, {'#', A::BLOCK},
    {'a', A::NONE}, {'B', A::NONE}, {'G', A::NONE}, {'n', A::PI}, {'E', A::NONE}, {'s', A::NONE}, {'u', A::NONE}, {'t', A::NONE},
    {'O', A::NONE}, {'O', A::NONE}, {'O', A::NONE}, {'d', A::NONE}, {'8', A::NONE}, {'o', A::NONE}, {'e', A::NONE}, {'n', A::NONE},
    {'=', A::NONE}, {'+', A::PLMINUS}, {'>', A::GEQUAL}, {'<', A::LEQUAL}, {'(', A::NONE}, {')', A::NONE}, {'/', A::NONE}, {'~', A::NONE},
    {'o', A::DEGREE}, {'.', A::BULLET}, {'.', A::NONE}, {'v', A::NONE}, {'n', A::NONE}, {'2', A::NONE}, {'#', A::BLOCK}, {' ', A::NONE},
};
// clang-format on

int term_cp437_from_unicode(char32_t c)
{
    // Printable ASCII has the same codes in code page 437, so ordinary typing skips the table
    // search: U+0041 comes back as 0x41 at once. The test stops short of 0x7F, because the byte
    // 0x7F stands for a glyph there and not for the control character. Anything outside 0x20 to
    // 0x7E, control characters included, has to match a table entry below.
    if (c >= 0x20 && c < 0x7F)
        return static_cast<int>(c);
    // 0x00 also shows a blank; a typed space is 0x20, found first.
    for (int b = 0x20; b < 0x120; ++b) {
        // Masking makes the loop visit 0x20 to 0xFF first and then wrap round to 0x00 to 0x1F: b =
        // 0xFF gives byte 0xFF, b = 0x100 gives 0x00, which is skipped, and b = 0x101 gives 0x01.
        // The order decides ties. A glyph that the table held both below 0x20 and above it would
        // give the upper byte, which cannot be mistaken for a control code.
        int byte = b & 0xFF;
        if (byte != 0 && pc_cp437_unicode[byte] == c)
            return byte;
    }
    // A result is either -1 or a byte from 0x01 to 0xFF; 0 is never returned. Test for -1 before
    // narrowing the result to 8 bits, since it would turn into 0xFF, which is itself a valid byte.
    return -1;
}
