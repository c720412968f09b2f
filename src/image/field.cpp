// Field objects: creation from a template in one block, value, slot and
// attached-text operations.
#include "image/field.h"

#include <cstddef>
#include <cstring>

#include "display/fatal.h"
#include "support/mem.h"

namespace {

std::size_t round_up(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

void show_slot(Field *f, std::int16_t i, char c) { f->display[f->slot_offsets[i]] = c; }

std::int16_t value_length(const Field *f) { return static_cast<std::int16_t>(std::strlen(f->value)); }

// A wide field's slots from its view: the characters from view_start on,
// blanks past the value's end, and a mark on each side where text is hidden.
void show_view(Field *f)
{
    std::int16_t len = value_length(f);
    std::int16_t n = f->slot_count;
    for (std::int16_t i = 0; i < n; ++i) {
        int pos = f->view_start + i;
        show_slot(f, i, pos < len ? f->value[pos] : ' ');
    }
    if (f->view_start > 0)
        show_slot(f, 0, FLD_MARK_LEFT);
    if (len > f->view_start + n)
        show_slot(f, static_cast<std::int16_t>(n - 1), FLD_MARK_RIGHT);
}

// The largest view start that leaves no slot empty while text is hidden
// before the view: the last slot shows the later of pos and the value's end.
std::int16_t last_view_start(const Field *f, std::int16_t pos)
{
    std::int16_t len = value_length(f);
    int last = pos > len ? pos : len;
    int start = last - (f->slot_count - 1);
    return static_cast<std::int16_t>(start > 0 ? start : 0);
}

// All slots again from the value, after characters moved.
void show_value(Field *f)
{
    if (fld_is_wide(f)) {
        show_view(f);
        return;
    }
    std::int16_t len = value_length(f);
    for (std::int16_t i = 0; i < f->slot_count; ++i)
        show_slot(f, i, i < len ? f->value[i] : ' ');
}

// A shorter value brings a wide field's view back as far as needed to show as much as fits.
void clamp_view(Field *f)
{
    std::int16_t limit = last_view_start(f, 0);
    if (f->view_start > limit)
        f->view_start = limit;
}

// Index limit of the slot movement operations: the template width, or one past
// the last cursor position when the positions run further.
std::int16_t index_limit(const Field *f)
{
    int positions = fld_is_wide(f) ? f->capacity + 1 : f->slot_count;
    return static_cast<std::int16_t>(positions > f->width ? positions : f->width);
}

}  // namespace

Field *fld_create(const char *tmpl, char *bound_string, const FieldHooks *hooks, std::int16_t row, std::int16_t col,
                  std::int16_t text_count)
{
    return fld_create_wide(tmpl, bound_string, hooks, row, col, text_count, 0);
}

Field *fld_create_wide(const char *tmpl, char *bound_string, const FieldHooks *hooks, std::int16_t row,
                       std::int16_t col, std::int16_t text_count, std::int16_t capacity)
{
    std::size_t width = std::strlen(tmpl);
    if (width > INT16_MAX)
        return nullptr;
    std::size_t slots = 0;
    for (std::size_t j = 0; j < width; ++j)
        slots += tmpl[j] == FLD_SLOT;
    if (text_count < 1)
        text_count = 1;
    std::size_t chars = slots;
    if (slots >= static_cast<std::size_t>(FLD_WIDE_MIN_SLOTS) && capacity > 0 &&
        static_cast<std::size_t>(capacity) > slots)
        chars = static_cast<std::size_t>(capacity);

    // Record, slot offsets, text pointers, value, display.
    std::size_t offsets_at = sizeof(Field);
    std::size_t texts_at = round_up(offsets_at + slots * sizeof(std::int16_t), alignof(const char *));
    std::size_t value_at = texts_at + static_cast<std::size_t>(text_count) * sizeof(const char *);
    std::size_t display_at = value_at + chars + 1;
    std::size_t size = display_at + width + 1;
    auto *block = static_cast<unsigned char *>(mem_alloc(size));
    if (!block)
        return nullptr;

    auto *f = reinterpret_cast<Field *>(block);
    f->slot_offsets = reinterpret_cast<std::int16_t *>(block + offsets_at);
    f->texts = reinterpret_cast<const char **>(block + texts_at);
    f->value = reinterpret_cast<char *>(block + value_at);
    f->display = reinterpret_cast<char *>(block + display_at);
    std::memset(f->value, 0, chars + 1);
    std::memset(f->display, ' ', width);
    f->display[width] = '\0';
    std::int16_t k = 0;
    for (std::size_t j = 0; j < width; ++j) {
        if (tmpl[j] == FLD_SLOT)
            f->slot_offsets[k++] = static_cast<std::int16_t>(j);
        else
            f->display[j] = tmpl[j];
    }
    for (std::int16_t t = 0; t < text_count; ++t)
        f->texts[t] = nullptr;
    f->width = static_cast<std::int16_t>(width);
    f->slot_count = k;
    f->hooks = hooks;
    f->bound_string = bound_string;
    f->text_count = text_count;
    f->row = row;
    f->col = col;
    f->own_attr = 0;
    f->own_current_attr = 0;
    f->prev_in_row = -1;
    f->next_in_row = -1;
    f->pos_in_row = 0;
    f->flags = 0;
    f->capacity = static_cast<std::int16_t>(chars);
    f->view_start = 0;
    return f;
}

int fld_is_wide(const Field *field) { return field && field->capacity > field->slot_count ? 1 : 0; }

void fld_destroy(Field *field)
{
    fld_require(field, 1);
    mem_free(field);
}

int fld_is_valid(const Field *field) { return field && field->value && field->slot_offsets ? 1 : 0; }

void fld_require(const Field *field, std::int16_t code)
{
    if (!fld_is_valid(field))
        fatal_error(code, 0);
}

void fld_set_value(Field *field, const char *s)
{
    fld_require(field, 12);
    if (!s)
        s = "";
    if (s[0] == '\0' && field->value[0] == '\0')
        return;
    bool wide = fld_is_wide(field);
    bool ended = false;
    for (std::int16_t i = 0; i < field->capacity; ++i) {
        if (!ended && s[i] == '\0')
            ended = true;
        char c = ended ? '\0' : s[i];
        field->value[i] = c;
        if (!wide)
            show_slot(field, i, ended ? ' ' : c);
    }
    if (wide) {
        clamp_view(field);
        show_view(field);
    }
}

void fld_set_char(Field *field, std::int16_t slot, char c)
{
    fld_require(field, 11);
    if (slot < 0 || slot >= field->capacity)
        fatal_error(10, 0);
    bool wide = fld_is_wide(field);
    std::int16_t len = value_length(field);
    for (std::int16_t i = len; i < slot; ++i)
        field->value[i] = ' ';
    if (c == '\0') {
        // A NUL ends the value here; the slots from this one on show blanks.
        for (std::int16_t i = slot; i < field->capacity; ++i) {
            field->value[i] = '\0';
            if (!wide)
                show_slot(field, i, ' ');
        }
    } else {
        field->value[slot] = c;
        if (!wide)
            show_slot(field, slot, c);
    }
    if (wide)
        show_view(field);
}

char fld_insert_char(Field *field, std::int16_t pos, char c)
{
    fld_require(field, 15);
    if (pos < 0 || pos >= field->capacity)
        fatal_error(16, 0);
    std::int16_t len = value_length(field);
    if (pos >= len || c == '\0') {
        fld_set_char(field, pos, c);
        return 0;
    }
    bool full = len >= field->capacity;
    char lost = full ? field->value[field->capacity - 1] : '\0';
    // The bytes after the value are zero, so the NUL after the longer value is in place.
    std::int16_t kept = full ? static_cast<std::int16_t>(field->capacity - 1) : len;
    std::memmove(field->value + pos + 1, field->value + pos, static_cast<std::size_t>(kept - pos));
    field->value[pos] = c;
    show_value(field);
    return lost;
}

char fld_delete_char(Field *field, std::int16_t pos)
{
    fld_require(field, 17);
    std::int16_t len = value_length(field);
    if (pos < 0 || pos >= len)
        return 0;
    char deleted = field->value[pos];
    // The rest of the value moves left with its NUL.
    std::memmove(field->value + pos, field->value + pos + 1, static_cast<std::size_t>(len - pos));
    if (fld_is_wide(field))
        clamp_view(field);
    show_value(field);
    return deleted;
}

int fld_scroll_to(Field *field, std::int16_t pos)
{
    fld_require(field, 3);
    if (!fld_is_wide(field))
        return 0;
    if (pos < 0 || pos > field->capacity)
        fatal_error(4, 0);
    std::int16_t n = field->slot_count;
    std::int16_t len = value_length(field);
    std::int16_t start = field->view_start;
    std::int16_t limit = last_view_start(field, pos);
    if (start > limit)
        start = limit;
    // Not before the view, nor under the left mark.
    if (pos < start || (pos == start && start > 0))
        start = static_cast<std::int16_t>(pos > 0 ? pos - 1 : 0);
    // Not after the view, nor under the right mark: on the last slot when no
    // text follows it, else on the one before.
    if (pos > start + n - 1 || (pos == start + n - 1 && len > start + n))
        start = static_cast<std::int16_t>(len <= pos + 1 ? pos - n + 1 : pos - n + 2);
    if (start == field->view_start)
        return 0;
    field->view_start = start;
    show_view(field);
    return 1;
}

int fld_set_text(Field *field, std::int16_t index, const char *text)
{
    fld_require(field, 14);
    if (index < 0 || index >= field->text_count)
        return 0;
    field->texts[index] = text;
    return 1;
}

const char *fld_get_text(const Field *field, std::int16_t index)
{
    fld_require(field, 13);
    if (index < 0 || index >= field->text_count)
        return nullptr;
    return field->texts[index];
}

std::int16_t fld_first_slot(const Field *field)
{
    fld_require(field, 2);
    return field->slot_count <= 0 ? -1 : 0;
}

std::int16_t fld_value_end(const Field *field)
{
    fld_require(field, 6);
    if (field->slot_count <= 0)
        return -1;
    return value_length(field);
}

std::int16_t fld_last_slot(const Field *field)
{
    fld_require(field, 5);
    if (field->slot_count <= 0)
        return -1;
    return fld_is_wide(field) ? field->capacity : static_cast<std::int16_t>(field->slot_count - 1);
}

std::int16_t fld_next_slot(const Field *field, std::int16_t slot)
{
    fld_require(field, 7);
    if (slot < 0 || slot >= index_limit(field))
        fatal_error(8, 0);
    return slot < fld_last_slot(field) ? static_cast<std::int16_t>(slot + 1) : -1;
}

std::int16_t fld_prev_slot(const Field *field, std::int16_t slot)
{
    // No validity check here; a missing field counts as an index out of range.
    if (!field || slot < 0 || slot >= index_limit(field))
        fatal_error(9, 0);
    return slot > 0 ? static_cast<std::int16_t>(slot - 1) : -1;
}
