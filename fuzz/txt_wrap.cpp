// Fuzz target for txt_wrap: the first two bytes give the width, the rest is
// the text (up to its first NUL). Checks that no line is wider than the width,
// that the count matches the lines, and that only blanks are lost or turned
// into newlines.
#include <cstdint>
#include <cstring>
#include <string>

#include "image/text.h"
#include "support/mem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    auto width = static_cast<std::int16_t>(data[0] | (data[1] << 8));
    std::string text(reinterpret_cast<const char *>(data + 2), size - 2);
    text = text.c_str();  // up to the first NUL

    std::int16_t count = -1;
    char *out = txt_wrap(text.c_str(), &count, width);
    if (!out)
        __builtin_trap();
    if (width < 2 || text.empty()) {
        if (count != 0 || text != out)
            __builtin_trap();
        mem_free(out);
        return 0;
    }
    long lines = 0;
    std::size_t kept = 0;  // characters other than blanks and newlines
    for (const char *line = out; *line;) {
        const char *nl = std::strchr(line, '\n');
        std::size_t len = nl ? static_cast<std::size_t>(nl - line) : std::strlen(line);
        if (len > static_cast<std::size_t>(width))
            __builtin_trap();
        for (std::size_t i = 0; i < len; ++i)
            kept += line[i] != ' ';
        ++lines;
        line = nl ? nl + 1 : line + len;
    }
    std::size_t expected = 0;
    for (char c : text)
        expected += c != ' ' && c != '\n';
    if (kept != expected || count != (lines > INT16_MAX ? INT16_MAX : lines))
        __builtin_trap();
    mem_free(out);
    return 0;
}
