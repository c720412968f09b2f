// Whether a C source defines main: a reader that passes over blanks,
// comments, literals and preprocessor lines, and the test of what follows
// each main at file scope.
#include "generator/main_detect.h"

#include <cstring>

namespace {

bool starts_name(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$'; }
bool in_name(char c) { return starts_name(c) || (c >= '0' && c <= '9'); }

class Reader {
public:
    Reader(const char *text, std::size_t len) : at_(text), end_(text + len) {}

    bool at_end() const { return at_ == end_; }
    char peek() const { return *at_; }
    void advance()
    {
        line_start_ = false;
        ++at_;
    }

    // Passes over blanks, line ends, line splices, comments and, at the
    // start of a line, a whole preprocessor line.
    void skip_blanks()
    {
        while (!at_end()) {
            char c = *at_;
            if (c == '\n') {
                line_start_ = true;
                ++at_;
            } else if (std::strchr(" \t\r\f\v", c) != nullptr) {
                ++at_;
            } else if (skip_splice()) {
                continue;
            } else if (c == '/' && next_is('*')) {
                skip_block_comment();
            } else if (c == '/' && next_is('/')) {
                skip_to_line_end();
            } else if (c == '#' && line_start_) {
                skip_directive();
            } else {
                return;
            }
        }
    }

    // Passes over the string or character constant that starts here; one
    // left open ends at its line's end.
    void skip_literal()
    {
        char quote = *at_;
        advance();
        while (!at_end() && *at_ != '\n') {
            char c = *at_++;
            if (c == quote)
                return;
            if (c == '\\' && !at_end())
                ++at_;
        }
    }

    // The name that starts here, passed over; its length.
    std::size_t take_name(const char **start)
    {
        *start = at_;
        advance();
        while (!at_end() && in_name(*at_))
            ++at_;
        return static_cast<std::size_t>(at_ - *start);
    }

private:
    bool next_is(char c) const { return end_ - at_ >= 2 && at_[1] == c; }

    // A backslash that ends its line joins the next one to it.
    bool skip_splice()
    {
        if (*at_ != '\\')
            return false;
        const char *p = at_ + 1;
        if (p != end_ && *p == '\r')
            ++p;
        if (p == end_ || *p != '\n')
            return false;
        at_ = p + 1;
        return true;
    }

    void skip_block_comment()
    {
        at_ += 2;
        while (!at_end() && !(*at_ == '*' && next_is('/')))
            ++at_;
        at_ = at_end() ? end_ : at_ + 2;
    }

    // To the line's end (not past it), across splices.
    void skip_to_line_end()
    {
        while (!at_end() && *at_ != '\n')
            if (!skip_splice())
                ++at_;
    }

    void skip_directive()
    {
        while (!at_end() && *at_ != '\n') {
            if (skip_splice())
                continue;
            if (*at_ == '"' || *at_ == '\'')
                skip_literal();
            else if (*at_ == '/' && next_is('*'))
                skip_block_comment();
            else if (*at_ == '/' && next_is('/'))
                skip_to_line_end();
            else
                ++at_;
        }
    }

    const char *at_;
    const char *end_;
    bool line_start_ = true;
};

// Whether what follows a main at file scope makes it a definition: its
// parameter list, then '{', or K&R declarations (a name first) and then '{'.
bool body_follows(Reader r)
{
    r.skip_blanks();
    if (r.at_end() || r.peek() != '(')
        return false;
    int depth = 0;
    do {
        r.skip_blanks();
        if (r.at_end())
            return false;
        char c = r.peek();
        if (c == '"' || c == '\'') {
            r.skip_literal();
            continue;
        }
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        r.advance();
    } while (depth > 0);
    r.skip_blanks();
    if (r.at_end())
        return false;
    if (r.peek() == '{')
        return true;
    if (!starts_name(r.peek()))
        return false;
    for (;;) {
        r.skip_blanks();
        if (r.at_end())
            return false;
        char c = r.peek();
        if (c == '{')
            return true;
        if (std::strchr("()}=\"'", c) != nullptr)
            return false;
        r.advance();
    }
}

}  // namespace

bool gen_detect_main(const char *text, std::size_t len)
{
    Reader r(text, len);
    long braces = 0;
    long parens = 0;
    for (;;) {
        r.skip_blanks();
        if (r.at_end())
            return false;
        char c = r.peek();
        if (starts_name(c) || (c >= '0' && c <= '9')) {
            const char *name = nullptr;
            std::size_t name_len = r.take_name(&name);
            if (name_len == 4 && std::memcmp(name, "main", 4) == 0 && braces == 0 && parens == 0 && body_follows(r))
                return true;
            continue;
        }
        if (c == '"' || c == '\'') {
            r.skip_literal();
            continue;
        }
        if (c == '{')
            ++braces;
        else if (c == '}' && braces > 0)
            --braces;
        else if (c == '(')
            ++parens;
        else if (c == ')' && parens > 0)
            --parens;
        r.advance();
    }
}
