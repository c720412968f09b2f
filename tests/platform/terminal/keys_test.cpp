// Decoding terminal input into PC key codes.
// The tables below are laid out by hand, row by row.
// clang-format off
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/terminal/term_keys.h"
#include "testlib/key_print.h"

namespace {

// A code page 437 character that comes without a key (a letter like é
// from the terminal): the character alone, scan code 0.
constexpr std::uint16_t glyph(std::uint8_t cp437) { return cp437; }

// Alt with a letter: the letter's scan code, no character.
constexpr std::uint16_t alt(char letter)
{
    return static_cast<std::uint16_t>(key_scan_code(static_cast<std::uint8_t>(letter)) << 8);
}

// Alt with a key of the digit row "1234567890-=", whose codes follow KEY_ALT_1.
std::uint16_t alt_digit_row(char c)
{
    const char *row = "1234567890-=";
    return static_cast<std::uint16_t>(KEY_ALT_1 + ((std::strchr(row, c) - row) << 8));
}

// Decodes bytes as the front end does: everything complete at once, then
// the rest after the Esc delay.
std::vector<Key> decode(const TermKeys &keys, const std::string &bytes)
{
    std::vector<Key> codes;
    const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.data());
    int len = static_cast<int>(bytes.size());
    bool timed_out = false;
    while (len > 0) {
        std::uint16_t code = 0;
        int n = term_keys_decode(&keys, p, len, timed_out, &code);
        if (n == 0) {
            EXPECT_FALSE(timed_out) << "no progress after the Esc delay";
            if (timed_out)
                break;
            timed_out = true;
            continue;
        }
        if (code != 0)
            codes.push_back(code);
        p += n;
        len -= n;
    }
    return codes;
}

std::string shown(const std::string &bytes)
{
    std::string s;
    for (char byte : bytes) {
        auto c = static_cast<unsigned char>(byte);
        if (c == 0x1B)
            s += "\\e";
        else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            s += buf;
        } else
            s += static_cast<char>(c);
    }
    return s;
}

struct KeyCase {
    const char *bytes;
    std::vector<Key> codes;
};

void expect_keys(const TermKeys &keys, const std::vector<KeyCase> &cases)
{
    for (const KeyCase &c : cases)
        EXPECT_EQ(decode(keys, c.bytes), c.codes) << "input " << shown(c.bytes);
}

class Keys : public testing::Test {
protected:
    void SetUp() override { term_keys_init(&keys, "xterm-256color", true); }
    TermKeys keys;
};

