// Text streams: carriage returns dropped, Ctrl-Z ends the text.
#include "platform/dos/text.h"

#include <string>

#include "testlib/scratch_dir.h"

namespace {

using DosTextStream = ScratchDir;

// Writes bytes to a file, reads them back through dos_text_getc and compares the text. read_all()
// reads up to DOS_TEXT_END, then asks once more, because the end must last even when bytes follow
// a Ctrl-Z. If the open fails, it returns an empty string.
std::string read_all(const char *name)
{
    DosText *t = dos_text_open(name);
    EXPECT_NE(t, nullptr);
    std::string out;
    if (t == nullptr)
        return out;
    for (int c; (c = dos_text_getc(t)) != DOS_TEXT_END;)
        out.push_back(static_cast<char>(c));
    EXPECT_EQ(dos_text_getc(t), DOS_TEXT_END);
    dos_text_close(t);
    return out;
}

TEST_F(DosTextStream, DropsCarriageReturnsAndStopsAtCtrlZ)
{
    // A lone carriage return vanishes and does not become a newline. The NUL case gives its
    // length, 3, or the string would stop at "a". Byte 0xFF must come back as a character, not as
    // the end.
    struct Case {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\rb", "ab"},
        {"ab\x1a"
         "cd",
         "ab"},
        {"\x1a", ""},
        {"", ""},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"\xff\x80", "\xff\x80"},
    };
    for (const Case &c : cases) {
        put_file("t", c.bytes);
        EXPECT_EQ(read_all("t"), c.text);
    }
}

TEST_F(DosTextStream, LongTextCrossesTheReadBlocks)
{
    std::string bytes, text;
    for (int i = 0; i < 5000; ++i) {
        bytes += "line\r\n";
        text += "line\n";
    }
    put_file("t", bytes);
    EXPECT_EQ(read_all("t"), text);
}

TEST_F(DosTextStream, OpenFailsOnMissingFileAndWithoutMemory)
{
    EXPECT_EQ(dos_text_open("missing"), nullptr);
    put_file("t", "x");
    // The file exists now, so nullptr can only come from the failed allocation.
    mem_fail_nth(1);
    EXPECT_EQ(dos_text_open("t"), nullptr);
    mem_fail_off();
}

}  // namespace
