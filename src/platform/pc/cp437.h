// Code page 437, the PC's character set: the Unicode glyph of every byte.
#pragma once

// The glyph of every byte, control bytes included (0x01 is a smiling face,
// 0x7F a house, 0x00 a blank), so that every byte shows as one printable
// character.
extern const char32_t pc_cp437_unicode[256];
