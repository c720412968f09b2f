// Wrapping, attribute swap and the in-place alignment helpers.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "image/text.h"
#include "testlib/mem_fault.h"

namespace {

struct WrapCase {
    const char *text;
    int width;
    const char *wrapped;
    int count;
};

const WrapCase WRAP_CASES[] = {
    {"abcd efg", 5, "abcd\nefg", 2},      // word break at the blank
    {"abcdef", 5, "abcd\nef", 2},         // hard break at width - 1
    {"abcde fgh", 5, "abcd\ne fgh", 2},   // hard break, then a line of exactly width
    {"abc\n\ndef", 5, "abc\n\ndef", 3},   // an empty middle line counts
    {"abc\ndef\n", 5, "abc\ndef\n", 2},   // a final newline adds no line
    {"abcde", 5, "abcde", 1},             // exactly the width
    {"abcde\nfg", 5, "abcde\nfg", 2},     // width reached right before a newline
    {" abcdef", 5, " abc\ndef", 2},       // a leading blank is no break position
    {"ab  cd ef", 4, "ab \ncd\nef", 3},   // only the last blank breaks, the other stays
    {"a b c d e", 3, "a\nb\nc\nd e", 4},  // the width is reached before the next blank is seen
    {"abc", 2, "a\nbc", 2},               // narrowest wrap; the last two fit one line
    {"abc", 1, "abc", 0},                 // width below 2: unchanged copy
    {"abc", -4, "abc", 0},
    {"", 10, "", 0},
    {"hello", 80, "hello", 1},
    {"\n", 5, "\n", 1},
};

TEST(TxtWrap, Cases)
{
    for (const WrapCase &c : WRAP_CASES) {
        std::int16_t count = -1;
        char *out = txt_wrap(c.text, &count, static_cast<std::int16_t>(c.width));
        ASSERT_NE(out, nullptr) << c.text;
        EXPECT_STREQ(out, c.wrapped) << "text \"" << c.text << "\" width " << c.width;
        EXPECT_EQ(count, c.count) << "text \"" << c.text << "\" width " << c.width;
        mem_free(out);
    }
}

TEST(TxtWrap, LinesNeverExceedTheWidth)
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += std::string(static_cast<std::size_t>(i % 13), 'x') + (i % 7 ? " " : "\n");
    for (int width = 2; width < 30; ++width) {
        std::int16_t count = 0;
        char *out = txt_wrap(text.c_str(), &count, static_cast<std::int16_t>(width));
        ASSERT_NE(out, nullptr);
        int lines = 0;
        for (const char *line = out; *line;) {
            const char *nl = std::strchr(line, '\n');
            std::size_t len = nl ? static_cast<std::size_t>(nl - line) : std::strlen(line);
            EXPECT_LE(len, static_cast<std::size_t>(width));
            ++lines;
            line = nl ? nl + 1 : line + len;
        }
        EXPECT_EQ(count, lines) << "width " << width;
        mem_free(out);
    }
}

// Texts past 32767 bytes need more than the 65535 bytes the old size rule capped at.
TEST(TxtWrap, LongTextAtWidthTwoFits)
{
    std::string text(40000, 'w');
    std::int16_t count = 0;
    char *out = txt_wrap(text.c_str(), &count, 2);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::strlen(out), 2u * 40000 - 2);
    EXPECT_EQ(count, 32767);  // 39999 lines, counted as far as the count can go
    mem_free(out);
}

TEST(TxtWrap, OutOfMemoryGivesNull)
{
    std::int16_t count = 5;
    mem_fail_nth(1);
    char *out = txt_wrap("some words to wrap", &count, 6);
    mem_fail_off();
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(count, 0);
}

TEST(AttrSwap, ExchangesNibbles)
{
    const std::uint8_t cases[][2] = {{0x1F, 0xF1}, {0x47, 0x74}, {0x00, 0x00}, {0xF0, 0x0F}, {0x77, 0x77}};
    for (const auto &c : cases)
        EXPECT_EQ(attr_swap(c[0]), c[1]) << std::hex << int(c[0]);
}

TEST(TxtFill, FillsAndTerminates)
{
    std::uint8_t buf[8];
    std::memset(buf, 0xAA, sizeof buf);
    EXPECT_EQ(txt_fill(buf, 0x1F, 5), buf);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(buf[i], 0x1F);
    EXPECT_EQ(buf[5], 0);
    EXPECT_EQ(buf[6], 0xAA);
}

using Helper = char *(*)(char *, std::int16_t);

struct AlignCase {
    const char *name;
    Helper helper;
    const char *in;
    int n;
    const char *out;
};

char *trim_right(char *s, std::int16_t) { return txt_trim_right(s); }
char *trim_left(char *s, std::int16_t) { return txt_trim_left(s); }

const AlignCase ALIGN_CASES[] = {
    {"trim_right", trim_right, "ab  ", 0, "ab"},
    {"trim_right", trim_right, "   ", 0, ""},
    {"trim_right", trim_right, " a b ", 0, " a b"},
    {"trim_left", trim_left, "  ab ", 0, "ab "},
    {"trim_left", trim_left, "   ", 0, ""},
    {"pad_right", txt_pad_right, "abc", 6, "abc   "},
    {"pad_right", txt_pad_right, "abcdef", 4, "abcd"},
    {"pad_right", txt_pad_right, "ab", 0, ""},
    {"left_align", txt_left_align, "  ab", 5, "ab   "},
    {"right_align", txt_right_align, "ab  ", 5, "   ab"},
    {"right_align", txt_right_align, "abcdef", 4, "abcdef"},
    {"center", txt_center, "abc", 8, "  abc   "},
    {"center", txt_center, "  abc ", 7, "  abc  "},
    {"center", txt_center, "abcdef", 4, "abcd"},
    {"center", txt_center, "", 3, "   "},
};

TEST(TextHelpers, InPlaceResults)
{
    for (const AlignCase &c : ALIGN_CASES) {
        char buf[100];
        std::strcpy(buf, c.in);
        EXPECT_EQ(c.helper(buf, static_cast<std::int16_t>(c.n)), buf);
        EXPECT_STREQ(buf, c.out) << c.name << "(\"" << c.in << "\", " << c.n << ")";
    }
}

TEST(TextHelpers, AlignToTheWidestLine)
{
    char buf[90] = "x";
    txt_right_align(buf, 81);
    EXPECT_EQ(std::strlen(buf), 81u);
    EXPECT_EQ(buf[80], 'x');
    std::strcpy(buf, "x");
    txt_center(buf, 81);
    EXPECT_EQ(std::strlen(buf), 81u);
    EXPECT_EQ(buf[40], 'x');
}

}  // namespace
