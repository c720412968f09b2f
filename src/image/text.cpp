// Text helpers: message wrapping, filling, trimming, padding, alignment.
#include "image/text.h"

#include <cstring>

#include "support/mem.h"

// Wraps message text in one forward pass into a newly allocated copy, and edits strings in place
// for the other jobs. Alignment is built from the trim and pad helpers, called innermost first, so
// a string is stripped before its length is measured. The in-place helpers hand back the pointer
// they were given and do no bounds checks.
char *txt_wrap(const char *text, std::int16_t *count, std::int16_t width)
{
    std::int16_t unused;
    if (!count)
        count = &unused;
    *count = 0;
    std::size_t len = std::strlen(text);
    // Keeps width - 1, the divisor below, above zero.
    if (len == 0 || width < 2) {
        char *copy = static_cast<char *>(mem_alloc(len + 1));
        if (copy)
            std::memcpy(copy, text, len + 1);
        return copy;
    }

    // Only a hard break lengthens the text: it adds a newline after every
    // width - 1 characters taken from the source.
    std::size_t size = len + len / static_cast<std::size_t>(width - 1) + 2;
    char *out = static_cast<char *>(mem_alloc(size));
    if (!out)
        return nullptr;

    const char *src = text;
    char *dst = out;
    long lines = 0;
    for (;;) {
        const char *line_src = src;
        char *line = dst;
        int copied = 0;
        int last_blank = -1;
        while (copied < width && *src != '\n' && *src != '\0') {
            if (*src == ' ')
                last_blank = copied;
            line[copied++] = *src++;
        }
        bool full = copied == width;
        bool can_break = last_blank > 0;
        char next = *src;
        bool done = false;
        // A word that fills the line gives its last character back to make room for the newline:
        // at width 5, "abcdefgh" becomes "abcd\nefgh".
        if (full && !can_break && next != '\n' && next != '\0') {
            line[width - 1] = '\n';
            dst = line + width;
            src -= 1;
        } else if (next == '\n') {
            line[copied] = '\n';
            dst = line + copied + 1;
            src += 1;
            // A newline that ends the text opens no further line, so "a\n" counts as one.
            done = *src == '\0';
        } else if (next == '\0') {
            dst = line + copied;
            done = true;
        } else {
            // The newline replaces the last blank and reading resumes after it: at width 5, "ab
            // cdef" becomes "ab\ncdef".
            line[last_blank] = '\n';
            dst = line + last_blank + 1;
            src = line_src + last_blank + 1;
        }
        ++lines;
        if (done)
            break;
    }
    *dst = '\0';
    *count = static_cast<std::int16_t>(lines > INT16_MAX ? INT16_MAX : lines);
    return out;
}

std::uint8_t *txt_fill(std::uint8_t *buffer, std::uint8_t value, std::size_t n)
{
    std::memset(buffer, value, n);
    // The buffer needs n + 1 bytes.
    buffer[n] = 0;
    return buffer;
}

std::uint8_t attr_swap(std::uint8_t attr)
{
    // For example, 0x1F becomes 0xF1.
    return static_cast<std::uint8_t>(((attr >> 4) & 0x0F) | ((attr << 4) & 0xF0));
}

char *txt_trim_right(char *s)
{
    std::size_t len = std::strlen(s);
    while (len > 0 && s[len - 1] == ' ')
        --len;
    s[len] = '\0';
    return s;
}

char *txt_trim_left(char *s)
{
    std::size_t lead = 0;
    while (s[lead] == ' ')
        ++lead;
    if (lead > 0)
        std::memmove(s, s + lead, std::strlen(s + lead) + 1);
    return s;
}

char *txt_pad_right(char *s, std::int16_t n)
{
    // A negative n would index before the buffer; as 0 it empties the string.
    if (n < 0)
        n = 0;
    std::size_t len = std::strlen(s);
    for (std::size_t i = len; i < static_cast<std::size_t>(n); ++i)
        s[i] = ' ';
    s[n] = '\0';
    return s;
}

char *txt_left_align(char *s, std::int16_t n) { return txt_pad_right(txt_trim_left(s), n); }

namespace {
// Puts k blanks in front of s (the buffer must hold them).
void put_blanks_in_front(char *s, std::size_t k)
{
    // The text moves first, NUL included, since the blanks overwrite its old place.
    std::memmove(s + k, s, std::strlen(s) + 1);
    std::memset(s, ' ', k);
}
}  // namespace

char *txt_right_align(char *s, std::int16_t n)
{
    txt_trim_right(s);
    std::size_t len = std::strlen(s);
    // A longer string stays whole here, unlike in txt_pad_right.
    if (n > 0 && len < static_cast<std::size_t>(n))
        put_blanks_in_front(s, static_cast<std::size_t>(n) - len);
    return s;
}

char *txt_center(char *s, std::int16_t n)
{
    txt_trim_left(txt_trim_right(s));
    std::size_t len = std::strlen(s);
    // An odd blank goes to the right: "ab" in 7 gets 2 in front and 3 behind.
    if (n > 0 && len < static_cast<std::size_t>(n))
        put_blanks_in_front(s, (static_cast<std::size_t>(n) - len) / 2);
    return txt_pad_right(s, n);
}
