// Reading C text as cc's preprocessor reads it, through line splices,
// comments, strings and character constants: its include lines, and whether
// it defines main.
#include "generator/unix/unix_deps.h"

#include <cstring>

namespace {

constexpr bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == 0; }
constexpr bool is_newline(int c) { return c == '\n' || c == '\r'; }
constexpr bool is_ident(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A set of bytes, for passing over the others in bulk.
struct ByteSet {
    bool is[256];
    bool has(const char *p) const { return is[static_cast<unsigned char>(*p)]; }
};

constexpr ByteSet byte_set(const char *bytes, bool identifiers)
{
    ByteSet set = {};
    for (const char *p = bytes; *p != '\0'; ++p)
        set.is[static_cast<unsigned char>(*p)] = true;
    for (int c = 0; c < 256 && identifiers; ++c)
        set.is[c] = set.is[c] || is_ident(c);
    return set;
}

// What can end a stretch of text between tokens that matter: to the include
// scan, once a line's first token is past; to the search for main, anywhere.
constexpr ByteSet INCLUDE_STOPS = byte_set("\n\r/\"'\\", false);
constexpr ByteSet MAIN_STOPS = byte_set("\n\r/\"'\\#%{}()", true);

// A position in text that reads through line splices (a backslash, blanks,
// and a line end), as the compiler removes them before anything else.
struct Reader {
    const char *p;
    const char *end;

    // The next byte after any splices, or -1 at the end.
    int peek()
    {
        while (p < end && *p == '\\') {
            const char *q = p + 1;
            while (q < end && (*q == ' ' || *q == '\t' || *q == '\f' || *q == '\v'))
                ++q;
            if (q < end && *q == '\n')
                p = q + 1;
            else if (q < end && *q == '\r')
                p = q + 1 < end && q[1] == '\n' ? q + 2 : q + 1;
            else
                break;
        }
        return p < end ? static_cast<unsigned char>(*p) : -1;
    }
    // Passes the byte peek gave.
    void next() { ++p; }
    // The byte after the one peek gives.
    int second()
    {
        Reader q = *this;
        q.peek();
        q.next();
        return q.peek();
    }
};

void skip_block_comment(Reader &r)  // after "/*"
{
    for (;;) {
        // Only a '*' can end it; a splice counts between the '*' and the '/'.
        const void *star = std::memchr(r.p, '*', static_cast<std::size_t>(r.end - r.p));
        if (star == nullptr) {
            r.p = r.end;
            return;
        }
        r.p = static_cast<const char *>(star) + 1;
        if (r.peek() == '/') {
            r.next();
            return;
        }
    }
}

void skip_to_line_end(Reader &r)
{
    for (int c = r.peek(); c >= 0 && !is_newline(c); c = r.peek()) {
        r.next();
        while (r.p < r.end && !is_newline(*r.p) && *r.p != '\\')
            ++r.p;
    }
}

// A string or character constant, which ends at its closing quote or, left
// open, at the line's end.
void skip_literal(Reader &r)
{
    int quote = r.peek();
    r.next();
    for (;;) {
        int c = r.peek();
        if (c < 0 || is_newline(c))
            return;
        r.next();
        if (c == quote)
            return;
        if (c == '\\') {
            int d = r.peek();
            if (d >= 0 && !is_newline(d))
                r.next();
        }
        while (r.p < r.end && *r.p != quote && *r.p != '\\' && !is_newline(*r.p))
            ++r.p;
    }
}

// A comment at r, passed; false when r is at none.
bool skip_comment(Reader &r)
{
    if (r.peek() != '/')
        return false;
    int d = r.second();
    if (d != '*' && d != '/')
        return false;
    r.next();
    r.peek();
    r.next();
    if (d == '*')
        skip_block_comment(r);
    else
        skip_to_line_end(r);
    return true;
}

// Blanks and comments up to the next token on the line.
void skip_blanks(Reader &r)
{
    for (;;) {
        int c = r.peek();
        if (is_blank(c))
            r.next();
        else if (!skip_comment(r))
            return;
    }
}

// Blanks, comments and line ends up to the next token.
void skip_space(Reader &r)
{
    for (;;) {
        int c = r.peek();
        if (is_blank(c) || is_newline(c))
            r.next();
        else if (!skip_comment(r))
            return;
    }
}

// The '#' or "%:" that opens a directive, passed; false when r is at neither.
bool skip_hash(Reader &r)
{
    int c = r.peek();
    if (c == '#') {
        r.next();
        return true;
    }
    if (c == '%' && r.second() == ':') {
        r.next();
        r.peek();
        r.next();
        return true;
    }
    return false;
}

// The identifier at r, passed; its first size bytes go to word. The length.
std::size_t read_word(Reader &r, char *word, std::size_t size)
{
    std::size_t n = 0;
    for (int c = r.peek(); c >= 0 && is_ident(c); c = r.peek()) {
        do {
            if (n < size)
                word[n] = *r.p;
            ++n;
            ++r.p;
        } while (r.p < r.end && is_ident(*r.p));
    }
    return n;
}

// The directive after its '#': an include line is given to each.
void read_directive(Reader &r, void (*each)(const UnixDepsInclude *line, void *data), void *data)
{
    skip_blanks(r);
    char word[12];
    std::size_t n = read_word(r, word, sizeof word);
    bool next = n == 12 && std::memcmp(word, "include_next", 12) == 0;
    if (!next && !(n == 7 && std::memcmp(word, "include", 7) == 0) && !(n == 6 && std::memcmp(word, "import", 6) == 0))
        return;
    skip_blanks(r);
    int open = r.peek();
    int close = open == '"' ? '"' : open == '<' ? '>' : -1;
    if (close < 0)
        return;  // a macro, or nothing
    r.next();
    char name[UNIX_DEPS_PATH_MAX];
    std::size_t len = 0;
    bool usable = true;
    for (;;) {
        int c = r.peek();
        if (c < 0 || is_newline(c))
            return;  // never closed
        r.next();
        if (c == close)
            break;
        if (c == 0 || len == sizeof name - 1)
            usable = false;
        else
            name[len++] = static_cast<char>(c);
    }
    if (!usable || len == 0)
        return;
    name[len] = '\0';
    UnixDepsInclude line = {name, len, open == '<', next};
    each(&line, data);
}

// A directive line that is no include, up to its end.
void skip_directive(Reader &r)
{
    for (;;) {
        int c = r.peek();
        if (c < 0 || is_newline(c))
            return;
        if (c == '"' || c == '\'')
            skip_literal(r);
        else if (!skip_comment(r))
            r.next();
    }
}

// After "main" outside braces: its parameter list and then a body, with K&R
// declarations of the parameters between them.
bool begins_definition(Reader r)
{
    skip_space(r);
    if (r.peek() != '(')
        return false;
    r.next();
    for (int level = 1; level > 0;) {
        skip_space(r);
        int c = r.peek();
        if (c < 0 || c == ';' || c == '{' || c == '}')
            return false;
        if (c == '"' || c == '\'') {
            skip_literal(r);
            continue;
        }
        level += c == '(' ? 1 : c == ')' ? -1 : 0;
        r.next();
    }
    skip_space(r);
    int c = r.peek();
    if (c == '{')
        return true;
    if (c < 0 || !is_ident(c) || (c >= '0' && c <= '9'))
        return false;
    int last = 0;
    for (;; c = r.peek()) {
        if (c == '{')
            return last == ';';
        if (c < 0 || !(is_ident(c) || c == '*' || c == ',' || c == ';' || c == '[' || c == ']'))
            return false;
        last = c;
        r.next();
        skip_space(r);
    }
}

}  // namespace