TEST_F(Keys, PrintableAsciiCarriesScanCodes)
{
    // The US keyboard row by row: each key's scan code, the same with Shift.
    const struct {
        const char *plain, *shifted;
        std::uint8_t first_scan_code;
    } rows[] = {
        {"1234567890-=", "!@#$%^&*()_+", 0x02},
        {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
        {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
        {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
        {" ", " ", 0x39},
    };
    for (const auto &row : rows)
        for (const char *keys_of_row : {row.plain, row.shifted})
            for (std::size_t i = 0; keys_of_row[i] != '\0'; ++i) {
                char c = keys_of_row[i];
                auto code = static_cast<std::uint16_t>((row.first_scan_code + i) << 8 | static_cast<unsigned char>(c));
                EXPECT_EQ(decode(keys, std::string(1, c)), std::vector<Key>{code}) << "input " << c;
            }
    expect_keys(keys, {{"ab", {key_from_char('a'), key_from_char('b')}}});
}

TEST_F(Keys, ControlBytes)
{
    expect_keys(keys, {
        {"\r", {KEY_ENTER}},       {"\n", {KEY_CTRL_ENTER}},  {"\t", {KEY_TAB}},
        {"\x7f", {KEY_BACKSPACE}}, {"\b", {KEY_BACKSPACE}},   {"\x01", {key_ctrl('A')}},
        {"\x13", {key_ctrl('S')}}, {"\x11", {key_ctrl('Q')}}, {"\x1a", {key_ctrl('Z')}},
    });
    EXPECT_EQ(decode(keys, std::string(1, '\0')), std::vector<Key>{key_ctrl('@')});
}

TEST_F(Keys, EscAloneAfterTheDelayAndNeverSplitFromItsSequence)
{
    std::uint16_t code = 1;
    const std::uint8_t esc[] = {0x1B};
    EXPECT_EQ(term_keys_decode(&keys, esc, 1, false, &code), 0) << "Esc waits for the delay";
    EXPECT_EQ(term_keys_decode(&keys, esc, 1, true, &code), 1);
    EXPECT_KEY(code, KEY_ESC);
    const char *prefixes[] = {"\x1b[", "\x1b[1", "\x1b[1;", "\x1b[1;5", "\x1bO", "\x1b[["};
    for (const char *p : prefixes) {
        const auto *b = reinterpret_cast<const std::uint8_t *>(p);
        EXPECT_EQ(term_keys_decode(&keys, b, static_cast<int>(std::strlen(p)), false, &code), 0)
            << "prefix " << shown(p);
    }
    expect_keys(keys, {
        {"\x1b", {KEY_ESC}},
        {"\x1b\x1b", {KEY_ESC, KEY_ESC}},
        {"\x1b[", {KEY_ESC, key_from_char('[')}},  // Esc, then [ alone
        {"\x1bO", {KEY_ESC, key_from_char('O')}},  // Esc, then O alone
        {"\x1b[1;", {}},                           // a sequence cut short is dropped, not typed
        {"\x1b[1\x01", {key_ctrl('A')}},           // a broken sequence is dropped up to the stray byte
        {"\x1b[99~", {}},                          // well formed but no key
        {"\x1b[?1;2c", {}},                        // a terminal report
        {"\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15~", {}},  // too long to read: dropped with its final byte
        {"\x1b[A\x1b[B", {KEY_UP, KEY_DOWN}},
        {"a\x1b[Cb", {key_from_char('a'), KEY_RIGHT, key_from_char('b')}},
    });
}

// Esc typed quickly before another key reaches the program as one Alt-key
// sequence (tmux's escape-time, GNU screen): no key of the program is an
// Alt key, so both keys are taken as typed. Sequences of keys stay whole.
TEST_F(Keys, EscBeforeAKeyIsEscThenTheKey)
{
    expect_keys(keys, {
        {"\x1b\r", {KEY_ESC, KEY_ENTER}},
        {"\x1bx", {KEY_ESC, key_from_char('x')}},
        {"\x1b" "1", {KEY_ESC, key_from_char('1')}},
        {"\x1b ", {KEY_ESC, key_from_char(' ')}},
        {"\x1b\t", {KEY_ESC, KEY_TAB}},
        {"\x1b\x7f", {KEY_ESC, KEY_BACKSPACE}},
        {"\x1b\x01", {KEY_ESC, key_ctrl('A')}},
        {"\x1b\x1b", {KEY_ESC, KEY_ESC}},
        {"\x1b\x1b\r", {KEY_ESC, KEY_ESC, KEY_ENTER}},
        {"\x1b\x1b[D", {KEY_ESC, KEY_LEFT}},
        {"\x1b\x1bOA", {KEY_ESC, KEY_UP}},
        {"\x1b\xc3\xa9", {KEY_ESC, glyph(0x82)}},
        {"\x1b[1;3D", {KEY_ALT_LEFT}},      // the terminal's own Alt-Left stays whole
        {"\x1b[13;3u", {KEY_ALT_ENTER}},
    });
    // The first Esc of two is taken at once: the second starts a key of its own.
    std::uint16_t code = 0;
    const std::uint8_t two[] = {0x1B, 0x1B};
    EXPECT_EQ(term_keys_decode(&keys, two, 2, false, &code), 1);
    EXPECT_KEY(code, KEY_ESC);
    // A two-byte key of the terminal's own is that key.
    ASSERT_TRUE(term_keys_add(&keys, "\x1bz", KEY_F12));
    expect_keys(keys, {{"\x1bz", {KEY_F12}}, {"\x1by", {KEY_ESC, key_from_char('y')}}});
}

TEST_F(Keys, XtermTmuxAndScreen)
{
    expect_keys(keys, {
        {"\x1b[A", {KEY_UP}},             {"\x1b[B", {KEY_DOWN}},          {"\x1b[C", {KEY_RIGHT}},
        {"\x1b[D", {KEY_LEFT}},           {"\x1bOA", {KEY_UP}},            {"\x1bOB", {KEY_DOWN}},
        {"\x1bOC", {KEY_RIGHT}},          {"\x1bOD", {KEY_LEFT}},          {"\x1b[H", {KEY_HOME}},
        {"\x1b[F", {KEY_END}},            {"\x1bOH", {KEY_HOME}},          {"\x1bOF", {KEY_END}},
        {"\x1b[1~", {KEY_HOME}},          {"\x1b[4~", {KEY_END}},          {"\x1b[5~", {KEY_PGUP}},
        {"\x1b[6~", {KEY_PGDN}},          {"\x1b[2~", {KEY_INS}},          {"\x1b[3~", {KEY_DEL}},
        {"\x1bOP", {KEY_F1}},             {"\x1bOS", {KEY_F4}},            {"\x1b[15~", {KEY_F5}},
        {"\x1b[21~", {KEY_F10}},          {"\x1b[23~", {KEY_F11}},         {"\x1b[24~", {KEY_F12}},
        {"\x1b[1;5D", {KEY_CTRL_LEFT}},   {"\x1b[1;5C", {KEY_CTRL_RIGHT}}, {"\x1b[1;5A", {KEY_CTRL_UP}},
        {"\x1b[1;5H", {KEY_CTRL_HOME}},   {"\x1b[5;5~", {KEY_CTRL_PGUP}},  {"\x1b[3;5~", {KEY_CTRL_DEL}},
        {"\x1b[1;3D", {KEY_ALT_LEFT}},    {"\x1b[1;2A", {KEY_UP}},         {"\x1b[1;2P", {KEY_SHIFT_F1}},
        {"\x1b[15;5~", {KEY_CTRL_F5}},    {"\x1b[1;3P", {KEY_ALT_F1}},     {"\x1b[Z", {KEY_SHIFT_TAB}},
        {"\x1bOM", {KEY_ENTER}},          {"\x1bO5D", {KEY_CTRL_LEFT}},    {"\x1b[5D", {KEY_CTRL_LEFT}},
        {"\x1b[1;6D", {KEY_CTRL_LEFT}},   {"\x1b[97;5u", {key_ctrl('A')}}, {"\x1b[13;2u", {KEY_ENTER}},
        {"\x1b[27;5;9~", {KEY_CTRL_TAB}}, {"\x1bOp", {KEY_PAD_0}},         {"\x1bOk", {KEY_PAD_PLUS}},
        {"\x1bOx", {KEY_PAD_8}},
    });
}

TEST_F(Keys, RxvtAndLinuxConsole)
{
    expect_keys(keys, {
        {"\x1b[7~", {KEY_HOME}},   {"\x1b[8~", {KEY_END}},      {"\x1bOd", {KEY_CTRL_LEFT}},  {"\x1bOc", {KEY_CTRL_RIGHT}},
        {"\x1bOa", {KEY_CTRL_UP}}, {"\x1bOb", {KEY_CTRL_DOWN}}, {"\x1b[11~", {KEY_F1}},       {"\x1b[14~", {KEY_F4}},
        {"\x1b[2$", {KEY_INS}},    {"\x1b[3^", {KEY_CTRL_DEL}}, {"\x1b[7^", {KEY_CTRL_HOME}}, {"\x1b[8@", {KEY_CTRL_END}},
        {"\x1b[a", {KEY_UP}},      {"\x1b[d", {KEY_LEFT}},
        {"\x1b[[A", {KEY_F1}},     {"\x1b[[B", {KEY_F2}},       {"\x1b[[E", {KEY_F5}},
    });
}

TEST(KeysPutty, CtrlArrowsAreTheOtherCursorMode)
{
    TermKeys keys;
    term_keys_init(&keys, "putty-256color", true);
    expect_keys(keys, {
        {"\x1bOD", {KEY_CTRL_LEFT}}, {"\x1bOC", {KEY_CTRL_RIGHT}}, {"\x1bOA", {KEY_CTRL_UP}}, {"\x1bOB", {KEY_CTRL_DOWN}},
        {"\x1b[D", {KEY_LEFT}},      {"\x1b[C", {KEY_RIGHT}},      {"\x1b[11~", {KEY_F1}},    {"\x1b[1~", {KEY_HOME}},
        {"\x1b[4~", {KEY_END}},
    });
    // Terminfo cannot take the arrows back from the PuTTY rule.
    EXPECT_TRUE(term_keys_add(&keys, "\x1bOD", KEY_LEFT));
    EXPECT_EQ(decode(keys, "\x1bOD"), std::vector<Key>{KEY_CTRL_LEFT});
}

TEST_F(Keys, Utf8AndLatin1)
{
    expect_keys(keys, {
        {"\xc3\xa9", {glyph(0x82)}},         // é
        {"\xe2\x96\x88", {glyph(0xDB)}},     // full block
        {"\xc2\xa0", {glyph(0xFF)}},
        {"\xe2\x82\xac", {}},                // euro sign: not in code page 437
        {"\xc3", {}},                        // cut short
        {"\xc3" "a", {key_from_char('a')}},  // broken: the lead byte alone is dropped
        {"\xff", {}},
    });
    std::uint16_t code;
    const std::uint8_t lead[] = {0xE2, 0x96};
    EXPECT_EQ(term_keys_decode(&keys, lead, 2, false, &code), 0) << "waits for the rest of the character";

    TermKeys latin1;
    term_keys_init(&latin1, "xterm", false);
    expect_keys(latin1, {{"\xe9", {glyph(0x82)}}, {"\xa3", {glyph(0x9C)}}, {"\x85", {}}});
}

TEST_F(Keys, TerminfoEntriesComeFirst)
{
    EXPECT_TRUE(term_keys_add(&keys, "\x1b[L", KEY_INS));    // ansi's Insert
    EXPECT_TRUE(term_keys_add(&keys, "\x1b[1~", KEY_DEL));   // overriding the built-in Home
    EXPECT_FALSE(term_keys_add(&keys, "\x1b[1~", KEY_HOME));  // the first entry stays
    EXPECT_TRUE(term_keys_add(&keys, "\x1b" "A", KEY_UP));     // a VT52-style pair
    expect_keys(keys, {{"\x1b[L", {KEY_INS}}, {"\x1b[1~", {KEY_DEL}}, {"\x1b" "A", {KEY_UP}}});

    EXPECT_FALSE(term_keys_add(&keys, "k", KEY_UP)) << "must start with Esc";
    EXPECT_FALSE(term_keys_add(&keys, "\x1b", KEY_ESC)) << "Esc alone is not a sequence";
    EXPECT_FALSE(term_keys_add(&keys, "\x1b[123456789012345~", KEY_UP)) << "too long";
    EXPECT_FALSE(term_keys_add(&keys, nullptr, KEY_UP));
    while (keys.count < TERM_KEY_TABLE_MAX) {
        std::string seq = "\x1b[" + std::to_string(100 + keys.count) + "~";
        ASSERT_TRUE(term_keys_add(&keys, seq.c_str(), KEY_UP));
    }
    EXPECT_FALSE(term_keys_add(&keys, "\x1b[999~", KEY_UP)) << "table full";
}

TEST_F(Keys, TerminfoCapabilitiesGiveTheirKeys)
{
    // A terminal that sends ansi's Insert, VT52 arrows, and one sequence for two capabilities.
    term_keys_add_terminfo(&keys, [](const char *cap) -> const char * {
        const std::pair<const char *, const char *> caps[] = {
            {"kich1", "\x1b[L"}, {"kcuu1", "\x1b" "A"}, {"kLFT5", "\x1b[1;5D"}, {"kf1", "\x1b[99~"},
            {"kcbt", "\x1b[99~"},
        };
        for (const auto &[name, seq] : caps)
            if (std::strcmp(name, cap) == 0)
                return seq;
        return nullptr;
    });
    EXPECT_EQ(keys.count, 4);
    expect_keys(keys, {
        {"\x1b[L", {KEY_INS}},         {"\x1b" "A", {KEY_UP}}, {"\x1b[1;5D", {KEY_CTRL_LEFT}},
        {"\x1b[99~", {KEY_F1}},  // the earlier capability in the table keeps it
    });
}

TEST(KeysKnown, TheCodesTheLibraryTestsAreKnown)
{
    const std::uint16_t codes[] = {
        KEY_ESC, KEY_ENTER, KEY_BACKSPACE, KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_HOME, KEY_END,
        KEY_PGUP, KEY_PGDN, KEY_INS, KEY_DEL, KEY_F1, KEY_CTRL_LEFT, KEY_CTRL_RIGHT, KEY_TAB,
        key_from_char('a'),
    };
    for (std::uint16_t c : codes)
        EXPECT_TRUE(term_keys_known(c)) << testing::PrintToString(Key(c));
    EXPECT_FALSE(term_keys_known(0));
    EXPECT_FALSE(term_keys_known(0x1234)) << "a code no key gives";
    EXPECT_FALSE(term_keys_known(0xFFFF)) << "a code no key gives";
}

TEST(KeyPrint, FailuresNameTheKeys)
{
    const std::pair<std::uint16_t, const char *> cases[] = {
        {KEY_CTRL_LEFT, "Ctrl-Left"}, {KEY_SHIFT_F1, "Shift-F1"},       {KEY_ALT_F12, "Alt-F12"},
        {KEY_PAD_0, "Keypad-0"},      {key_from_char('a'), "'a' 1E61"}, {key_ctrl('A'), "Ctrl-A"},
        {key_ctrl('@'), "Ctrl-@"},    {alt('X'), "Alt-X"},              {alt_digit_row('='), "Alt-="},
        {glyph(0x82), "0082"},
    };
    for (const auto &[code, name] : cases)
        EXPECT_EQ(testing::PrintToString(Key(code)), name);
}

}  // namespace
// clang-format on
