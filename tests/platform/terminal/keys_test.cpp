// Decoding terminal input into PC key codes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/terminal/term_keys.h"

namespace {

// Decodes bytes as the front end does: everything complete at once, then
// the rest after the Esc delay.
std::vector<std::uint16_t> decode(const TermKeys &keys, const std::string &bytes)
{
    std::vector<std::uint16_t> codes;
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
    for (unsigned char c : bytes) {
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
    std::vector<std::uint16_t> codes;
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
    expect_keys(keys, {
        {"a", {0x1E61}}, {"A", {0x1E41}}, {"z", {0x2C7A}}, {"1", {0x0231}}, {"0", {0x0B30}},
        {"!", {0x0221}}, {"@", {0x0340}}, {" ", {0x3920}}, {"-", {0x0C2D}}, {"=", {0x0D3D}},
        {"[", {0x1A5B}}, {"\\", {0x2B5C}}, {";", {0x273B}}, {"'", {0x2827}}, {"`", {0x2960}},
        {",", {0x332C}}, {".", {0x342E}}, {"/", {0x352F}}, {"?", {0x353F}}, {"~", {0x297E}},
        {"ab", {0x1E61, 0x3062}},
    });
}

TEST_F(Keys, ControlBytes)
{
    expect_keys(keys, {
        {"\r", {0x1C0D}}, {"\n", {0x1C0A}}, {"\t", {0x0F09}}, {"\x7f", {0x0E08}}, {"\b", {0x0E08}},
        {"\x01", {0x1E01}}, {"\x13", {0x1F13}}, {"\x11", {0x1011}}, {"\x1a", {0x2C1A}},
    });
    EXPECT_EQ(decode(keys, std::string(1, '\0')), std::vector<std::uint16_t>{0x0300});
}

TEST_F(Keys, EscAloneAfterTheDelayAndNeverSplitFromItsSequence)
{
    std::uint16_t code = 1;
    const std::uint8_t esc[] = {0x1B};
    EXPECT_EQ(term_keys_decode(&keys, esc, 1, false, &code), 0) << "Esc waits for the delay";
    EXPECT_EQ(term_keys_decode(&keys, esc, 1, true, &code), 1);
    EXPECT_EQ(code, 0x011B);
    const char *prefixes[] = {"\x1b[", "\x1b[1", "\x1b[1;", "\x1b[1;5", "\x1bO", "\x1b[[", "\x1b\x1b", "\x1b\x1b["};
    for (const char *p : prefixes) {
        const auto *b = reinterpret_cast<const std::uint8_t *>(p);
        EXPECT_EQ(term_keys_decode(&keys, b, static_cast<int>(std::strlen(p)), false, &code), 0)
            << "prefix " << shown(p);
    }
    expect_keys(keys, {
        {"\x1b", {0x011B}},
        {"\x1b\x1b", {0x011B, 0x011B}},
        {"\x1bx", {0x2D00}},              // Alt-X as the terminal's Esc prefix
        {"\x1b" "1", {0x7800}},           // Alt-1
        {"\x1b[", {0x1A00}},              // Alt-[ typed alone
        {"\x1bO", {0x1800}},              // Alt-O typed alone
        {"\x1b[1;", {}},                  // a sequence cut short is dropped, not typed
        {"\x1b[1\x01", {0x1E01}},         // a broken sequence is dropped up to the stray byte
        {"\x1b[99~", {}},                 // well formed but no key
        {"\x1b[?1;2c", {}},               // a terminal report
        {"\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15~", {}},  // too long to read: dropped with its final byte
        {"\x1b[A\x1b[B", {0x4800, 0x5000}},
        {"a\x1b[Cb", {0x1E61, 0x4D00, 0x3062}},
        {"\x1b\x1b[D", {0x9B00}},         // Alt-Left as Esc before Left (rxvt)
    });
}

TEST_F(Keys, XtermTmuxAndScreen)
{
    expect_keys(keys, {
        {"\x1b[A", {0x4800}},    {"\x1b[B", {0x5000}},    {"\x1b[C", {0x4D00}},    {"\x1b[D", {0x4B00}},
        {"\x1bOA", {0x4800}},    {"\x1bOB", {0x5000}},    {"\x1bOC", {0x4D00}},    {"\x1bOD", {0x4B00}},
        {"\x1b[H", {0x4700}},    {"\x1b[F", {0x4F00}},    {"\x1bOH", {0x4700}},    {"\x1bOF", {0x4F00}},
        {"\x1b[1~", {0x4700}},   {"\x1b[4~", {0x4F00}},   {"\x1b[5~", {0x4900}},   {"\x1b[6~", {0x5100}},
        {"\x1b[2~", {0x5200}},   {"\x1b[3~", {0x5300}},   {"\x1bOP", {0x3B00}},    {"\x1bOS", {0x3E00}},
        {"\x1b[15~", {0x3F00}},  {"\x1b[21~", {0x4400}},  {"\x1b[23~", {0x8500}},  {"\x1b[24~", {0x8600}},
        {"\x1b[1;5D", {0x7300}}, {"\x1b[1;5C", {0x7400}}, {"\x1b[1;5A", {0x8D00}}, {"\x1b[1;5H", {0x7700}},
        {"\x1b[5;5~", {0x8400}}, {"\x1b[3;5~", {0x9300}}, {"\x1b[1;3D", {0x9B00}}, {"\x1b[1;2A", {0x4800}},
        {"\x1b[1;2P", {0x5400}}, {"\x1b[15;5~", {0x6200}}, {"\x1b[1;3P", {0x6800}}, {"\x1b[Z", {0x0F00}},
        {"\x1bOM", {0x1C0D}},    {"\x1bO5D", {0x7300}},   {"\x1b[5D", {0x7300}},   {"\x1b[1;6D", {0x7300}},
        {"\x1b[97;5u", {0x1E01}}, {"\x1b[13;2u", {0x1C0D}}, {"\x1b[27;5;9~", {0x9400}},
        {"\x1bOp", {0x5230}},    {"\x1bOk", {0x4E2B}},    {"\x1bOx", {0x4838}},
    });
}

TEST_F(Keys, RxvtAndLinuxConsole)
{
    expect_keys(keys, {
        {"\x1b[7~", {0x4700}},  {"\x1b[8~", {0x4F00}},  {"\x1bOd", {0x7300}},  {"\x1bOc", {0x7400}},
        {"\x1bOa", {0x8D00}},   {"\x1bOb", {0x9100}},   {"\x1b[11~", {0x3B00}}, {"\x1b[14~", {0x3E00}},
        {"\x1b[2$", {0x5200}},  {"\x1b[3^", {0x9300}},  {"\x1b[7^", {0x7700}},  {"\x1b[8@", {0x7500}},
        {"\x1b[a", {0x4800}},   {"\x1b[d", {0x4B00}},
        {"\x1b[[A", {0x3B00}},  {"\x1b[[B", {0x3C00}},  {"\x1b[[E", {0x3F00}},
    });
}

TEST(KeysPutty, CtrlArrowsAreTheOtherCursorMode)
{
    TermKeys keys;
    term_keys_init(&keys, "putty-256color", true);
    expect_keys(keys, {
        {"\x1bOD", {0x7300}},  {"\x1bOC", {0x7400}},  {"\x1bOA", {0x8D00}},  {"\x1bOB", {0x9100}},
        {"\x1b[D", {0x4B00}},  {"\x1b[C", {0x4D00}},  {"\x1b[11~", {0x3B00}}, {"\x1b[1~", {0x4700}},
        {"\x1b[4~", {0x4F00}},
    });
    // Terminfo cannot take the arrows back from the PuTTY rule.
    EXPECT_TRUE(term_keys_add(&keys, "\x1bOD", 0x4B00));
    EXPECT_EQ(decode(keys, "\x1bOD"), std::vector<std::uint16_t>{0x7300});
}

TEST_F(Keys, Utf8AndLatin1)
{
    expect_keys(keys, {
        {"\xc3\xa9", {0x0082}},      // é
        {"\xe2\x96\x88", {0x00DB}},  // full block
        {"\xc2\xa0", {0x00FF}},
        {"\xe2\x82\xac", {}},        // euro sign: not in code page 437
        {"\xc3", {}},                // cut short
        {"\xc3" "a", {0x1E61}},      // broken: the lead byte alone is dropped
        {"\xff", {}},
    });
    std::uint16_t code;
    const std::uint8_t lead[] = {0xE2, 0x96};
    EXPECT_EQ(term_keys_decode(&keys, lead, 2, false, &code), 0) << "waits for the rest of the character";

    TermKeys latin1;
    term_keys_init(&latin1, "xterm", false);
    expect_keys(latin1, {{"\xe9", {0x0082}}, {"\xa3", {0x009C}}, {"\x85", {}}});
}

TEST_F(Keys, TerminfoEntriesComeFirst)
{
    EXPECT_TRUE(term_keys_add(&keys, "\x1b[L", 0x5200));    // ansi's Insert
    EXPECT_TRUE(term_keys_add(&keys, "\x1b[1~", 0x5300));   // overriding the built-in Home
    EXPECT_FALSE(term_keys_add(&keys, "\x1b[1~", 0x4700));  // the first entry stays
    EXPECT_TRUE(term_keys_add(&keys, "\x1b" "A", 0x4800));     // a VT52-style pair
    expect_keys(keys, {{"\x1b[L", {0x5200}}, {"\x1b[1~", {0x5300}}, {"\x1b" "A", {0x4800}}});

    EXPECT_FALSE(term_keys_add(&keys, "k", 0x4800)) << "must start with Esc";
    EXPECT_FALSE(term_keys_add(&keys, "\x1b", 0x011B)) << "Esc alone is not a sequence";
    EXPECT_FALSE(term_keys_add(&keys, "\x1b[123456789012345~", 0x4800)) << "too long";
    EXPECT_FALSE(term_keys_add(&keys, nullptr, 0x4800));
    while (keys.count < TERM_KEY_TABLE_MAX) {
        std::string seq = "\x1b[" + std::to_string(100 + keys.count) + "~";
        ASSERT_TRUE(term_keys_add(&keys, seq.c_str(), 0x4800));
    }
    EXPECT_FALSE(term_keys_add(&keys, "\x1b[999~", 0x4800)) << "table full";
}

TEST(KeysKnown, TheCodesTheLibraryTestsAreKnown)
{
    const std::uint16_t codes[] = {0x011B, 0x1C0D, 0x0E08, 0x4800, 0x5000, 0x4B00, 0x4D00, 0x4700, 0x4F00,
                                   0x4900, 0x5100, 0x5200, 0x5300, 0x3B00, 0x7300, 0x7400, 0x0F09, 0x1E61};
    for (std::uint16_t c : codes)
        EXPECT_TRUE(term_keys_known(c)) << std::hex << c;
    EXPECT_FALSE(term_keys_known(0));
    EXPECT_FALSE(term_keys_known(0x1234));
    EXPECT_FALSE(term_keys_known(0xFFFF));
}

}  // namespace
