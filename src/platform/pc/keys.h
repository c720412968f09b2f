// PC key codes as the BIOS keyboard service returns them: the scan code in
// the high byte, the character in the low byte (0 for a key without one).
// The names, the US keyboard's scan codes, and the code of a typed character.
#pragma once
#include <cstdint>

// Editing and movement keys. With Shift they give the same codes.
constexpr std::uint16_t KEY_ESC = 0x011B;
constexpr std::uint16_t KEY_BACKSPACE = 0x0E08;
constexpr std::uint16_t KEY_TAB = 0x0F09;
constexpr std::uint16_t KEY_ENTER = 0x1C0D;
constexpr std::uint16_t KEY_HOME = 0x4700;
constexpr std::uint16_t KEY_UP = 0x4800;
constexpr std::uint16_t KEY_PGUP = 0x4900;
constexpr std::uint16_t KEY_LEFT = 0x4B00;
constexpr std::uint16_t KEY_RIGHT = 0x4D00;
constexpr std::uint16_t KEY_END = 0x4F00;
constexpr std::uint16_t KEY_DOWN = 0x5000;
constexpr std::uint16_t KEY_PGDN = 0x5100;
constexpr std::uint16_t KEY_INS = 0x5200;
constexpr std::uint16_t KEY_DEL = 0x5300;
constexpr std::uint16_t KEY_SHIFT_TAB = 0x0F00;

constexpr std::uint16_t KEY_CTRL_BACKSPACE = 0x0E7F;
constexpr std::uint16_t KEY_CTRL_ENTER = 0x1C0A;
constexpr std::uint16_t KEY_CTRL_TAB = 0x9400;
constexpr std::uint16_t KEY_CTRL_HOME = 0x7700;
constexpr std::uint16_t KEY_CTRL_UP = 0x8D00;
constexpr std::uint16_t KEY_CTRL_PGUP = 0x8400;
constexpr std::uint16_t KEY_CTRL_LEFT = 0x7300;
constexpr std::uint16_t KEY_CTRL_RIGHT = 0x7400;
constexpr std::uint16_t KEY_CTRL_END = 0x7500;
constexpr std::uint16_t KEY_CTRL_DOWN = 0x9100;
constexpr std::uint16_t KEY_CTRL_PGDN = 0x7600;
constexpr std::uint16_t KEY_CTRL_INS = 0x9200;
constexpr std::uint16_t KEY_CTRL_DEL = 0x9300;

constexpr std::uint16_t KEY_ALT_ESC = 0x0100;
constexpr std::uint16_t KEY_ALT_BACKSPACE = 0x0E00;
constexpr std::uint16_t KEY_ALT_TAB = 0xA500;
constexpr std::uint16_t KEY_ALT_ENTER = 0x1C00;
constexpr std::uint16_t KEY_ALT_HOME = 0x9700;
constexpr std::uint16_t KEY_ALT_UP = 0x9800;
constexpr std::uint16_t KEY_ALT_PGUP = 0x9900;
constexpr std::uint16_t KEY_ALT_LEFT = 0x9B00;
constexpr std::uint16_t KEY_ALT_RIGHT = 0x9D00;
constexpr std::uint16_t KEY_ALT_END = 0x9F00;
constexpr std::uint16_t KEY_ALT_DOWN = 0xA000;
constexpr std::uint16_t KEY_ALT_PGDN = 0xA100;
constexpr std::uint16_t KEY_ALT_INS = 0xA200;
constexpr std::uint16_t KEY_ALT_DEL = 0xA300;

