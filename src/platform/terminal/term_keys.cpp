// Key decoding: bytes from the terminal to PC key codes. Escape sequences are
// delimited by the CSI and SS3 grammar first, then looked up in the terminfo
// entries, then in the built-in table, and last read in their general form.
// The tables below are laid out by hand, row by row.
// clang-format off
#include "platform/terminal/term_keys.h"

#include <cstring>

#include "platform/pc/keys.h"
#include "platform/terminal/term_cp437.h"

namespace {

constexpr std::uint8_t ESC = 0x1B;

// Keys that come with modifiers, and their codes: plain, Shift, Ctrl, Alt.
enum Named {
    K_UP, K_DOWN, K_LEFT, K_RIGHT, K_HOME, K_END, K_PGUP, K_PGDN, K_INS, K_DEL,
    K_F1, K_F2, K_F3, K_F4, K_F5, K_F6, K_F7, K_F8, K_F9, K_F10, K_F11, K_F12,
    K_TAB, K_ENTER, K_ESC, K_BS,
    K_NAMED,
};
constexpr int M_PLAIN = 0, M_SHIFT = 1, M_CTRL = 2, M_ALT = 3;

const std::uint16_t named_codes[K_NAMED][4] = {
    {KEY_UP, KEY_UP, KEY_CTRL_UP, KEY_ALT_UP},
    {KEY_DOWN, KEY_DOWN, KEY_CTRL_DOWN, KEY_ALT_DOWN},
    {KEY_LEFT, KEY_LEFT, KEY_CTRL_LEFT, KEY_ALT_LEFT},
    {KEY_RIGHT, KEY_RIGHT, KEY_CTRL_RIGHT, KEY_ALT_RIGHT},
    {KEY_HOME, KEY_HOME, KEY_CTRL_HOME, KEY_ALT_HOME},
    {KEY_END, KEY_END, KEY_CTRL_END, KEY_ALT_END},
    {KEY_PGUP, KEY_PGUP, KEY_CTRL_PGUP, KEY_ALT_PGUP},
    {KEY_PGDN, KEY_PGDN, KEY_CTRL_PGDN, KEY_ALT_PGDN},
    {KEY_INS, KEY_INS, KEY_CTRL_INS, KEY_ALT_INS},
    {KEY_DEL, KEY_DEL, KEY_CTRL_DEL, KEY_ALT_DEL},
    {KEY_F1, KEY_SHIFT_F1, KEY_CTRL_F1, KEY_ALT_F1},
    {KEY_F2, KEY_SHIFT_F2, KEY_CTRL_F2, KEY_ALT_F2},
    {KEY_F3, KEY_SHIFT_F3, KEY_CTRL_F3, KEY_ALT_F3},
    {KEY_F4, KEY_SHIFT_F4, KEY_CTRL_F4, KEY_ALT_F4},
    {KEY_F5, KEY_SHIFT_F5, KEY_CTRL_F5, KEY_ALT_F5},
    {KEY_F6, KEY_SHIFT_F6, KEY_CTRL_F6, KEY_ALT_F6},
    {KEY_F7, KEY_SHIFT_F7, KEY_CTRL_F7, KEY_ALT_F7},
    {KEY_F8, KEY_SHIFT_F8, KEY_CTRL_F8, KEY_ALT_F8},
    {KEY_F9, KEY_SHIFT_F9, KEY_CTRL_F9, KEY_ALT_F9},
    {KEY_F10, KEY_SHIFT_F10, KEY_CTRL_F10, KEY_ALT_F10},
    {KEY_F11, KEY_SHIFT_F11, KEY_CTRL_F11, KEY_ALT_F11},
    {KEY_F12, KEY_SHIFT_F12, KEY_CTRL_F12, KEY_ALT_F12},
    {KEY_TAB, KEY_SHIFT_TAB, KEY_CTRL_TAB, KEY_ALT_TAB},
    {KEY_ENTER, KEY_ENTER, KEY_CTRL_ENTER, KEY_ALT_ENTER},
    {KEY_ESC, KEY_ESC, KEY_ESC, KEY_ALT_ESC},
    {KEY_BACKSPACE, KEY_BACKSPACE, KEY_CTRL_BACKSPACE, KEY_ALT_BACKSPACE},
};

// Codes of the numeric keypad in application mode (SS3 j to y), Num Lock on.
const std::uint16_t keypad_codes[] = {
    KEY_PAD_STAR, KEY_PAD_PLUS, key_from_char(','), KEY_PAD_MINUS, KEY_PAD_DOT, key_from_char('/'),  // j to o
    KEY_PAD_0, KEY_PAD_1, KEY_PAD_2, KEY_PAD_3, KEY_PAD_4,
    KEY_PAD_5, KEY_PAD_6, KEY_PAD_7, KEY_PAD_8, KEY_PAD_9,  // p to y
};
constexpr std::uint16_t KEYPAD_EQUALS = key_from_char('=');

struct TerminfoKey {
    const char *cap;
    std::uint16_t code;
};

// Terminfo key capabilities and their PC codes (the names ending in 5 are
// Ctrl, in 3 Alt, the bare ones Shift). Earlier entries win a shared sequence.
const TerminfoKey terminfo_keys[] = {
    {"kcuu1", KEY_UP},        {"kcud1", KEY_DOWN},     {"kcub1", KEY_LEFT},      {"kcuf1", KEY_RIGHT},
    {"khome", KEY_HOME},      {"kend", KEY_END},       {"kpp", KEY_PGUP},        {"knp", KEY_PGDN},
    {"kich1", KEY_INS},       {"kdch1", KEY_DEL},
    {"kf1", KEY_F1},          {"kf2", KEY_F2},         {"kf3", KEY_F3},          {"kf4", KEY_F4},
    {"kf5", KEY_F5},          {"kf6", KEY_F6},         {"kf7", KEY_F7},          {"kf8", KEY_F8},
    {"kf9", KEY_F9},          {"kf10", KEY_F10},       {"kf11", KEY_F11},        {"kf12", KEY_F12},
    {"kcbt", KEY_SHIFT_TAB},  {"kent", KEY_ENTER},
    {"kUP5", KEY_CTRL_UP},    {"kDN5", KEY_CTRL_DOWN}, {"kLFT5", KEY_CTRL_LEFT}, {"kRIT5", KEY_CTRL_RIGHT},
    {"kHOM5", KEY_CTRL_HOME}, {"kEND5", KEY_CTRL_END}, {"kPRV5", KEY_CTRL_PGUP}, {"kNXT5", KEY_CTRL_PGDN},
    {"kIC5", KEY_CTRL_INS},   {"kDC5", KEY_CTRL_DEL},
    {"kUP3", KEY_ALT_UP},     {"kDN3", KEY_ALT_DOWN},  {"kLFT3", KEY_ALT_LEFT},  {"kRIT3", KEY_ALT_RIGHT},
    {"kHOM3", KEY_ALT_HOME},  {"kEND3", KEY_ALT_END},  {"kPRV3", KEY_ALT_PGUP},  {"kNXT3", KEY_ALT_PGDN},
    {"kIC3", KEY_ALT_INS},    {"kDC3", KEY_ALT_DEL},
    {"kUP", KEY_UP},          {"kDN", KEY_DOWN},       {"kLFT", KEY_LEFT},       {"kRIT", KEY_RIGHT},
    {"kHOM", KEY_HOME},       {"kEND", KEY_END},
};

struct BuiltinKey {
    const char *seq;
    std::uint16_t code;
};

// Sequences of the terminals we know, for whatever their terminfo lacks.
const BuiltinKey builtin_keys[] = {
    // xterm, tmux and screen, in normal and application cursor mode
    {"\x1b[A", KEY_UP}, {"\x1b[B", KEY_DOWN}, {"\x1b[C", KEY_RIGHT}, {"\x1b[D", KEY_LEFT},
    {"\x1bOA", KEY_UP}, {"\x1bOB", KEY_DOWN}, {"\x1bOC", KEY_RIGHT}, {"\x1bOD", KEY_LEFT},
    {"\x1b[H", KEY_HOME}, {"\x1b[F", KEY_END}, {"\x1bOH", KEY_HOME}, {"\x1bOF", KEY_END},
    {"\x1b[2~", KEY_INS}, {"\x1b[3~", KEY_DEL}, {"\x1b[5~", KEY_PGUP}, {"\x1b[6~", KEY_PGDN},
    {"\x1bOP", KEY_F1}, {"\x1bOQ", KEY_F2}, {"\x1bOR", KEY_F3}, {"\x1bOS", KEY_F4},
    {"\x1b[15~", KEY_F5}, {"\x1b[17~", KEY_F6}, {"\x1b[18~", KEY_F7}, {"\x1b[19~", KEY_F8},
    {"\x1b[20~", KEY_F9}, {"\x1b[21~", KEY_F10}, {"\x1b[23~", KEY_F11}, {"\x1b[24~", KEY_F12},
    {"\x1b[1;5D", KEY_CTRL_LEFT}, {"\x1b[1;5C", KEY_CTRL_RIGHT}, {"\x1b[1;5A", KEY_CTRL_UP},
    {"\x1b[1;5B", KEY_CTRL_DOWN}, {"\x1b[1;5H", KEY_CTRL_HOME}, {"\x1b[1;5F", KEY_CTRL_END},
    {"\x1b[Z", KEY_SHIFT_TAB}, {"\x1bOM", KEY_ENTER},
    // tmux, screen, PuTTY and the Linux console: Home and End as VT220 keys
    {"\x1b[1~", KEY_HOME}, {"\x1b[4~", KEY_END},
    // rxvt
    {"\x1b[7~", KEY_HOME}, {"\x1b[8~", KEY_END}, {"\x1bOd", KEY_CTRL_LEFT}, {"\x1bOc", KEY_CTRL_RIGHT},
    {"\x1bOa", KEY_CTRL_UP}, {"\x1bOb", KEY_CTRL_DOWN}, {"\x1b[7^", KEY_CTRL_HOME}, {"\x1b[8^", KEY_CTRL_END},
    {"\x1b[5^", KEY_CTRL_PGUP}, {"\x1b[6^", KEY_CTRL_PGDN}, {"\x1b[a", KEY_UP}, {"\x1b[b", KEY_DOWN},
    {"\x1b[c", KEY_RIGHT}, {"\x1b[d", KEY_LEFT},
    // rxvt and PuTTY: F1 to F4 as VT220 keys
    {"\x1b[11~", KEY_F1}, {"\x1b[12~", KEY_F2}, {"\x1b[13~", KEY_F3}, {"\x1b[14~", KEY_F4},
    // the Linux console
    {"\x1b[[A", KEY_F1}, {"\x1b[[B", KEY_F2}, {"\x1b[[C", KEY_F3}, {"\x1b[[D", KEY_F4}, {"\x1b[[E", KEY_F5},
};

// Alt with a printable key: scan code alone; the digit row has codes of its
// own, and Alt-Space is the space key.
std::uint16_t alt_printable(std::uint8_t ch)
{
    if (ch == ' ')
        return key_from_char(' ');
    std::uint16_t scan = key_scan_code(ch);
    if (scan >= key_scan_code('1') && scan <= key_scan_code('='))
        return static_cast<std::uint16_t>(KEY_ALT_1 + ((scan - key_scan_code('1')) << 8));
    return static_cast<std::uint16_t>(scan << 8);
}

// Column of named_codes for an xterm modifier parameter (1 + shift 1, alt 2, ctrl 4, meta 8).
int modifier_column(int param)
{
    int bits = param > 1 ? param - 1 : 0;
    if (bits & 4)
        return M_CTRL;
    if (bits & (2 | 8))
        return M_ALT;
    if (bits & 1)
        return M_SHIFT;
    return M_PLAIN;
}

std::uint16_t named(int key, int column) { return named_codes[key][column]; }

// The key of a VT220-style number (CSI n ~), or -1.
int tilde_key(int n)
{
    switch (n) {
    case 1: case 7: return K_HOME;
    case 2: return K_INS;
    case 3: return K_DEL;
    case 4: case 8: return K_END;
    case 5: return K_PGUP;
    case 6: return K_PGDN;
    case 11: case 12: case 13: case 14: case 15: return K_F1 + n - 11;
    case 17: case 18: case 19: case 20: case 21: return K_F6 + n - 17;
    case 23: case 24: return K_F11 + n - 23;
    default: return -1;
    }
}

// The key of a CSI or SS3 final letter, or -1.
int letter_key(std::uint8_t final)
{
    switch (final) {
    case 'A': return K_UP;
    case 'B': return K_DOWN;
    case 'C': return K_RIGHT;
    case 'D': return K_LEFT;
    case 'H': return K_HOME;
    case 'F': return K_END;
    case 'P': case 'Q': case 'R': case 'S': return K_F1 + final - 'P';
    default: return -1;
    }
}

// A character key with an xterm modifier (CSI u and modifyOtherKeys forms).
std::uint16_t character_key(int ch, int column)
{
    switch (ch) {
    case 9: return named(K_TAB, column);
    case 13: return named(K_ENTER, column);
    case 27: return named(K_ESC, column);
    case 8: case 127: return named(K_BS, column);
    default: break;
    }
    if (ch < 0x20 || ch >= 0x7F)
        return 0;
    std::uint8_t c = static_cast<std::uint8_t>(ch);
    if (column == M_ALT)
        return alt_printable(c);
    if (column == M_CTRL) {
        if ((c >= 'a' && c <= 'z') || (c >= '@' && c <= '_'))
            return term_keys_byte(static_cast<std::uint8_t>(c & 0x1F));
        return 0;
    }
    return key_from_char(c);
}

// Length of the CSI or SS3 sequence at buf (buf[0] Esc, buf[1] '[' or 'O'):
// > 0 complete, 0 not complete yet, < 0 malformed (that many bytes to drop).
int sequence_length(const std::uint8_t *buf, int len)
{
    int i = 2;
    if (buf[1] == '[' && len > 2 && buf[2] == '[') {  // Linux console F1 to F5
        if (len < 4)
            return 0;
        return buf[3] >= 0x40 && buf[3] <= 0x7E ? 4 : -3;
    }
    bool digits_only = true;
    while (i < len && buf[i] >= 0x30 && buf[i] <= 0x3F) {
        if (!(buf[i] >= '0' && buf[i] <= '9') && buf[i] != ';')
            digits_only = false;
        ++i;
    }
    if (buf[1] == '[' && i < len && buf[i] == '$' && digits_only && i > 2)
        return i + 1;  // rxvt's Shift forms end in '$'
    if (buf[1] == '[')
        while (i < len && buf[i] >= 0x20 && buf[i] <= 0x2F)
            ++i;
    if (i >= TERM_KEY_PARSE_MAX)  // too long to read: dropped, with its final byte if it came
        return i < len && buf[i] >= 0x40 && buf[i] <= 0x7E ? -(i + 1) : -i;
    if (i == len)
        return 0;
    if (buf[i] >= 0x40 && buf[i] <= 0x7E)
        return i + 1;
    return -i;
}

struct Params {
    int value[4];
    int count;
    bool private_marker;
    bool intermediate;
};

Params parse_params(const std::uint8_t *seq, int len)
{
    Params p{};
    int i = 2;
    if (i < len - 1 && seq[i] >= '<' && seq[i] <= '?') {
        p.private_marker = true;
        ++i;
    }
    bool in_number = false;
    bool sub = false;
    for (; i < len - 1; ++i) {
        std::uint8_t b = seq[i];
        if (b >= '0' && b <= '9') {
            if (!in_number) {
                if (!sub && p.count < 4)
                    p.value[p.count++] = 0;
                in_number = true;
            }
            if (!sub && p.count > 0 && p.value[p.count - 1] < 10000)
                p.value[p.count - 1] = p.value[p.count - 1] * 10 + (b - '0');
        } else if (b == ';') {
            if (!in_number && p.count < 4)
                p.value[p.count++] = 0;  // an empty parameter
            in_number = false;
            sub = false;
        } else if (b == ':') {
            in_number = true;
            sub = true;  // sub-parameters are ignored
        } else if (b != '$') {
            p.intermediate = true;
        }
    }
    return p;
}

// The general reading of a complete CSI sequence; 0 for none.
std::uint16_t general_csi(const std::uint8_t *seq, int len)
{
    Params p = parse_params(seq, len);
    if (p.private_marker || p.intermediate)
        return 0;
    std::uint8_t final = seq[len - 1];
    int first = p.count > 0 ? p.value[0] : 1;
    int second = p.count > 1 ? p.value[1] : 1;
    int key = letter_key(final);
    if (key >= 0) {
        int mod = p.count >= 2 ? second : (p.count == 1 ? first : 1);
        return named(key, modifier_column(mod));
    }
    switch (final) {
    case '~':
        if (first == 27 && p.count >= 3)  // xterm modifyOtherKeys: 27 ; modifier ; character
            return character_key(p.value[2], modifier_column(second));
        key = tilde_key(first);
        return key >= 0 ? named(key, modifier_column(second)) : 0;
    case '^': case '@':  // rxvt: Ctrl, Ctrl-Shift
        key = tilde_key(first);
        return key >= 0 ? named(key, M_CTRL) : 0;
    case '$':  // rxvt: Shift
        key = tilde_key(first);
        return key >= 0 ? named(key, M_SHIFT) : 0;
    case 'Z':
        return named(K_TAB, M_SHIFT);
    case 'u':
        return p.count > 0 ? character_key(first, modifier_column(second)) : 0;
    case 'a': case 'b': case 'c': case 'd':  // rxvt Shift-arrows
        return named(K_UP + (final == 'a' ? 0 : final == 'b' ? 1 : final == 'c' ? 3 : 2), M_SHIFT);
    default:
        return 0;
    }
}

// The general reading of a complete SS3 sequence; 0 for none.
std::uint16_t general_ss3(const TermKeys *keys, const std::uint8_t *seq, int len)
{
    std::uint8_t final = seq[len - 1];
    Params p = parse_params(seq, len);
    int mod = p.count > 0 ? p.value[p.count - 1] : 1;
    int key = letter_key(final);
    if (key >= 0) {
        if (keys->putty && p.count == 0 && key <= K_RIGHT)
            return named(key, M_CTRL);  // PuTTY sends the other cursor mode's form with Ctrl
        return named(key, modifier_column(mod));
    }
    if (final >= 'a' && final <= 'd')  // rxvt Ctrl-arrows
        return named(K_UP + (final == 'a' ? 0 : final == 'b' ? 1 : final == 'c' ? 3 : 2), M_CTRL);
    if (final == 'M')
        return named(K_ENTER, modifier_column(mod));
    if (final >= 'j' && final <= 'y')
        return keypad_codes[final - 'j'];
    if (final == 'X')
        return KEYPAD_EQUALS;
    return 0;
}

bool same_sequence(const char *entry, const std::uint8_t *seq, int len)
{
    return static_cast<int>(std::strlen(entry)) == len && std::memcmp(entry, seq, static_cast<std::size_t>(len)) == 0;
}

// A complete Esc sequence: terminfo first, then the built-in table, then the general forms.
std::uint16_t sequence_code(const TermKeys *keys, const std::uint8_t *seq, int len)
{
    if (keys->putty && len == 3 && seq[1] == 'O' && seq[2] >= 'A' && seq[2] <= 'D')
        return general_ss3(keys, seq, len);
    for (int i = 0; i < keys->count; ++i)
        if (same_sequence(keys->entries[i].seq, seq, len))
            return keys->entries[i].code;
    for (const BuiltinKey &k : builtin_keys)
        if (same_sequence(k.seq, seq, len))
            return k.code;
    if (len < 3)
        return 0;
    return seq[1] == '[' ? general_csi(seq, len) : general_ss3(keys, seq, len);
}

// Esc followed by one byte that starts no sequence: a two-byte key of the
// terminal's own, or else the Esc key alone, and the byte then as the key it
// is. Terminals and multiplexers (tmux's escape-time, GNU screen) send Esc
// typed quickly before a key as one Alt-key sequence; no key of the program
// is an Alt key, so the keys are taken as typed.
int esc_pair(const TermKeys *keys, const std::uint8_t *buf, std::uint16_t *code)
{
    for (int i = 0; i < keys->count; ++i)
        if (same_sequence(keys->entries[i].seq, buf, 2)) {
            *code = keys->entries[i].code;
            return 2;
        }
    *code = named(K_ESC, M_PLAIN);
    return 1;
}

int decode_utf8(const TermKeys *keys, const std::uint8_t *buf, int len, bool timed_out, std::uint16_t *code)
{
    std::uint8_t lead = buf[0];
    int need;
    char32_t c;
    if (!keys->utf8) {
        int byte = term_cp437_from_unicode(lead);  // Latin-1 is the first 256 code points
        *code = byte >= 0x80 ? static_cast<std::uint16_t>(byte) : 0;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4;
        c = lead & 0x07;
    } else {
        return 1;
    }
    for (int i = 1; i < need; ++i) {
        if (i == len)
            return timed_out ? len : 0;
        if ((buf[i] & 0xC0) != 0x80)
            return i;
        c = (c << 6) | (buf[i] & 0x3F);
    }
    int byte = term_cp437_from_unicode(c);
    *code = byte >= 0x80 ? static_cast<std::uint16_t>(byte) : 0;
    return need;
}

}  // namespace