void unix_deps_scan(const char *text, std::size_t len, void (*each)(const UnixDepsInclude *line, void *data),
                    void *data)
{
    Reader r = {text, text + len};
    bool line_start = true;
    for (;;) {
        int c = r.peek();
        if (c < 0)
            return;
        if (is_newline(c)) {
            line_start = true;
            r.next();
        } else if (is_blank(c)) {
            r.next();
        } else if (skip_comment(r)) {
            // line_start stays as it was, even when the comment spans lines
        } else if (line_start && skip_hash(r)) {
            read_directive(r, each, data);
            line_start = false;
        } else {
            line_start = false;
            if (c == '"' || c == '\'') {
                skip_literal(r);
                continue;
            }
            r.next();
            while (r.p < r.end && !INCLUDE_STOPS.has(r.p))
                ++r.p;
        }
    }
}

bool gen_defines_main(const char *text, std::size_t len)
{
    // The common answer first; a "main" spelled across a line splice is not seen.
    if (memmem(text, len, "main", 4) == nullptr)
        return false;
    Reader r = {text, text + len};
    bool line_start = true;
    int braces = 0;
    int parens = 0;
    for (;;) {
        int c = r.peek();
        if (c < 0)
            return false;
        if (is_newline(c)) {
            line_start = true;
            r.next();
            continue;
        }
        if (is_blank(c)) {
            r.next();
            continue;
        }
        if (skip_comment(r))
            continue;
        if (line_start && skip_hash(r)) {
            skip_directive(r);
            continue;
        }
        line_start = false;
        if (c == '"' || c == '\'') {
            skip_literal(r);
        } else if (is_ident(c)) {
            char word[5];
            std::size_t n = read_word(r, word, sizeof word);
            if (n == 4 && std::memcmp(word, "main", 4) == 0 && braces == 0 && parens == 0 && begins_definition(r))
                return true;
        } else {
            braces += c == '{' ? 1 : c == '}' && braces > 0 ? -1 : 0;
            parens += c == '(' ? 1 : c == ')' && parens > 0 ? -1 : 0;
            r.next();
            while (r.p < r.end && !MAIN_STOPS.has(r.p) && !is_blank(*r.p))
                ++r.p;
        }
    }
}
