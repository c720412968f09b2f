// Images: life cycle, validity, the field table with its per-row lists and
// neighbour queries, and loading a caller-built text block.
#include "image/image.h"

#include <cerrno>
#include <cstdint>

#include "display/fatal.h"
#include "support/mem.h"
#include "support/quarantine.h"

namespace {

// Creates and destroys images and keeps their input fields reachable in two ways: by number
// through the fields table, and by screen row through row_index and the links between fields of
// one row. Adding a field stores it in the table first and then links it into its row, ordered by
// column. The left and right queries follow those links, while the queries above and below look up
// other rows in row_index and enter them at the same position. Finishing sets a flag that
// img_get_extent demands. Destroyed images go to a quarantine that img_is_valid consults before it
// reads a record.
std::int16_t g_default_capacity = 512;

// Destroyed records, held back so that a later use is recognised (fatal 54)
// without reading released memory.
Quarantine g_destroyed;

// Rows at or past the index's count give 0, the same as a row without fields, so callers need no
// bounds check of their own.
std::int32_t row_entry(const Image *image, std::int16_t row)
{
    auto r = static_cast<std::uint16_t>(row);
    if (r >= image->row_index->count)
        return 0;
    return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(image->row_index->slots[r]));
}

// The row index keeps numbers in a pointer table's slots.
void *as_slot(std::int32_t value)
{
    return reinterpret_cast<void *>(static_cast<std::intptr_t>(value));  // NOLINT(performance-no-int-to-ptr)
}

// Sets row_index entry row, growing the table; false when growing failed.
bool set_row_entry(Image *image, std::int16_t row, std::int32_t value)
{
    auto r = static_cast<std::uint16_t>(row);
    // Writing an existing slot cannot fail; only a row past the end needs ptab_set, which may run
    // out of memory.
    if (r < image->row_index->count) {
        image->row_index->slots[r] = as_slot(value);
        return true;
    }
    return ptab_set(image->row_index, r, as_slot(value)) == 1;
}

// Makes no bounds check: index must come from a link, from a row entry or from a number already
// checked against field_count.
Field *field_at(const Image *image, std::int16_t index) { return static_cast<Field *>(image->fields->slots[index]); }

void check_index(const Image *image, std::int16_t index, std::int16_t code)
{
    if (index < 0 || index >= image->field_count)
        fatal_error(code, 0);
}

// Links field n into the list of its row; false when the row index could not grow.
bool link_field(Image *image, std::int16_t n, Field *f)
{
    // Fast path for fields defined from left to right: n goes straight behind field n - 1 when
    // that one ends the same row and is not further right. The row entry stays as it is. f must
    // arrive with next_in_row at -1, because neither this path nor the append at the end writes
    // it, and walks along the row stop only there.
    if (n > 0) {
        Field *last = field_at(image, static_cast<std::int16_t>(n - 1));
        if (last->row == f->row && last->col <= f->col && last->next_in_row == -1) {
            f->prev_in_row = static_cast<std::int16_t>(n - 1);
            f->pos_in_row = static_cast<std::int16_t>(last->pos_in_row + 1);
            last->next_in_row = n;
            return true;
        }
    }
    std::int32_t head = row_entry(image, f->row);
    if (head == 0)
        return set_row_entry(image, f->row, n + 1);

    std::int16_t g = -1;
    std::int16_t r = static_cast<std::int16_t>(head - 1);
    // Walks with g one field behind r until a greater column turns up. With fields at columns 2
    // and 8 and a new one at 5, it stops with r on 8 and g on 2. The strict comparison places a
    // field behind those of equal column, so they keep their order of definition.
    while (r != -1) {
        Field *fr = field_at(image, r);
        if (fr->col > f->col) {
            f->prev_in_row = g;
            f->next_in_row = r;
            f->pos_in_row = fr->pos_in_row;
            fr->prev_in_row = n;
            if (g != -1)
                field_at(image, g)->next_in_row = n;
            else
                set_row_entry(image, f->row, n + 1);  // the row's entry exists, so this cannot grow
            // n took over r's position, so r and the fields after it each move up by one:
            // inserting between positions 0 and 1 turns the old 1 into 2.
            for (std::int16_t k = r; k != -1; k = field_at(image, k)->next_in_row)
                field_at(image, k)->pos_in_row++;
            return true;
        }
        g = r;
        r = fr->next_in_row;
    }
    // No field of the row lies further right, so g is its last one. It cannot be -1, since a row
    // entry exists and the loop ran at least once.
    Field *fg = field_at(image, g);
    f->prev_in_row = g;
    f->pos_in_row = static_cast<std::int16_t>(fg->pos_in_row + 1);
    fg->next_in_row = n;
    return true;
}

