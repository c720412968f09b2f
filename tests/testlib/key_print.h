// PC key codes as test failures show them: EXPECT_KEY(drv_read_key(), KEY_CTRL_LEFT)
// and vectors of Key print "Ctrl-Left" and "'a' 1E61" rather than 29440.
// The tables below are laid out by hand, row by row.
// clang-format off
#pragma once
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/pc/keys.h"

// Turns 16-bit PC key codes into readable names when a Google Test comparison fails. EXPECT_KEY
// wraps both sides in Key, whose equality compares the codes alone; Google Test then finds PrintTo
// through the type and prints what key_shown returns. key_shown tries its rules in order, from
// exact names down to plain hex, and the first match wins. The constructor is implicit, so a
// vector of Key can be written as a list of codes.
struct Key {
    Key(std::uint16_t key_code) : code(key_code) {}
    friend bool operator==(Key, Key) = default;
    std::uint16_t code;
};

#define EXPECT_KEY(actual, expected) EXPECT_EQ(Key(actual), Key(expected))

// "Ctrl-Left", "Ctrl-A", "Alt-X", "'a' 1E61", or the code in hex.
inline std::string key_shown(std::uint16_t code)
{
    // A code listed here never reaches the character rules below, so its name wins even if its low
    // byte is printable.
    static const struct {
        std::uint16_t code;
        const char *name;
    } names[] = {
        {KEY_ESC, "Esc"}, {KEY_BACKSPACE, "Backspace"}, {KEY_TAB, "Tab"}, {KEY_ENTER, "Enter"},
        {KEY_HOME, "Home"}, {KEY_UP, "Up"}, {KEY_PGUP, "PgUp"}, {KEY_LEFT, "Left"},
        {KEY_RIGHT, "Right"}, {KEY_END, "End"}, {KEY_DOWN, "Down"}, {KEY_PGDN, "PgDn"},
        {KEY_INS, "Ins"}, {KEY_DEL, "Del"}, {KEY_SHIFT_TAB, "Shift-Tab"},
        {KEY_CTRL_BACKSPACE, "Ctrl-Backspace"}, {KEY_CTRL_ENTER, "Ctrl-Enter"}, {KEY_CTRL_TAB, "Ctrl-Tab"},
        {KEY_CTRL_HOME, "Ctrl-Home"}, {KEY_CTRL_UP, "Ctrl-Up"}, {KEY_CTRL_PGUP, "Ctrl-PgUp"},
        {KEY_CTRL_LEFT, "Ctrl-Left"}, {KEY_CTRL_RIGHT, "Ctrl-Right"}, {KEY_CTRL_END, "Ctrl-End"},
        {KEY_CTRL_DOWN, "Ctrl-Down"}, {KEY_CTRL_PGDN, "Ctrl-PgDn"}, {KEY_CTRL_INS, "Ctrl-Ins"},
        {KEY_CTRL_DEL, "Ctrl-Del"},
        {KEY_ALT_ESC, "Alt-Esc"}, {KEY_ALT_BACKSPACE, "Alt-Backspace"}, {KEY_ALT_TAB, "Alt-Tab"},
        {KEY_ALT_ENTER, "Alt-Enter"}, {KEY_ALT_HOME, "Alt-Home"}, {KEY_ALT_UP, "Alt-Up"},
        {KEY_ALT_PGUP, "Alt-PgUp"}, {KEY_ALT_LEFT, "Alt-Left"}, {KEY_ALT_RIGHT, "Alt-Right"},
        {KEY_ALT_END, "Alt-End"}, {KEY_ALT_DOWN, "Alt-Down"}, {KEY_ALT_PGDN, "Alt-PgDn"},
        {KEY_ALT_INS, "Alt-Ins"}, {KEY_ALT_DEL, "Alt-Del"},
        {KEY_PAD_0, "Keypad-0"}, {KEY_PAD_1, "Keypad-1"}, {KEY_PAD_2, "Keypad-2"}, {KEY_PAD_3, "Keypad-3"},
        {KEY_PAD_4, "Keypad-4"}, {KEY_PAD_5, "Keypad-5"}, {KEY_PAD_6, "Keypad-6"}, {KEY_PAD_7, "Keypad-7"},
        {KEY_PAD_8, "Keypad-8"}, {KEY_PAD_9, "Keypad-9"}, {KEY_PAD_STAR, "Keypad-*"},
        {KEY_PAD_PLUS, "Keypad-+"}, {KEY_PAD_MINUS, "Keypad--"}, {KEY_PAD_DOT, "Keypad-."},
    };
    // The row picks the modifier and the column is the key number less one: function_keys[2][4] is
    // KEY_CTRL_F5 and shows as Ctrl-F5.
    static const std::uint16_t function_keys[4][12] = {
        {KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11, KEY_F12},
        {KEY_SHIFT_F1, KEY_SHIFT_F2, KEY_SHIFT_F3, KEY_SHIFT_F4, KEY_SHIFT_F5, KEY_SHIFT_F6, KEY_SHIFT_F7,
         KEY_SHIFT_F8, KEY_SHIFT_F9, KEY_SHIFT_F10, KEY_SHIFT_F11, KEY_SHIFT_F12},
        {KEY_CTRL_F1, KEY_CTRL_F2, KEY_CTRL_F3, KEY_CTRL_F4, KEY_CTRL_F5, KEY_CTRL_F6, KEY_CTRL_F7,
         KEY_CTRL_F8, KEY_CTRL_F9, KEY_CTRL_F10, KEY_CTRL_F11, KEY_CTRL_F12},
        {KEY_ALT_F1, KEY_ALT_F2, KEY_ALT_F3, KEY_ALT_F4, KEY_ALT_F5, KEY_ALT_F6, KEY_ALT_F7,
         KEY_ALT_F8, KEY_ALT_F9, KEY_ALT_F10, KEY_ALT_F11, KEY_ALT_F12},
    };
    // In the order of the rows of function_keys; the two must change together.
    static const char *const modifiers[4] = {"", "Shift-", "Ctrl-", "Alt-"};
    for (const auto &n : names)
        if (n.code == code)
            return n.name;
    for (int m = 0; m < 4; ++m)
        for (int f = 0; f < 12; ++f)
            if (function_keys[m][f] == code)
                return modifiers[m] + std::string("F") + std::to_string(f + 1);
    char buf[16];
    // The low byte holds the character and the high byte the scan code: 1E61 gives 0x61, the
    // letter a.
    std::uint8_t ch = static_cast<std::uint8_t>(code);
    if (ch >= 0x20 && ch <= 0x7E) {
        std::snprintf(buf, sizeof buf, "'%c' %04X", ch, code);
        return buf;
    }
    // Adding 0x40 turns a control character into its letter, 0x01 into A. The whole code has to
    // match, so the same character with another scan code does not get this name.
    if (ch < 0x20 && code == key_ctrl(static_cast<std::uint8_t>(ch + 0x40)))
        return std::string("Ctrl-") + static_cast<char>(ch + 0x40);
    // Alt with a letter carries no character: the low byte is 0 and only the scan code identifies
    // the key.
    for (const char *p = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"; *p; ++p)
        if (code == key_scan_code(static_cast<std::uint8_t>(*p)) << 8)
            return std::string("Alt-") + *p;
    // These twelve keys have consecutive scan codes, so each step adds 1 to the high byte; i = 9
    // gives Alt-0.
    const char *digit_row = "1234567890-=";
    for (int i = 0; i < 12; ++i)
        if (code == KEY_ALT_1 + (i << 8))
            return std::string("Alt-") + digit_row[i];
    std::snprintf(buf, sizeof buf, "%04X", code);
    return buf;
}

inline void PrintTo(Key key, std::ostream *os) { *os << key_shown(key.code); }
// clang-format on
