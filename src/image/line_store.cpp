// The line store: two parallel buffers of newline-ended lines (characters and
// attributes), written at (row, column) positions and drawn through the
// screen primitives.
#include "image/line_store.h"

#include <cerrno>
#include <cstring>

#include "display/fatal.h"
#include "display/screen.h"
#include "support/mem.h"

namespace {

// Attribute of the blank rows drawn for a store that holds no line at all.
constexpr std::uint8_t EMPTY_STORE_ATTR = 0x07;

// The bytes in use without the final NUL, which is also the offset of that NUL. Offsets apply to
// text and attrs alike, because the buffers run in parallel, and unlike pointers they stay valid
// when a buffer is reallocated.
std::size_t used_of(const LineStore *s) { return static_cast<std::size_t>(s->text_end - s->text); }

// Falls back to the distance to text_end when no newline follows, as in an empty store.
std::size_t line_length(const LineStore *s)
{
    const void *nl = std::memchr(s->cur_text, '\n', static_cast<std::size_t>(s->text_end - s->cur_text));
    return nl ? static_cast<std::size_t>(static_cast<const char *>(nl) - s->cur_text)
              : static_cast<std::size_t>(s->text_end - s->cur_text);
}

// Start of the line k lines further on from the line start p.
char *walk_forward(char *p, const char *end, long k)
{
    // When fewer than k newlines remain, the last line start reached is returned. In "a\nb\nc\n",
    // two steps from offset 0 lead to offset 4.
    while (k-- > 0) {
        char *nl = static_cast<char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (!nl)
            return p;
        p = nl + 1;
    }
    return p;
}

// Start of the line k lines before the line start p (p may be text_end).
char *walk_backward(char *p, char *begin, long k)
{
    long met = 0;
    while (p > begin) {
        if (p[-1] == '\n' && ++met == k + 1)
            return p;
        --p;
    }
    return begin;
}

// Sets the three text pointers together from offsets, so that none is left pointing into a former
// buffer.
void repoint(LineStore *s, char *text, std::size_t cur, std::size_t end)
{
    s->text = text;
    s->cur_text = text + cur;
    s->text_end = text + end;
}

void repoint_attrs(LineStore *s, std::uint8_t *attrs, std::size_t cur, std::size_t end)
{
    s->attrs = attrs;
    s->cur_attrs = attrs + cur;
    s->attrs_end = attrs + end;
}

// Moves everything from offset from through the NUL right by shift bytes, in both buffers.
void open_gap(LineStore *s, std::size_t from, std::size_t shift)
{
    std::size_t used = used_of(s);
    // The extra byte is the NUL, which moves along with the text.
    std::size_t moved = used + 1 - from;
    if (moved < 1)
        fatal_error(174, 0);
    // Source and target overlap, so memcpy would not do. The caller must have made room for shift
    // more bytes, and must fill the gap afterwards, since it still holds the old bytes.
    std::memmove(s->text + from + shift, s->text + from, moved);
    std::memmove(s->attrs + from + shift, s->attrs + from, moved);
    s->text_end += shift;
    s->attrs_end += shift;
}

void fill(LineStore *s, std::size_t at, char ch, std::uint8_t attr, std::size_t n)
{
    std::memset(s->text + at, ch, n);
    std::memset(s->attrs + at, attr, n);
}

void copy_in(LineStore *s, std::size_t at, const char *data, std::uint8_t attr, std::size_t n)
{
    // memcpy must not be given a null pointer even for zero bytes, and data may be null when there
    // is nothing to write.
    if (n > 0)
        std::memcpy(s->text + at, data, n);
    std::memset(s->attrs + at, attr, n);
}

// From offset at: blanks in gap, the data in attr, the newline in attr (the
// line's tail), then the NUL that ends the store.
void end_last_line(LineStore *s, std::size_t at, std::size_t blanks, const char *data, std::size_t n, std::uint8_t attr,
                   std::uint8_t gap)
{
    // Overwrites the old newline when the last line is extended. Writing "X" at column 4 of "ab\n"
    // starts at offset 2 with two blanks and gives "ab  X\n", with the NUL at offset 6.
    fill(s, at, ' ', gap, blanks);
    at += blanks;
    copy_in(s, at, data, attr, n);
    at += n;
    fill(s, at, '\n', attr, 1);
    ++at;
    s->text[at] = '\0';
    s->attrs[at] = 0;
    s->text_end = s->text + at;
    s->attrs_end = s->attrs + at;
}

// Makes room for need bytes when they do not fit below the capacity.
bool ensure(LineStore *s, std::uint32_t need) { return need < s->capacity || img_lines_grow(s, need); }

}  // namespace