// The field reached from the leftmost field of row by following up to pos links.
std::int16_t walk_row(const Image *image, std::int32_t head, std::int16_t pos)
{
    std::int16_t k = static_cast<std::int16_t>(head - 1);
    for (std::int16_t step = 0; step < pos; ++step) {
        std::int16_t next = field_at(image, k)->next_in_row;
        // A shorter row ends the walk early at its last field: pos 3 in a row of two fields gives
        // the second.
        if (next == -1)
            break;
        k = next;
    }
    return k;
}

}  // namespace

Image *img_create()
{
    auto *image = static_cast<Image *>(mem_calloc(1, sizeof(Image)));
    if (!image)
        return nullptr;
    // If the quarantine still knew this address from an earlier image, img_is_valid would raise
    // fatal 54 for the new one.
    quarantine_reuse(&g_destroyed, image);
    auto capacity = static_cast<std::uint16_t>(g_default_capacity);
    // Each part is created only when the one before it succeeded, so the single test of row_index
    // below covers all three.
    image->lines = img_lines_create(capacity);
    image->fields = image->lines ? ptab_create(4) : nullptr;
    image->row_index = image->fields ? ptab_create(10) : nullptr;
    if (!image->row_index) {
        ptab_destroy(image->fields);
        if (image->lines)
            img_lines_destroy(image->lines);
        mem_free(image);
        return nullptr;
    }
    image->field_count = 0;
    image->rows = 1;
    image->cols = 0;
    image->flags = 0;
    image->call_count = 0;
    image->paint_row = 0;
    image->paint_col = 0;
    image->paint_attr = 0x07;
    image->gap_attr = 0x07;
    return image;
}

int img_is_valid(const Image *image)
{
    if (!image)
        return 0;
    // Must come before the first member is read, because the record of a destroyed image may
    // already be released.
    if (quarantine_knows(&g_destroyed, image))
        fatal_error(54, 0);
    if (image->lines && image->fields && image->row_index && image->rows >= 0 && image->cols >= 0 &&
        image->field_count >= 0)
        return 1;
    // The marks left by img_destroy tell a destroyed image from one that merely lacks a part,
    // which gives 0.
    if (image->rows == IMG_DESTROYED || image->cols == IMG_DESTROYED || image->field_count == IMG_DESTROYED)
        fatal_error(54, 0);
    return 0;
}

void img_require(const Image *image, std::int16_t code)
{
    if (!img_is_valid(image))
        fatal_error(code, 0);
}

void img_finish(Image *image)
{
    img_require(image, 41);
    image->flags |= IMG_FINISHED;
}

void img_destroy(Image *image)
{
    img_require(image, 40);
    if (!(image->flags & IMG_FINISHED))
        img_finish(image);
    // Needs the real field_count and the fields table, so it has to run before both are
    // overwritten below.
    for (std::int16_t i = 0; i < image->field_count; ++i)
        fld_destroy(field_at(image, i));
    img_lines_destroy(image->lines);
    image->field_count = IMG_DESTROYED;
    image->rows = IMG_DESTROYED;
    image->cols = IMG_DESTROYED;
    ptab_destroy(image->fields);
    ptab_destroy(image->row_index);
    image->lines = nullptr;
    image->fields = nullptr;
    image->row_index = nullptr;
    quarantine_add(&g_destroyed, image);
}

std::int16_t img_get_extent(const Image *image, std::int16_t *rows, std::int16_t *cols)
{
    img_require(image, 48);
    if (!rows || !cols)
        fatal_error(50, 0);
    if (!(image->flags & IMG_FINISHED))
        fatal_error(49, 0);
    *rows = image->rows;
    *cols = image->cols;
    return image->rows;
}

Field *img_field(const Image *image, std::int16_t index)
{
    if (!image || !image->fields)
        return nullptr;
    // Read as unsigned, a negative index becomes a large one (-1 is 65535), so one comparison
    // covers both ends. The limit is the table's count and not field_count, so an empty slot can
    // give null as well.
    auto i = static_cast<std::uint16_t>(index);
    if (i >= image->fields->count)
        return nullptr;
    return static_cast<Field *>(image->fields->slots[i]);
}