void term_keys_init(TermKeys *keys, const char *term_name, bool utf8)
{
    keys->count = 0;
    keys->putty = term_name != nullptr && std::strncmp(term_name, "putty", 5) == 0;
    keys->utf8 = utf8;
}

bool term_keys_add(TermKeys *keys, const char *seq, std::uint16_t code)
{
    if (seq == nullptr || seq[0] != ESC || seq[1] == '\0' || keys->count == TERM_KEY_TABLE_MAX)
        return false;
    if (std::strlen(seq) >= static_cast<std::size_t>(TERM_KEY_SEQ_MAX))
        return false;
    for (int i = 0; i < keys->count; ++i)
        if (std::strcmp(keys->entries[i].seq, seq) == 0)
            return false;
    TermKeySeq &e = keys->entries[keys->count++];
    std::strcpy(e.seq, seq);
    e.code = code;
    return true;
}

void term_keys_add_terminfo(TermKeys *keys, const char *(*lookup)(const char *cap))
{
    for (const TerminfoKey &k : terminfo_keys) {
        const char *seq = lookup(k.cap);
        if (seq != nullptr)
            term_keys_add(keys, seq, k.code);
    }
}

std::uint16_t term_keys_byte(std::uint8_t b)
{
    switch (b) {
    case 0x08: return named(K_BS, M_PLAIN);
    case 0x09: return named(K_TAB, M_PLAIN);
    case 0x0A: return named(K_ENTER, M_CTRL);
    case 0x0D: return named(K_ENTER, M_PLAIN);
    case 0x1B: return named(K_ESC, M_PLAIN);
    case 0x7F: return named(K_BS, M_PLAIN);
    default: break;
    }
    if (b < 0x20)  // Ctrl with @, a letter, \ ] ^ or _
        return key_ctrl(static_cast<std::uint8_t>(b + 0x40));
    return key_from_char(b);
}

