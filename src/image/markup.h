// img_printf: paints markup text with printf-style arguments into an image.
#pragma once
#include <cstdint>

#include "image/image.h"

// States of the markup interpreter.
constexpr int MK_TEXT = 0;
constexpr int MK_AT = 1;
constexpr int MK_REPEAT = 2;
constexpr int MK_POS_OPEN = 3;
constexpr int MK_POS = 4;
constexpr int MK_POS_ESC = 5;
constexpr int MK_FIELD_OPT = 6;
constexpr int MK_FIELD = 7;
constexpr int MK_FIELD_AT = 8;
constexpr int MK_FIELD_REPEAT = 9;
constexpr int MK_COLOR_OPEN = 10;
constexpr int MK_COLOR = 11;
constexpr int MK_COLOR_ESC = 12;
constexpr int MK_REPEAT_ESC = 13;
constexpr int MK_FIELD_REPEAT_ESC = 14;
constexpr int MK_FIELD_COUNT = 15;
constexpr int MK_FIELD_CAPACITY = 16;

// Paints format into image. Conversions (%d, %s, ...) are expanded first and
// their text is read as markup; each field definition "@f[...]" takes a bound
// string (char *) and a hook table (const FieldHooks *), then its attached
// texts (const char *) when it has a count option.
//
// Field options, between "@f" and '[', in any order: p (protected), d<digits>
// (the number of attached texts) and w<digits> (a wide field whose value holds
// that many characters, shown through its slots: "@fw255[@[40,#]]" is a field
// of 40 slots holding up to 255 characters; see image/field.h). A w option at
// or below the slot count leaves the field ordinary.
void img_printf(Image *image, const char *format, ...);
