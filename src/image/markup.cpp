// The markup interpreter: reads the format and its expanded conversions one
// character at a time through a 17-state machine and paints text, positions,
// attributes, repeats and input fields into an image.
#include "image/markup.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "display/fatal.h"

namespace {

// Paints a printf-like format into an image, one character at a time. img_printf resets the shared
// state g and then alternates img_next_char and dispatch until the NUL arrives in plain text.
// img_next_char uses up the current expansion before it reads on in the format, so expanded
// arguments run through the same state machine as literal text and can contain markup. Text runs,
// positions, colours, repeats and field templates take turns with one token buffer, so each has to
// leave it empty for the next. Since g is the only state, two calls must not overlap.
constexpr int EXPANSION_SIZE = 512;        // the longest expansion is 511 characters
constexpr int TOKEN_LIMIT = 127;           // a token reaching this length is flushed or rejected
// append_checked stops at 126 characters, and img_repeat leaves at most 126 from its start offset
// on. That makes 252, plus the NUL written by token_text.
constexpr int TOKEN_SIZE = 126 + 126 + 1;  // a repeat inside a template may double the collected text
constexpr int TEMPLATE_MAX = 80;
constexpr int COUNT_DIGITS_MAX = 4;

// Collects the options, arguments and position of a field until the ']' of its template, when
// img_field_end creates the field.
struct PendingField {
    int protect;
    int count;
    int capacity;  // 0: one character per slot
    char *bound;
    const FieldHooks *hooks;
    va_list texts;  // positioned at the field's attached texts
    // True from va_copy to va_end, so that img_field_end knows whether there is a copy to end.
    bool texts_live;
    std::int16_t row;
    std::int16_t col;
};

struct MarkupState {
    Image *image;
    const char *format;
    // Points at the list in img_printf, so the helpers that take arguments all advance the same
    // one.
    va_list *args;
    char expansion[EXPANSION_SIZE];
    int expansion_pos;
    int expansion_len;
    char token[TOKEN_SIZE];
    int token_len;
    // Token offset where the count of a repeat inside a template begins; the template text before
    // it is kept.
    int repeat_start;
    int state;
    PendingField field;
};

MarkupState g;

// Reads the image from g, so g.image must be set before the first call.
[[noreturn]] void fail(std::int16_t code) { fatal_error(code, g.image->call_count); }

// atoi-style reading, saturated so that no digit run overflows.
long read_number(const char *s)
{
    while (std::isspace(static_cast<unsigned char>(*s)))
        ++s;
    bool negative = *s == '-';
    if (*s == '-' || *s == '+')
        ++s;
    long v = 0;
    // Stops at the first character that is no digit, so "3,10" gives 3, and a text without digits
    // gives 0.
    for (; *s >= '0' && *s <= '9'; ++s)
        if (v < 1000000000L)
            v = v * 10 + (*s - '0');
    return negative ? -v : v;
}

std::int16_t clamp16(long v)
{
    return static_cast<std::int16_t>(v > INT16_MAX ? INT16_MAX : v < INT16_MIN ? INT16_MIN : v);
}

void grow_extent(std::int16_t &extent, long reached)
{
    if (reached > extent)
        extent = clamp16(reached);
}

void empty_token() { g.token_len = 0; }

void append_checked(int c, std::int16_t code)
{
    // This text cannot be written out halfway as a plain run can, so a 127th character raises the
    // caller's code.
    if (g.token_len + 1 >= TOKEN_LIMIT)
        fail(code);
    g.token[g.token_len++] = static_cast<char>(c);
}

const char *token_text()
{
    // The NUL is not counted in token_len, so appending can go on afterwards and overwrites it.
    g.token[g.token_len] = '\0';
    return g.token;
}

void img_flush_text()
{
    Image *im = g.image;
    if (g.token_len >= 1) {
        if (img_lines_put(im->lines, im->paint_row, im->paint_col, g.token, static_cast<std::int16_t>(g.token_len),
                          im->paint_attr, im->gap_attr)) {
            // After a colour change gap_attr keeps the former attribute until a run is written
            // here, or a newline or position command updates it.
            im->gap_attr = im->paint_attr;
            im->paint_col = static_cast<std::int16_t>(im->paint_col + g.token_len);
            grow_extent(im->cols, im->paint_col);
        } else {
            // The paint position stays where it was, and img_lines_put refuses further writes
            // while errno holds this value.
            errno = ENOMEM;
        }
    }
    empty_token();
}

// Appends a text character; a run that reaches the limit is written out.
void append_text(int c)
{
    g.token[g.token_len++] = static_cast<char>(c);
    if (g.token_len >= TOKEN_LIMIT)
        img_flush_text();
}

void set_expansion(int produced)
{
    // snprintf returns the length the full text would have had, so 512 or more means it was cut.
    if (produced < 0 || produced >= EXPANSION_SIZE)
        fail(53);
    g.expansion_pos = 0;
    // Measured again because %c with the value 0 puts a NUL first: produced is then 1, but the
    // expansion counts as empty.
    g.expansion_len = static_cast<int>(std::strlen(g.expansion));
}

// Reads what lies between '%' and its conversion character into a
// clean printf format, taking '*' values from the arguments. Anything other
// than flags, width, precision and the h / l modifiers is rejected.
void build_conversion(const char *p, const char *conv, char *out, bool keep_size, bool is_long)
{
    constexpr int OUT_SIZE = 64;
    char flags[8] = {};
    int nflags = 0;
    while (p < conv && std::strchr("-+ #0", *p)) {
        // Keeps each flag once. There are five different ones, so flags has room for them all and
        // its NUL.
        if (!std::strchr(flags, *p))
            flags[nflags++] = *p;
        ++p;
    }
    bool has_width = false;
    long width = 0;
    if (p < conv && *p == '*') {
        has_width = true;
        // Values for '*' come before the converted value in the argument list, width first and
        // then precision, so this function must run before the caller takes that value.
        width = va_arg(*g.args, int);
        ++p;
    } else if (p < conv && *p >= '0' && *p <= '9') {
        has_width = true;
        width = read_number(p);
        while (p < conv && *p >= '0' && *p <= '9')
            ++p;
    }
    bool has_precision = false;
    long precision = 0;
    if (p < conv && *p == '.') {
        ++p;
        has_precision = true;
        if (p < conv && *p == '*') {
            precision = va_arg(*g.args, int);
            // As in printf, a negative precision from '*' counts as none given.
            has_precision = precision >= 0;
            ++p;
        } else {
            precision = read_number(p);
            while (p < conv && *p >= '0' && *p <= '9')
                ++p;
        }
    }
    int shorts = 0;
    for (; p < conv && (*p == 'l' || *p == 'h'); ++p)
        shorts += *p == 'h';
    if (p != conv)
        fail(56);

    if (width < 0) {  // a negative '*' width means left alignment
        width = -width;
        if (!std::strchr(flags, '-'))
            flags[nflags++] = '-';
    }
    if (width >= EXPANSION_SIZE)
        fail(53);
    // For a string the precision is only an upper limit, so it can be lowered to 512; a text that
    // really is that long still fails in set_expansion. For other conversions it could ask for
    // more digits than fit.
    if (has_precision && precision >= EXPANSION_SIZE) {
        if (*conv != 's')
            fail(53);
        precision = EXPANSION_SIZE;
    }
    // Each piece is far shorter than the buffer, so n stays below OUT_SIZE.
    int n = std::snprintf(out, OUT_SIZE, "%%%s", flags);
    auto room = [&] { return static_cast<std::size_t>(OUT_SIZE - n); };
    if (has_width)
        n += std::snprintf(out + n, room(), "%ld", width);
    if (has_precision)
        n += std::snprintf(out + n, room(), ".%ld", precision);
    const char *size = "";
    // Only the integer conversions keep their size. For the others the value is passed on as an
    // int, a double or a string, and a size letter would no longer match it.
    if (keep_size && is_long)
        size = "l";
    else if (keep_size && shorts > 0)
        size = shorts > 1 ? "hh" : "h";
    std::snprintf(out + n, room(), "%s%c", size, *conv);
}

void img_expand_conversion()
{
    const char *start = g.format;  // at the '%'
    const char *conv = start + 1;
    while (*conv && !std::strchr("%EXcdefgosux", *conv))
        ++conv;
    if (*conv == '\0')
        fail(56);
    // Reading goes on behind the conversion once its expansion is used up.
    g.format = conv + 1;
    bool is_long = conv[-1] == 'l' && conv - 1 > start;
    char conversion[64];
    int produced = 0;
    // The caller's conversion is rebuilt at run time (flags, width and
    // precision as written), so its format cannot be a literal;
    // build_conversion lets through only a well-formed conversion whose
    // argument type matches the one taken here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    switch (*conv) {
    case '%':
        // "%l%" still uses up one long, so the arguments after it stay in step.
        if (is_long)
            (void)va_arg(*g.args, long);
        // The percent sign passes through the expansion, where img_next_char hands it out as plain
        // text; read from the format it would start another conversion.
        produced = std::snprintf(g.expansion, EXPANSION_SIZE, "%%");
        break;
    case 'd': {
        build_conversion(start + 1, conv, conversion, true, is_long);
        // The branches differ in the argument's type.
        if (is_long)  // NOLINT(bugprone-branch-clone)
            produced = std::snprintf(g.expansion, EXPANSION_SIZE, conversion, va_arg(*g.args, long));
        else
            produced = std::snprintf(g.expansion, EXPANSION_SIZE, conversion, va_arg(*g.args, int));
        break;
    }
    case 'u':
    case 'o':
    case 'x':
    case 'X': {
        build_conversion(start + 1, conv, conversion, true, is_long);
        if (is_long)
            produced = std::snprintf(g.expansion, EXPANSION_SIZE, conversion,
                                     static_cast<unsigned long>(va_arg(*g.args, long)));
        else
            produced =
                std::snprintf(g.expansion, EXPANSION_SIZE, conversion, static_cast<unsigned>(va_arg(*g.args, int)));
        break;
    }
    case 'c': {
        build_conversion(start + 1, conv, conversion, false, is_long);
        int v = is_long ? static_cast<int>(va_arg(*g.args, long)) : va_arg(*g.args, int);
        produced = std::snprintf(g.expansion, EXPANSION_SIZE, conversion, static_cast<unsigned char>(v));
        break;
    }
    case 'e':
    case 'E':
    case 'f':
    case 'g': {
        build_conversion(start + 1, conv, conversion, false, is_long);
        // Unlike in printf, an 'l' here means that the argument is a long: "%.2lf" with 5L gives
        // 5.00.
        double v = is_long ? static_cast<double>(va_arg(*g.args, long)) : va_arg(*g.args, double);
        produced = std::snprintf(g.expansion, EXPANSION_SIZE, conversion, v);
        break;
    }
    default: {  // 's'
        if (is_long)
            fail(56);  // a long is no string
        build_conversion(start + 1, conv, conversion, false, false);
        const char *s = va_arg(*g.args, const char *);
        // A null string prints as empty text.
        produced = std::snprintf(g.expansion, EXPANSION_SIZE, conversion, s ? s : "");
        break;
    }
    }
#pragma GCC diagnostic pop
    set_expansion(produced);
}

