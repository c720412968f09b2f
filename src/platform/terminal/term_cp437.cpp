// Code page 437 glyphs: the Unicode character of every byte and the plain
// fallback used when the locale is not UTF-8.
#include "platform/terminal/term_cp437.h"

using A = TermAcs;

const char32_t term_cp437_unicode[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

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

int term_cp437_from_unicode(char32_t c)
{
    if (c >= 0x20 && c < 0x7F)
        return static_cast<int>(c);
    // 0x00 also shows a blank; a typed space is 0x20, found first.
    for (int b = 0x20; b < 0x120; ++b) {
        int byte = b & 0xFF;
        if (byte != 0 && term_cp437_unicode[byte] == c)
            return byte;
    }
    return -1;
}
