// Terminal input decoded into PC key codes (scan code high, character low):
// the byte sequences of xterm, tmux and screen, rxvt, PuTTY and the Linux
// console, the general CSI and SS3 forms with their modifier parameter, and
// whatever the terminal's terminfo description adds.
#pragma once
#include <cstdint>

constexpr int TERM_KEY_SEQ_MAX = 16;  // longest sequence a table entry holds, NUL included
constexpr int TERM_KEY_TABLE_MAX = 96;
constexpr int TERM_KEY_PARSE_MAX = 32;  // an escape sequence longer than this is dropped

struct TermKeySeq {
    char seq[TERM_KEY_SEQ_MAX];
    std::uint16_t code;
};

// The decoder's setup for one terminal.
struct TermKeys {
    TermKeySeq entries[TERM_KEY_TABLE_MAX];  // from terminfo; consulted before the built-in table
    int count;
    bool putty;  // SS3 arrows are PuTTY's Ctrl-arrows
    bool utf8;   // bytes from 0x80 on are UTF-8; otherwise Latin-1
};

// Clears the terminfo entries; putty when the terminal name starts with "putty".
void term_keys_init(TermKeys *keys, const char *term_name, bool utf8);
// Adds a terminfo sequence (it must start with Esc and fit the table); the
// first one given for a sequence stays. Returns false when not taken.
bool term_keys_add(TermKeys *keys, const char *seq, std::uint16_t code);

// Adds the sequences of the terminfo key capabilities (kcuu1, kLFT5, ...) in a
// fixed order; lookup(cap) gives the terminal's string for one, null for none.
void term_keys_add_terminfo(TermKeys *keys, const char *(*lookup)(const char *cap));

// Decodes one key from the front of buf[0..len). Returns the bytes used, with
// the key in *code (0 when they make no key), or 0 when buf holds only the
// start of a sequence that more bytes may complete. With timed_out (no byte
// came for the Esc delay) it always uses at least one byte of a non-empty buf:
// a lone Esc is then the Esc key.
int term_keys_decode(const TermKeys *keys, const std::uint8_t *buf, int len, bool timed_out, std::uint16_t *code);

// Whether code is one the decoder can yield.
bool term_keys_known(std::uint16_t code);

// The PC key code of one byte typed on its own (Esc included), 0 for none.
std::uint16_t term_keys_byte(std::uint8_t byte);