int term_keys_decode(const TermKeys *keys, const std::uint8_t *buf, int len, bool timed_out, std::uint16_t *code)
{
    *code = 0;
    if (len <= 0)
        return 0;
    if (buf[0] >= 0x80)
        return decode_utf8(keys, buf, len, timed_out, code);
    if (buf[0] != ESC) {
        *code = term_keys_byte(buf[0]);
        return 1;
    }
    if (len == 1) {
        if (!timed_out)
            return 0;
        *code = named(K_ESC, M_PLAIN);
        return 1;
    }
    if (buf[1] != '[' && buf[1] != 'O')
        return esc_pair(keys, buf, code);
    int n = sequence_length(buf, len);
    if (n > 0) {
        *code = sequence_code(keys, buf, n);
        return n;
    }
    if (n < 0)
        return -n;
    if (!timed_out)
        return 0;
    if (len == 2) {  // Esc, then [ or O
        *code = named(K_ESC, M_PLAIN);
        return 1;
    }
    return len;  // a sequence cut short: drop it whole rather than read it as keys
}

bool term_keys_known(std::uint16_t code)
{
    if (code == 0)
        return false;
    if (code >= 0x80 && code <= 0xFF)
        return true;
    for (int b = 0; b < 0x80; ++b)
        if (term_keys_byte(static_cast<std::uint8_t>(b)) == code)
            return true;
    for (std::uint8_t ch = 0x20; ch < 0x7F; ++ch)
        if (alt_printable(ch) == code)
            return true;
    for (const auto &row : named_codes)
        for (std::uint16_t c : row)
            if (c == code)
                return true;
    for (std::uint16_t c : keypad_codes)
        if (c == code)
            return true;
    return code == KEYPAD_EQUALS;
}
// clang-format on
