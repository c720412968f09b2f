// Screens as pictures: the headless screen, or one recorded from it, shown as
// UTF-8 rows through the code page 437 glyphs, and EXPECT_SCREEN, which
// compares it with a literal picture of whole rows.
//
//     EXPECT_SCREEN("",
//                   "  ╔══ TITLE ══╗",
//                   "  ║ text      ║",
//                   "  ╚═══════════╝");
//
// How a picture is read:
// - Its rows are the screen's rows from the top, one string per row; rows it
//   leaves out at the bottom are expected blank. A picture longer than the
//   screen fails.
// - Trailing blanks do not count: every row, the picture's and the screen's,
//   is compared with the blanks at its end dropped. Byte 0x00 shows as a
//   blank like 0x20; 0xFF shows as U+00A0 (no-break space), which is not a
//   blank. Everything else counts, leading blanks included.
// - On a mismatch both screens are printed with their row numbers, and the
//   rows that differ are marked with '>'.
//
// Attributes can be drawn the same way, one character per cell class:
// attr_picture() maps each attribute through a legend (attributes outside it
// show as '?') and EXPECT_ATTRS_OF compares the result with a picture by the
// same rules, so the class mapped to ' ' is the one that may be left out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/pc/cp437.h"

namespace screen_picture_detail {

inline void append_utf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The code points of a UTF-8 string (the pictures are written by hand and
// are valid UTF-8; a stray byte is taken as its own value).
inline std::u32string code_points(const std::string &text)
{
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        auto b = static_cast<unsigned char>(text[i]);
        int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        char32_t c = more == 0 ? b : static_cast<char32_t>(b & (0x3F >> more));
        std::size_t k = 1;
        for (; k <= static_cast<std::size_t>(more) && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out += c;
        i += k;
    }
    return out;
}

inline std::string utf8(const std::u32string &text)
{
    std::string out;
    for (char32_t c : text)
        append_utf8(out, c);
    return out;
}

inline std::string trim_end(const std::string &row)
{
    std::size_t end = row.find_last_not_of(' ');
    return end == std::string::npos ? "" : row.substr(0, end + 1);
}

inline void print_rows(std::string &out, const char *name, const std::vector<std::string> &rows,
                       const std::vector<bool> &differs)
{
    out += name;
    out += ":\n";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::string number = std::to_string(r);
        out += r < differs.size() && differs[r] ? '>' : ' ';
        out += std::string(number.size() < 3 ? 3 - number.size() : 0, ' ') + number + "|" + rows[r] + "\n";
    }
}

}  // namespace screen_picture_detail

// A row of screen bytes as UTF-8, one glyph per byte.
inline std::string cp437_utf8(const std::string &bytes)
{
    std::string out;
    for (char b : bytes)
        screen_picture_detail::append_utf8(out, pc_cp437_unicode[static_cast<unsigned char>(b)]);
    return out;
}

// Screen rows (bytes, as headless_screen() gives them) as a picture.
inline std::vector<std::string> screen_picture(const std::vector<std::string> &rows)
{
    std::vector<std::string> out;
    for (const std::string &row : rows)
        out.push_back(cp437_utf8(row));
    return out;
}

// Writes block over picture with its top left corner at (row, col), counted
// in glyphs; the picture grows blanks where it is too small.
inline void picture_overlay(std::vector<std::string> &picture, int row, int col, const std::vector<std::string> &block)
{
    using namespace screen_picture_detail;
    for (std::size_t i = 0; i < block.size(); ++i) {
        std::size_t r = static_cast<std::size_t>(row) + i;
        if (picture.size() <= r)
            picture.resize(r + 1);
        std::u32string line = code_points(picture[r]);
        std::u32string text = code_points(block[i]);
        std::size_t at = static_cast<std::size_t>(col);
        if (line.size() < at + text.size())
            line.resize(at + text.size(), U' ');
        line.replace(at, text.size(), text);
        picture[r] = utf8(line);
    }
}

// The cell classes of an attribute picture: each attribute drawn as its character.
using AttrLegend = std::vector<std::pair<char, std::uint8_t>>;

// Attribute rows (bytes, as headless_attrs() gives them) drawn through legend.
inline std::vector<std::string> attr_picture(const std::vector<std::string> &attrs, const AttrLegend &legend)
{
    std::vector<std::string> out;
    for (const std::string &row : attrs) {
        std::string line;
        for (char a : row) {
            char shown = '?';
            for (const auto &[ch, attr] : legend)
                if (attr == static_cast<std::uint8_t>(a)) {
                    shown = ch;
                    break;
                }
            line += shown;
        }
        out.push_back(line);
    }
    return out;
}

// Compares a picture of a whole screen with the picture expected, by the
// rules above; for EXPECT_PRED_FORMAT2.
inline ::testing::AssertionResult pictures_match(const char *actual_expr, const char *,
                                                 const std::vector<std::string> &actual,
                                                 const std::vector<std::string> &expected)
{
    using namespace screen_picture_detail;
    std::size_t rows = actual.size() > expected.size() ? actual.size() : expected.size();
    std::vector<bool> differs(rows, false);
    bool same = expected.size() <= actual.size();
    std::vector<std::string> shown_actual;
    std::vector<std::string> shown_expected;
    for (std::size_t r = 0; r < rows; ++r) {
        std::string a = r < actual.size() ? trim_end(actual[r]) : "";
        std::string e = r < expected.size() ? trim_end(expected[r]) : "";
        differs[r] = a != e;
        same = same && !differs[r];
        if (r < actual.size())
            shown_actual.push_back(a);
        shown_expected.push_back(e);
    }
    if (same)
        return ::testing::AssertionSuccess();
    std::string out = std::string(actual_expr) + " differs from the picture";
    if (expected.size() > actual.size())
        out += " (the picture has " + std::to_string(expected.size()) + " rows, the screen " +
               std::to_string(actual.size()) + ")";
    out += "\n";
    print_rows(out, "Expected", shown_expected, differs);
    print_rows(out, "Actual", shown_actual, differs);
    return ::testing::AssertionFailure() << out;
}

// Screen rows (bytes) against a picture (UTF-8 rows).
inline ::testing::AssertionResult screen_matches(const char *actual_expr, const char *expected_expr,
                                                 const std::vector<std::string> &screen,
                                                 const std::vector<std::string> &picture)
{
    return pictures_match(actual_expr, expected_expr, screen_picture(screen), picture);
}

// The headless screen now, against the picture's rows.
#define EXPECT_SCREEN(...)                                                                                             \
    EXPECT_PRED_FORMAT2(screen_matches, headless_screen(), (std::vector<std::string>{__VA_ARGS__}))
// Recorded screen rows (bytes) against the picture's rows, or against one
// std::vector<std::string> picture.
#define EXPECT_SCREEN_OF(rows, ...) EXPECT_PRED_FORMAT2(screen_matches, rows, (std::vector<std::string>{__VA_ARGS__}))
// Recorded attribute rows (bytes) drawn through legend against the picture's rows.
#define EXPECT_ATTRS_OF(attrs, legend, ...)                                                                            \
    EXPECT_PRED_FORMAT2(pictures_match, attr_picture(attrs, legend), (std::vector<std::string>{__VA_ARGS__}))
