// Key decoding: bytes from the terminal to PC key codes. Escape sequences are
// delimited by the CSI and SS3 grammar first, then looked up in the terminfo
// entries, then in the built-in table, and last read in their general form.
#include "platform/terminal/term_keys.h"

#include <cstring>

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
    {0x4800, 0x4800, 0x8D00, 0x9800}, {0x5000, 0x5000, 0x9100, 0xA000},
    {0x4B00, 0x4B00, 0x7300, 0x9B00}, {0x4D00, 0x4D00, 0x7400, 0x9D00},
    {0x4700, 0x4700, 0x7700, 0x9700}, {0x4F00, 0x4F00, 0x7500, 0x9F00},
    {0x4900, 0x4900, 0x8400, 0x9900}, {0x5100, 0x5100, 0x7600, 0xA100},
    {0x5200, 0x5200, 0x9200, 0xA200}, {0x5300, 0x5300, 0x9300, 0xA300},
    {0x3B00, 0x5400, 0x5E00, 0x6800}, {0x3C00, 0x5500, 0x5F00, 0x6900},
    {0x3D00, 0x5600, 0x6000, 0x6A00}, {0x3E00, 0x5700, 0x6100, 0x6B00},
    {0x3F00, 0x5800, 0x6200, 0x6C00}, {0x4000, 0x5900, 0x6300, 0x6D00},
    {0x4100, 0x5A00, 0x6400, 0x6E00}, {0x4200, 0x5B00, 0x6500, 0x6F00},
    {0x4300, 0x5C00, 0x6600, 0x7000}, {0x4400, 0x5D00, 0x6700, 0x7100},
    {0x8500, 0x8700, 0x8900, 0x8B00}, {0x8600, 0x8800, 0x8A00, 0x8C00},
    {0x0F09, 0x0F00, 0x9400, 0xA500}, {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    {0x011B, 0x011B, 0x011B, 0x0100}, {0x0E08, 0x0E08, 0x0E7F, 0x0E00},
};

// Scan codes of the printable characters on the US keyboard, from 0x20.
const std::uint8_t ascii_scan[0x5F] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // space to /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 0 to ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // @ to O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // P to _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // ` to o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // p to ~
};

// Codes of the numeric keypad in application mode (SS3 j to y), NumLock on.
const std::uint16_t keypad_codes[] = {
    0x372A, 0x4E2B, 0x332C, 0x4A2D, 0x532E, 0x352F,                                  // j k l m n o
    0x5230, 0x4F31, 0x5032, 0x5133, 0x4B34, 0x4C35, 0x4D36, 0x4737, 0x4838, 0x4939,  // p to y
};
constexpr std::uint16_t KEYPAD_EQUALS = 0x0D3D;

struct BuiltinKey {
    const char *seq;
    std::uint16_t code;
};

// Sequences of the terminals we know, for whatever their terminfo lacks.
const BuiltinKey builtin_keys[] = {
    // xterm, tmux and screen, in normal and application cursor mode
    {"\x1b[A", 0x4800}, {"\x1b[B", 0x5000}, {"\x1b[C", 0x4D00}, {"\x1b[D", 0x4B00},
    {"\x1bOA", 0x4800}, {"\x1bOB", 0x5000}, {"\x1bOC", 0x4D00}, {"\x1bOD", 0x4B00},
    {"\x1b[H", 0x4700}, {"\x1b[F", 0x4F00}, {"\x1bOH", 0x4700}, {"\x1bOF", 0x4F00},
    {"\x1b[2~", 0x5200}, {"\x1b[3~", 0x5300}, {"\x1b[5~", 0x4900}, {"\x1b[6~", 0x5100},
    {"\x1bOP", 0x3B00}, {"\x1bOQ", 0x3C00}, {"\x1bOR", 0x3D00}, {"\x1bOS", 0x3E00},
    {"\x1b[15~", 0x3F00}, {"\x1b[17~", 0x4000}, {"\x1b[18~", 0x4100}, {"\x1b[19~", 0x4200},
    {"\x1b[20~", 0x4300}, {"\x1b[21~", 0x4400}, {"\x1b[23~", 0x8500}, {"\x1b[24~", 0x8600},
    {"\x1b[1;5D", 0x7300}, {"\x1b[1;5C", 0x7400}, {"\x1b[1;5A", 0x8D00}, {"\x1b[1;5B", 0x9100},
    {"\x1b[1;5H", 0x7700}, {"\x1b[1;5F", 0x7500}, {"\x1b[Z", 0x0F00}, {"\x1bOM", 0x1C0D},
    // tmux, screen, PuTTY and the Linux console: Home and End as VT220 keys
    {"\x1b[1~", 0x4700}, {"\x1b[4~", 0x4F00},
    // rxvt
    {"\x1b[7~", 0x4700}, {"\x1b[8~", 0x4F00}, {"\x1bOd", 0x7300}, {"\x1bOc", 0x7400},
    {"\x1bOa", 0x8D00}, {"\x1bOb", 0x9100}, {"\x1b[7^", 0x7700}, {"\x1b[8^", 0x7500},
    {"\x1b[5^", 0x8400}, {"\x1b[6^", 0x7600}, {"\x1b[a", 0x4800}, {"\x1b[b", 0x5000},
    {"\x1b[c", 0x4D00}, {"\x1b[d", 0x4B00},
    // rxvt and PuTTY: F1 to F4 as VT220 keys
    {"\x1b[11~", 0x3B00}, {"\x1b[12~", 0x3C00}, {"\x1b[13~", 0x3D00}, {"\x1b[14~", 0x3E00},
    // the Linux console
    {"\x1b[[A", 0x3B00}, {"\x1b[[B", 0x3C00}, {"\x1b[[C", 0x3D00}, {"\x1b[[D", 0x3E00}, {"\x1b[[E", 0x3F00},
};