// Next character of the expansion, else of the format; an empty expansion
// contributes nothing.
int img_next_char()
{
    for (;;) {
        if (g.expansion_pos < g.expansion_len)
            return static_cast<unsigned char>(g.expansion[g.expansion_pos++]);
        auto c = static_cast<unsigned char>(*g.format);
        // The closing NUL is not stepped over, so format never moves past its end.
        if (c != '%') {
            if (c)
                ++g.format;
            return c;
        }
        img_expand_conversion();
    }
}

void img_set_position()
{
    Image *im = g.image;
    const char *t = token_text();
    long v = read_number(t);
    const char *comma = std::strchr(t, ',');
    // "3,10" sets row 3 and column 10, while "10" alone sets the column and stays on the current
    // row.
    if (comma) {
        im->paint_row = static_cast<std::int16_t>(v);
        im->paint_col = static_cast<std::int16_t>(read_number(comma + 1));
    } else {
        im->paint_col = static_cast<std::int16_t>(v);
    }
    // Moving there already counts as reaching the cell: "3,10" raises cols to at least 11 and rows
    // to at least 4, even if no text follows.
    grow_extent(im->cols, im->paint_col + 1L);
    grow_extent(im->rows, im->paint_row + 1L);
}

// Replaces the repeat text "n,u" that starts at token offset start by n copies of u.
void img_repeat(int start)
{
    // Called for the NUL it writes, which the string functions below need.
    token_text();
    char *s = g.token + start;
    long n = read_number(s);
    const char *comma = std::strchr(s, ',');
    if (!comma || comma[1] == '\0')
        fail(59);
    char unit[TOKEN_LIMIT];
    std::size_t unit_len = std::strlen(comma + 1);
    // The result must stay below 127 characters: "30,ab" gives 60 and passes, "64,ab" gives 128
    // and fails. A count of 0 is allowed and leaves nothing.
    if (n < 0 || static_cast<long long>(n) * static_cast<long long>(unit_len) >= TOKEN_LIMIT)
        fail(64);
    // The copies overwrite the repeat text itself, so the unit is saved first. "3,ab" becomes
    // "ababab", and token_len ends at start + 6.
    std::memcpy(unit, comma + 1, unit_len);
    for (long i = 0; i < n; ++i)
        std::memcpy(s + i * static_cast<long>(unit_len), unit, unit_len);
    g.token_len = start + static_cast<int>(n * static_cast<long>(unit_len));
    g.token[g.token_len] = '\0';
}