LineStore *img_lines_create(std::uint16_t capacity)
{
    // The NUL of an empty store needs one byte.
    if (capacity < 1)
        capacity = 1;
    auto *s = static_cast<LineStore *>(mem_calloc(1, sizeof(LineStore)));
    if (!s)
        return nullptr;
    s->text = static_cast<char *>(mem_alloc(capacity));
    s->attrs = s->text ? static_cast<std::uint8_t *>(mem_alloc(capacity)) : nullptr;
    if (!s->attrs) {
        mem_free(s->text);
        mem_free(s);
        return nullptr;
    }
    // line_count and cur_line are already 0 from mem_calloc, which makes the new store valid and
    // empty.
    s->capacity = capacity;
    s->text[0] = '\0';
    s->attrs[0] = 0;
    repoint(s, s->text, 0, 0);
    repoint_attrs(s, s->attrs, 0, 0);
    return s;
}

void img_lines_destroy(LineStore *store)
{
    img_lines_require(store, 170);
    mem_free(store->text);
    mem_free(store->attrs);
    mem_free(store);
}

int img_lines_is_valid(const LineStore *store) { return store && store->line_count >= 0 ? 1 : 0; }

void img_lines_require(const LineStore *store, std::int16_t code)
{
    if (!img_lines_is_valid(store))
        fatal_error(code, 0);
}

int img_lines_grow(LineStore *store, std::uint32_t need)
{
    if (store->capacity >= LINES_MAX_CAPACITY)
        fatal_error(177, 0);
    std::uint32_t grown = store->capacity + LINES_GROW_STEP;
    if (grown > LINES_MAX_CAPACITY)
        grown = LINES_MAX_CAPACITY;
    // Room for need bytes takes one more for the NUL. From a capacity of 512, a need of 600 is met
    // by the normal step to 1536, while a need of 3000 gives 3001.
    if (grown <= need)
        grown = need + 1;
    if (grown > LINES_MAX_CAPACITY)
        fatal_error(177, 0);

    // Taken as offsets before the reallocation, because the old pointers mean nothing once the
    // block has moved.
    std::size_t cur = static_cast<std::size_t>(store->cur_text - store->text);
    std::size_t end = used_of(store);
    auto *text = static_cast<char *>(mem_realloc(store->text, grown));
    if (!text)
        return 0;
    // Done before the second reallocation, so that text stays usable if that one fails. The
    // capacity then keeps its old value, which both buffers still hold.
    repoint(store, text, cur, end);
    auto *attrs = static_cast<std::uint8_t *>(mem_realloc(store->attrs, grown));
    if (!attrs)
        return 0;
    repoint_attrs(store, attrs, cur, end);
    store->capacity = static_cast<std::uint16_t>(grown);
    return 1;
}

int img_lines_seek(LineStore *store, std::int16_t row)
{
    if (row < 0 || row >= store->line_count)
        return 0;
    long cur = store->cur_line;
    if (cur <= row) {
        if (row <= (cur + store->line_count) / 2)
            store->cur_text = walk_forward(store->cur_text, store->text_end, row - cur);
        else
            store->cur_text = walk_backward(store->text_end, store->text, store->line_count - row);
    } else {
        if (row <= cur / 2)
            store->cur_text = walk_forward(store->text, store->text_end, row);
        else
            store->cur_text = walk_backward(store->cur_text, store->text, cur - row);
    }
    store->cur_line = row;
    // The walks move only the text pointer, so the attribute pointer is derived from the same
    // offset.
    store->cur_attrs = store->attrs + (store->cur_text - store->text);
    return 1;
}

std::int16_t img_lines_length(const LineStore *store)
{
    std::size_t len = line_length(store);
    return static_cast<std::int16_t>(len > INT16_MAX ? INT16_MAX : len);
}