std::int16_t img_field_left(const Image *image, std::int16_t index)
{
    img_require(image, 45);
    check_index(image, index, 44);
    std::int16_t prev = field_at(image, index)->prev_in_row;
    return prev != -1 ? prev : index;
}

std::int16_t img_field_right(const Image *image, std::int16_t index)
{
    img_require(image, 47);
    check_index(image, index, 46);
    std::int16_t next = field_at(image, index)->next_in_row;
    return next != -1 ? next : index;
}

std::int16_t img_field_above(const Image *image, std::int16_t index)
{
    img_require(image, 52);
    check_index(image, index, 51);
    const Field *f = field_at(image, index);
    // Rows without fields are skipped. The target is chosen by position in the row and not by
    // column: from the third field of a row the result is the third field of the row found, or its
    // last one if it has fewer.
    for (long r = f->row - 1; r >= 0; --r) {
        std::int32_t head = row_entry(image, static_cast<std::int16_t>(r));
        if (head > 0)
            return walk_row(image, head, f->pos_in_row);
    }
    return index;
}

std::int16_t img_field_below(const Image *image, std::int16_t index)
{
    img_require(image, 43);
    check_index(image, index, 42);
    const Field *f = field_at(image, index);
    // Counting in long keeps the step past row 32767 from overflowing, and the INT16_MAX bound
    // keeps the cast exact.
    for (long r = f->row + 1L; r <= image->rows && r <= INT16_MAX; ++r) {
        std::int32_t head = row_entry(image, static_cast<std::int16_t>(r));
        if (head > 0)
            return walk_row(image, head, f->pos_in_row);
    }
    return index;
}

std::int16_t img_add_field(Image *image, Field *field)
{
    if (field->row < 0 || field->col < 0)
        fatal_error(175, 0);
    std::int16_t n = image->field_count;
    auto slot = static_cast<std::uint16_t>(n);
    bool stored = false;
    if (n < INT16_MAX) {
        if (slot < image->fields->count) {
            image->fields->slots[slot] = field;
            stored = true;
        } else {
            stored = ptab_set(image->fields, slot, field) == 1;
        }
    } else {
        errno = ENOMEM;  // the count cannot go higher
    }
    // A leftover ENOMEM in errno also refuses the field, even though it was stored. link_field
    // comes last because it changes other fields; when it fails, no link of the row has been
    // touched, so clearing the slot undoes everything.
    if (!stored || errno == ENOMEM || !link_field(image, n, field)) {
        if (stored)
            image->fields->slots[slot] = nullptr;
        fld_destroy(field);
        return -1;
    }
    // Raised only after storing and linking worked, so a field that was refused never becomes
    // reachable by number.
    image->field_count = static_cast<std::int16_t>(n + 1);
    return n;
}

void img_load_text(Image *image, char *text, std::uint8_t *attrs, char **old_text, std::uint8_t **old_attrs)
{
    img_require(image, 71);
    if (!text)
        fatal_error(72, 0);
    if (!attrs)
        fatal_error(70, 0);
    std::size_t length = 0;
    std::int32_t lines = 0;
    std::size_t longest = 0;
    std::size_t line_start = 0;
    for (; text[length] != '\0'; ++length) {
        if (text[length] == '\n') {
            ++lines;
            // The newline counts towards the length: "ab\nabcd\n" gives 3 and 5, so cols becomes 5
            // with 2 lines and a length of 8.
            std::size_t line_len = length + 1 - line_start;
            if (line_len > longest)
                longest = line_len;
            line_start = length + 1;
        }
    }
    // The length is tested first, since an empty text has no last character to look at.
    if (length == 0 || text[length - 1] != '\n')
        fatal_error(73, 0);
    // Also rejects more than INT16_MAX lines, so the cast of lines below keeps its value.
    img_lines_adopt(image->lines, text, attrs, old_text, old_attrs, length, lines);
    image->rows = static_cast<std::int16_t>(lines);
    image->cols = static_cast<std::int16_t>(longest > INT16_MAX ? INT16_MAX : longest);
}

std::int16_t img_set_default_capacity(std::int16_t capacity)
{
    // Stored unchecked and read as unsigned by img_create: -1 asks for 65535 bytes, and 0 is
    // raised to 1 by img_lines_create.
    g_default_capacity = capacity;
    return capacity;
}

std::int16_t img_default_capacity() { return g_default_capacity; }