void img_field_begin()
{
    if (!img_is_valid(g.image))
        fail(69);
    // The argument order is fixed: the bound buffer, the hooks, then as many texts as the count
    // option says.
    g.field.bound = va_arg(*g.args, char *);
    g.field.hooks = va_arg(*g.args, const FieldHooks *);
    if (g.field.count > 0) {
        // The template is still to be read, and its conversions may take arguments that come after
        // the texts. The copy therefore stays at the texts while the main list steps over them.
        va_copy(g.field.texts, *g.args);
        g.field.texts_live = true;
        for (int i = 0; i < g.field.count; ++i)
            (void)va_arg(*g.args, const char *);
    }
    g.field.row = g.image->paint_row;
    g.field.col = g.image->paint_col;
}

void img_field_end()
{
    Image *im = g.image;
    if (!img_is_valid(im))
        fail(69);
    const char *tmpl = token_text();
    // Checked on the finished template, so characters produced by repeats count as well.
    if (g.token_len > TEMPLATE_MAX)
        fail(60);
    // The position moves past the template even when no field gets created, so the text after it
    // keeps its place.
    im->paint_col = static_cast<std::int16_t>(im->paint_col + g.token_len);
    grow_extent(im->cols, im->paint_col);
    if (errno != ENOMEM) {
        int count = g.field.count;
        Field *f = fld_create_wide(tmpl, g.field.bound, g.field.hooks, g.field.row, g.field.col,
                                   static_cast<std::int16_t>(count > 1 ? count : 1),
                                   static_cast<std::int16_t>(g.field.capacity));
        if (!f) {
            errno = ENOMEM;
        } else {
            if (g.field.protect)
                f->flags |= FLD_PROTECTED;
            for (int i = 0; i < count; ++i)
                fld_set_text(f, static_cast<std::int16_t>(i), va_arg(g.field.texts, const char *));
            // f must not be used after this call, because a field that cannot be added has already
            // been destroyed.
            img_add_field(im, f);
        }
    }
    if (g.field.texts_live) {
        va_end(g.field.texts);
        g.field.texts_live = false;
    }
    empty_token();
    // Without this reset the next field would inherit the options of this one.
    g.field.protect = 0;
    g.field.count = 0;
    g.field.capacity = 0;
}