int img_lines_put(LineStore *store, std::int16_t row, std::int16_t col, const char *text, std::int16_t len,
                  std::uint8_t attr, std::uint8_t gap)
{
    img_lines_require(store, 176);
    if (row < 0 || col < 0)
        fatal_error(175, 0);
    // An errno still at ENOMEM from an earlier failure stops the write before the store is
    // touched.
    if (errno == ENOMEM)
        return 0;
    // A negative length counts as 0. Such a write can still add lines or blanks.
    std::size_t n = len > 0 ? static_cast<std::size_t>(len) : 0;
    std::size_t c = static_cast<std::size_t>(col);
    std::size_t used = used_of(store);

    if (row >= store->line_count) {
        if (row == INT16_MAX)  // line_count could not count it
            fatal_error(177, 0);
        std::size_t empty_lines = static_cast<std::size_t>(row - store->line_count);
        // Counts the empty lines, the blanks before the text, the text and one newline. Row 3 in a
        // store of one line needs two empty lines, for rows 1 and 2.
        if (!ensure(store, static_cast<std::uint32_t>(used + empty_lines + c + n + 1)))
            return 0;
        // The newline that ended the store becomes an inner one and takes gap like the empty lines
        // that follow it.
        if (store->line_count > 0)
            store->attrs_end[-1] = gap;
        std::size_t at = used;
        fill(store, at, '\n', gap, empty_lines);
        at += empty_lines;
        store->line_count = static_cast<std::int16_t>(row + 1);
        store->cur_line = row;
        store->cur_text = store->text + at;
        store->cur_attrs = store->attrs + at;
        end_last_line(store, at, c, text, n, attr, gap);
    } else {
        img_lines_seek(store, row);
        std::size_t line_len = line_length(store);
        // Kept as offsets, since ensure may move both buffers before they are used.
        std::size_t start = static_cast<std::size_t>(store->cur_text - store->text);
        std::size_t nl = start + line_len;  // offset of the line's newline
        if (c >= line_len) {
            if (!ensure(store, static_cast<std::uint32_t>(used + (c - line_len) + n)))
                return 0;
            // The last line has only its newline and the NUL behind the text, so it is rewritten
            // from the newline on, and that newline takes attr. In an inner line the rest of the
            // store must move right first, and its newline keeps its attribute.
            if (row == store->line_count - 1) {
                end_last_line(store, nl, c - line_len, text, n, attr, gap);
            } else {
                open_gap(store, nl, c - line_len + n);
                fill(store, nl, ' ', gap, c - line_len);
                copy_in(store, start + c, text, attr, n);
            }
        } else {
            // Only the part that runs past the line needs new room: three characters at column 3
            // of "abcd" need 3 + 3 - 4 = 2 bytes. The gap opens at the newline, and the copy then
            // covers the old tail and the gap together.
            if (c + n > line_len) {
                if (!ensure(store, static_cast<std::uint32_t>(used + (c + n - line_len))))
                    return 0;
                open_gap(store, nl, c + n - line_len);
            } else if (!ensure(store, static_cast<std::uint32_t>(used))) {
                return 0;  // a store that adopted a caller's block is full to its capacity
            }
            copy_in(store, start + c, text, attr, n);
        }
    }
    if (used_of(store) >= store->capacity)
        fatal_error(173, 0);
    return 1;
}

void img_lines_draw(LineStore *store, std::int16_t first, std::int16_t last, std::int16_t screen_row,
                    std::int16_t screen_col, std::int16_t width, std::int16_t skip)
{
    img_lines_require(store, 172);
    // Rows that have no line are drawn in the attribute of the store's last newline.
    std::uint8_t tail = store->line_count > 0 ? store->attrs_end[-1] : EMPTY_STORE_ATTR;
    std::size_t skip_n = skip > 0 ? static_cast<std::size_t>(skip) : 0;

    // p is the start of the line to draw next; null once past the end.
    const char *p = nullptr;
    if (img_lines_seek(store, first))
        p = store->cur_text;
    else if (first < 0 && store->line_count > 0)
        p = store->text;  // rows above line 0 are drawn blank, then line 0 follows
    // A long counter can pass INT16_MAX, so the loop also ends when last is 32767.
    for (long i = first; i <= last; ++i) {
        long srow = screen_row + (i - first);
        if (srow > INT16_MAX)
            break;
        auto r = static_cast<std::int16_t>(srow);
        if (i < 0 || !p) {
            scr_write_text(r, screen_col, "", tail, width, '\0');
            continue;
        }
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', static_cast<std::size_t>(store->text_end - p)));
        if (!nl)
            nl = store->text_end;
        std::size_t len = static_cast<std::size_t>(nl - p);
        // A line shorter than skip is cut to nothing, with p + k standing on its newline, and
        // never runs into the next line.
        std::size_t k = skip_n < len ? skip_n : len;
        const std::uint8_t *a = store->attrs + (p - store->text);
        scr_write_text_attrs(r, screen_col, p + k, a + k, width, '\n');
        // Only the NUL follows the last newline, so reaching text_end means there are no more
        // lines and the remaining rows are drawn blank.
        p = nl < store->text_end ? nl + 1 : store->text_end;
        if (p >= store->text_end)
            p = nullptr;
    }
}

void img_lines_adopt(LineStore *store, char *text, std::uint8_t *attrs, char **old_text, std::uint8_t **old_attrs,
                     std::size_t length, std::int32_t lines)
{
    img_lines_require(store, 178);
    // These limits keep the two casts below exact, and they are checked before either old buffer
    // is given away.
    if (length > LINES_MAX_CAPACITY || lines < 0 || lines > INT16_MAX)
        fatal_error(177, 0);
    if (old_text)
        *old_text = store->text;
    else
        mem_free(store->text);
    if (old_attrs)
        *old_attrs = store->attrs;
    else
        mem_free(store->attrs);
    // Leaves out the NUL, so the store counts as full. After adopting 8 bytes even a write that
    // only overwrites finds 8 < 8 false and first grows the buffers to 1032.
    store->capacity = static_cast<std::uint16_t>(length);
    store->line_count = static_cast<std::int16_t>(lines);
    store->cur_line = 0;
    repoint(store, text, 0, length);
    repoint_attrs(store, attrs, 0, length);
}