std::uint16_t scan_code(std::uint8_t ch) { return ascii_scan[ch - 0x20]; }

std::uint16_t printable_code(std::uint8_t ch) { return static_cast<std::uint16_t>(scan_code(ch) << 8 | ch); }

// Alt with a printable key: scan code alone; the digit row has codes of its own.
std::uint16_t alt_printable(std::uint8_t ch)
{
    if (ch == ' ')
        return 0x3920;
    std::uint16_t scan = scan_code(ch);
    if (scan >= 0x02 && scan <= 0x0D)
        return static_cast<std::uint16_t>((scan - 0x02 + 0x78) << 8);
    return static_cast<std::uint16_t>(scan << 8);
}

// The Alt form of a key, for Esc followed by a key's own sequence.
std::uint16_t with_alt(std::uint16_t code)
{
    for (const auto &row : named_codes)
        for (std::uint16_t c : row)
            if (c == code)
                return row[M_ALT];
    std::uint8_t ch = static_cast<std::uint8_t>(code);
    if (ch >= 0x20 && ch < 0x7F)
        return alt_printable(ch);
    return code;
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
    return printable_code(c);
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

// Esc followed by one byte that starts no sequence.
int esc_pair(const TermKeys *keys, const std::uint8_t *buf, std::uint16_t *code)
{
    for (int i = 0; i < keys->count; ++i)
        if (same_sequence(keys->entries[i].seq, buf, 2)) {
            *code = keys->entries[i].code;
            return 2;
        }
    std::uint8_t b = buf[1];
    if (b >= 0x20 && b < 0x7F) {
        *code = alt_printable(b);
        return 2;
    }
    switch (b) {
    case 0x7F: case 0x08: *code = named(K_BS, M_ALT); return 2;
    case 0x0D: *code = named(K_ENTER, M_ALT); return 2;
    case 0x09: *code = named(K_TAB, M_ALT); return 2;
    default: *code = named(K_ESC, M_PLAIN); return 1;
    }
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

std::uint16_t term_keys_byte(std::uint8_t b)
{
    switch (b) {
    case 0x00: return 0x0300;
    case 0x08: return named(K_BS, M_PLAIN);
    case 0x09: return named(K_TAB, M_PLAIN);
    case 0x0A: return named(K_ENTER, M_CTRL);
    case 0x0D: return named(K_ENTER, M_PLAIN);
    case 0x1B: return named(K_ESC, M_PLAIN);
    case 0x1C: return 0x2B1C;
    case 0x1D: return 0x1B1D;
    case 0x1E: return 0x071E;
    case 0x1F: return 0x0C1F;
    case 0x7F: return named(K_BS, M_PLAIN);
    default: break;
    }
    if (b < 0x20)
        return static_cast<std::uint16_t>(scan_code(static_cast<std::uint8_t>(b + 0x60)) << 8 | b);
    if (b < 0x7F)
        return printable_code(b);
    return 0;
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
    if (buf[1] == ESC) {
        // Esc before a key's own sequence is Alt with that key (rxvt, screen).
        if (len == 2 || ((buf[2] == '[' || buf[2] == 'O') && len == 3)) {
            if (!timed_out)
                return 0;
            *code = named(K_ESC, M_PLAIN);
            return 1;
        }
        if (buf[2] == '[' || buf[2] == 'O') {
            int n = sequence_length(buf + 1, len - 1);
            if (n == 0 && !timed_out)
                return 0;
            if (n > 0) {
                std::uint16_t inner = sequence_code(keys, buf + 1, n);
                *code = inner != 0 ? with_alt(inner) : 0;
                return n + 1;
            }
        }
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
    if (len == 2) {  // Alt-[ or Alt-O typed on its own
        *code = alt_printable(buf[1]);
        return 2;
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