int count_option()
{
    long v = read_number(token_text());
    empty_token();
    // A d option without digits, or with 0, counts as 1 and takes one text. Without a d option the
    // count stays 0 and no text is taken.
    return v == 0 ? 1 : static_cast<int>(v);
}

int capacity_option()
{
    long v = read_number(token_text());
    empty_token();
    return static_cast<int>(v);
}

// The digits of a d or w field option; false when c is neither a digit nor
// an option or bracket that may follow them.
bool numbered_option(int c)
{
    if (c >= '0' && c <= '9') {
        // Four digits allow at most 9999, which fits the 16-bit casts in img_field_end.
        if (g.token_len >= COUNT_DIGITS_MAX)
            return false;
        g.token[g.token_len++] = static_cast<char>(c);
        return true;
    }
    bool capacity = g.state == MK_FIELD_CAPACITY;
    if (c != '[' && c != 'p' && c != (capacity ? 'd' : 'w'))
        return false;
    // The number must be read before the bracket is handled: img_field_begin needs the count, and
    // the template has to start with an empty token.
    if (capacity)
        g.field.capacity = capacity_option();
    else
        g.field.count = count_option();
    if (c == '[') {
        img_field_begin();
        g.state = MK_FIELD;
    } else if (c == 'p') {
        g.field.protect = 1;
        g.state = MK_FIELD_OPT;
    } else {
        // The letter just read opens the other numbered option, as the 'd' does in "w12d3[".
        g.state = capacity ? MK_FIELD_COUNT : MK_FIELD_CAPACITY;
    }
    return true;
}