// Function keys: F1 to F10 are consecutive scan codes in each set, F11 and F12 came later.
constexpr std::uint16_t KEY_F1 = 0x3B00, KEY_F2 = 0x3C00, KEY_F3 = 0x3D00, KEY_F4 = 0x3E00;
constexpr std::uint16_t KEY_F5 = 0x3F00, KEY_F6 = 0x4000, KEY_F7 = 0x4100, KEY_F8 = 0x4200;
constexpr std::uint16_t KEY_F9 = 0x4300, KEY_F10 = 0x4400, KEY_F11 = 0x8500, KEY_F12 = 0x8600;
constexpr std::uint16_t KEY_SHIFT_F1 = 0x5400, KEY_SHIFT_F2 = 0x5500, KEY_SHIFT_F3 = 0x5600, KEY_SHIFT_F4 = 0x5700;
constexpr std::uint16_t KEY_SHIFT_F5 = 0x5800, KEY_SHIFT_F6 = 0x5900, KEY_SHIFT_F7 = 0x5A00, KEY_SHIFT_F8 = 0x5B00;
constexpr std::uint16_t KEY_SHIFT_F9 = 0x5C00, KEY_SHIFT_F10 = 0x5D00, KEY_SHIFT_F11 = 0x8700, KEY_SHIFT_F12 = 0x8800;
constexpr std::uint16_t KEY_CTRL_F1 = 0x5E00, KEY_CTRL_F2 = 0x5F00, KEY_CTRL_F3 = 0x6000, KEY_CTRL_F4 = 0x6100;
constexpr std::uint16_t KEY_CTRL_F5 = 0x6200, KEY_CTRL_F6 = 0x6300, KEY_CTRL_F7 = 0x6400, KEY_CTRL_F8 = 0x6500;
constexpr std::uint16_t KEY_CTRL_F9 = 0x6600, KEY_CTRL_F10 = 0x6700, KEY_CTRL_F11 = 0x8900, KEY_CTRL_F12 = 0x8A00;
constexpr std::uint16_t KEY_ALT_F1 = 0x6800, KEY_ALT_F2 = 0x6900, KEY_ALT_F3 = 0x6A00, KEY_ALT_F4 = 0x6B00;
constexpr std::uint16_t KEY_ALT_F5 = 0x6C00, KEY_ALT_F6 = 0x6D00, KEY_ALT_F7 = 0x6E00, KEY_ALT_F8 = 0x6F00;
constexpr std::uint16_t KEY_ALT_F9 = 0x7000, KEY_ALT_F10 = 0x7100, KEY_ALT_F11 = 0x8B00, KEY_ALT_F12 = 0x8C00;

// The numeric keypad with Num Lock on (its comma, slash and equals are the main keyboard's).
constexpr std::uint16_t KEY_PAD_0 = 0x5230, KEY_PAD_1 = 0x4F31, KEY_PAD_2 = 0x5032, KEY_PAD_3 = 0x5133;
constexpr std::uint16_t KEY_PAD_4 = 0x4B34, KEY_PAD_5 = 0x4C35, KEY_PAD_6 = 0x4D36, KEY_PAD_7 = 0x4737;
constexpr std::uint16_t KEY_PAD_8 = 0x4838, KEY_PAD_9 = 0x4939;
constexpr std::uint16_t KEY_PAD_STAR = 0x372A, KEY_PAD_PLUS = 0x4E2B, KEY_PAD_MINUS = 0x4A2D, KEY_PAD_DOT = 0x532E;

// Alt with the digit row (1 to 9, 0, minus, equals) has scan codes of its own, from 78h.
constexpr std::uint16_t KEY_ALT_1 = 0x7800;

// Scan codes of the printable characters 20h to 7Eh on the US keyboard.
inline constexpr std::uint8_t KEY_US_SCAN[0x5F] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // space to /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 0 to ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // @ to O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // P to _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // ` to o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // p to ~
};

// Low byte in 0x20 .. 0x7E.
constexpr bool key_is_printable(std::uint16_t key)
{
    std::uint8_t c = static_cast<std::uint8_t>(key & 0xFF);
    return c >= 0x20 && c <= 0x7E;
}

// The US scan code of a printable character (0x20 .. 0x7E), 0 for any other.
constexpr std::uint8_t key_scan_code(std::uint8_t ch) { return ch >= 0x20 && ch <= 0x7E ? KEY_US_SCAN[ch - 0x20] : 0; }

// The key that types ch: a printable character with its scan code, or
// '\r' Enter, '\t' Tab, '\b' Backspace and Esc; 0 for a byte no key types alone.
constexpr std::uint16_t key_from_char(std::uint8_t ch)
{
    switch (ch) {
    case '\r': return KEY_ENTER;
    case '\t': return KEY_TAB;
    case '\b': return KEY_BACKSPACE;
    case 0x1B: return KEY_ESC;
    default: break;
    }
    return ch >= 0x20 && ch <= 0x7E ? static_cast<std::uint16_t>(key_scan_code(ch) << 8 | ch) : 0;
}

// Ctrl with ch ('@' to '_', or a letter of either case): the scan code of ch's
// key and the control character (Ctrl-A is 1E01h).
constexpr std::uint16_t key_ctrl(std::uint8_t ch)
{
    return static_cast<std::uint16_t>(key_scan_code(ch) << 8 | (ch & 0x1F));
}
