// Small text helpers of the window library: message wrapping, filling,
// trimming, padding and alignment in place, and the highlight attribute swap.
#pragma once
#include <cstddef>
#include <cstdint>

// Breaks text into lines of at most width characters (word breaks at blanks,
// hard breaks of width - 1 characters for longer words). Returns a new copy
// owned by the caller (release with mem_free), or null when memory runs out;
// *count receives the number of lines (0 when width < 2 or the text is empty,
// in which case the copy is unchanged).
char *txt_wrap(const char *text, std::int16_t *count, std::int16_t width);

// n bytes of value followed by a NUL at position n; returns buffer.
std::uint8_t *txt_fill(std::uint8_t *buffer, std::uint8_t value, std::size_t n);

// The attribute with its two nibbles exchanged (foreground and background).
std::uint8_t attr_swap(std::uint8_t attr);

// In-place helpers; the buffer must hold the result and its NUL.
char *txt_trim_right(char *s);
char *txt_trim_left(char *s);
// Appends blanks up to length n and puts a NUL at n (a longer string is cut).
char *txt_pad_right(char *s, std::int16_t n);
char *txt_left_align(char *s, std::int16_t n);
char *txt_right_align(char *s, std::int16_t n);
char *txt_center(char *s, std::int16_t n);