// Handles one character in the current state; false at the end of painting.
bool dispatch(int c)
{
    Image *im = g.image;
    switch (g.state) {
    case MK_TEXT:
        // The run collected so far is written first, since the command may change the position or
        // the attribute it needs.
        if (c == '@') {
            img_flush_text();
            g.state = MK_AT;
        } else if (c == '\n') {
            // A newline is not stored as a character. It only moves the paint position, and
            // img_lines_put creates the lines when text is written further down.
            img_flush_text();
            im->paint_row = static_cast<std::int16_t>(im->paint_row + 1);
            im->paint_col = 0;
            grow_extent(im->rows, im->paint_row + 1L);
            im->gap_attr = im->paint_attr;
        } else if (c == '\0') {
            img_flush_text();
            return false;
        } else {
            append_text(c);
        }
        break;
    case MK_AT:
        if (c == 'p')
            g.state = MK_POS_OPEN;
        else if (c == 'f')
            g.state = MK_FIELD_OPT;
        else if (c == 'c')
            g.state = MK_COLOR_OPEN;
        else if (c == '[')
            g.state = MK_REPEAT;
        else if (c == '@' || c == ']') {
            // "@@" and "@]" stand for the second character itself.
            append_text(c);
            g.state = MK_TEXT;
        } else
            fail(74);
        break;
    case MK_REPEAT:
        if (c == '@') {
            g.state = MK_REPEAT_ESC;
        } else if (c == ']') {
            img_repeat(0);
            // The repeated text is painted as a run of its own, which also empties the token.
            img_flush_text();
            g.state = MK_TEXT;
        } else {
            append_checked(c, 63);
        }
        break;
    // A character after '@' is taken literally, so a unit can contain ']' or '@'.
    case MK_REPEAT_ESC:
        append_checked(c, 63);
        g.state = MK_REPEAT;
        break;
    case MK_POS_OPEN:
        if (c != '[')
            fail(75);
        g.state = MK_POS;
        break;
    case MK_POS:
        if (c == '@') {
            g.state = MK_POS_ESC;
        } else if (c == ']') {
            // Reads the token, so it must come before empty_token.
            img_set_position();
            im->gap_attr = im->paint_attr;
            empty_token();
            g.state = MK_TEXT;
        } else {
            append_checked(c, 62);
        }
        break;
    case MK_POS_ESC:
        append_checked(c, 62);
        g.state = MK_POS;
        break;
    case MK_COLOR_OPEN:
        if (c != '[')
            fail(76);
        g.state = MK_COLOR;
        break;
    case MK_COLOR:
        if (c == '@') {
            g.state = MK_COLOR_ESC;
        } else if (c == ']') {
            // The byte value of the first character is the attribute itself, not a number written
            // in digits. Further characters are ignored, and empty brackets leave the attribute
            // unchanged.
            if (g.token_len > 0)
                im->paint_attr = static_cast<std::uint8_t>(g.token[0]);
            empty_token();
            g.state = MK_TEXT;
        } else {
            append_checked(c, 55);
        }
        break;
    case MK_COLOR_ESC:
        append_checked(c, 55);
        g.state = MK_COLOR;
        break;
    case MK_FIELD_OPT:
        if (c == '[') {
            img_field_begin();
            g.state = MK_FIELD;
        } else if (c == 'p') {
            g.field.protect = 1;
        } else if (c == 'd') {
            g.state = MK_FIELD_COUNT;
        } else if (c == 'w') {
            g.state = MK_FIELD_CAPACITY;
        } else {
            fail(77);
        }
        break;
    case MK_FIELD_COUNT:
    case MK_FIELD_CAPACITY:
        if (!numbered_option(c))
            fail(77);
        break;
    case MK_FIELD:
        if (c == '@') {
            g.state = MK_FIELD_AT;
        } else if (c == ']') {
            img_field_end();
            g.state = MK_TEXT;
        } else {
            // A plain '#' becomes a slot mark, while "@#" goes through MK_FIELD_AT and stays a
            // literal '#'.
            append_checked(c == '#' ? FLD_SLOT : c, 60);
        }
        break;
    case MK_FIELD_AT:
        if (c == '[') {
            g.repeat_start = g.token_len;
            g.state = MK_FIELD_REPEAT;
        } else {
            append_checked(c, 60);
            g.state = MK_FIELD;
        }
        break;
    case MK_FIELD_REPEAT:
        if (c == '@') {
            g.state = MK_FIELD_REPEAT_ESC;
        } else if (c == ']') {
            // Replaces only the text from repeat_start on, and the template continues behind the
            // copies.
            img_repeat(g.repeat_start);
            g.state = MK_FIELD;
        } else {
            append_checked(c == '#' ? FLD_SLOT : c, 60);
        }
        break;
    case MK_FIELD_REPEAT_ESC:
        append_checked(c, 60);
        g.state = MK_FIELD_REPEAT;
        break;
    default: fail(65);
    }
    return true;
}

}  // namespace

void img_printf(Image *image, const char *format, ...)
{
    img_require(image, 61);
    // Counted before the finished check, so that a failure reports the number of this call.
    image->call_count = static_cast<std::int16_t>(image->call_count + 1);
    g.image = image;
    if (image->flags & IMG_FINISHED)
        fail(57);
    va_list args;
    va_start(args, format);
    g.args = &args;
    g.format = format ? format : "";
    g.expansion_pos = 0;
    g.expansion_len = 0;
    // Clears what an earlier call may have left behind. The paint position and attributes live in
    // the image and carry over from call to call.
    g.token_len = 0;
    g.state = MK_TEXT;
    g.field.protect = 0;
    g.field.count = 0;
    g.field.capacity = 0;
    g.field.texts_live = false;
    for (;;) {
        int c = img_next_char();
        // The format ended inside a command or field, before its closing bracket.
        if (g.state != MK_TEXT && c == '\0')
            fail(58);
        if (!dispatch(c))
            break;
    }
    va_end(args);
}
