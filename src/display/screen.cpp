// Screen cell primitives: clipped runs assembled in one shared row buffer and
// handed to the driver as one transfer, with attribute translation.
#include "display/screen.h"

#include <cerrno>

#include "display/fatal.h"
#include "support/mem.h"

namespace {

// Every attribute stands for itself.
constexpr std::array<std::uint8_t, 256> identity_attr_map()
{
    std::array<std::uint8_t, 256> map{};
    // The index is wider than a byte, since a byte counter would wrap from 255 to 0 and never
    // reach 256.
    for (std::size_t i = 0; i < map.size(); ++i)
        map[i] = static_cast<std::uint8_t>(i);
    return map;
}

}  // namespace

std::array<std::uint8_t, 256> attr_map = identity_attr_map();
int attr_map_on = 1;
Cell *scratch_row = nullptr;
int scratch_cells = 0;

namespace {

Attribute translate(Attribute attr) { return attr_map_on ? attr_map[attr] : attr; }

// The checks every run primitive starts with. False: leave the screen alone.
// On true, width is cut at the right edge.
bool run_prologue(std::int16_t code, std::int16_t row, std::int16_t col, std::int16_t *width)
{
    // A negative position goes to fatal_error with the caller's code, while one past the bottom or
    // right edge just makes the call do nothing.
    if (row < 0 || col < 0)
        fatal_error(code, 0);
    // Growing comes before clipping: width ends up at most the column count, so the run then fits
    // the scratch row.
    if (drv_columns() > scratch_cells && !scr_grow_scratch())
        return false;
    int columns = drv_columns();
    if (row >= drv_rows() || col >= columns || *width < 1)
        return false;
    // With 80 columns, column 75 and width 10, the sum 85 passes the edge and width becomes 5.
    if (col + *width >= columns)
        *width = static_cast<std::int16_t>(columns - col);
    return true;
}

}  // namespace

std::uint8_t scr_map_attr(std::uint8_t attr) { return attr_map[attr]; }

std::uint8_t scr_set_map_attr(std::uint8_t attr, std::uint8_t value)
{
    std::uint8_t old = attr_map[attr];
    attr_map[attr] = value;
    return old;
}

// Hands back the previous setting so that a caller can restore it; the table's contents are not
// touched.
int scr_map_on()
{
    int old = attr_map_on;
    attr_map_on = 1;
    return old;
}

int scr_map_off()
{
    int old = attr_map_on;
    attr_map_on = 0;
    return old;
}

int scr_grow_scratch()
{
    // The old row is freed first and its cells are not carried over, so pointers into it, such as
    // a result of scr_read_attrs, end here.
    mem_free(scratch_row);
    int columns = drv_columns();
    scratch_row = static_cast<Cell *>(mem_alloc(static_cast<std::size_t>(columns) * 2));
    if (!scratch_row) {
        // Zero capacity goes with the null pointer, and makes the next run primitive try the
        // allocation again.
        scratch_cells = 0;
        errno = ENOMEM;
        return 0;
    }
    scratch_cells = columns;
    return 1;
}

const char *scr_write_text(std::int16_t row, std::int16_t col, const char *text, Attribute attr, std::int16_t width,
                           char stop)
{
    if (!run_prologue(80, row, col, &width))
        return text;
    Attribute a = translate(attr);
    std::int16_t i = 0;
    // Width is tested before the character is read, so text without a stop character is not read
    // past the clipped width.
    for (; i < width && text[i] != stop; ++i)
        scratch_row[i] = cell_make(static_cast<std::uint8_t>(text[i]), a);
    for (std::int16_t k = i; k < width; ++k)
        scratch_row[k] = cell_make(' ', a);
    drv_write_cells(row, col, scratch_row, width);
    // Points at the stop character or at the first character that did not fit. "abc" ended by stop
    // in width 5 writes two blanks and returns text + 3.
    return text + i;
}

const char *scr_write_text_attrs(std::int16_t row, std::int16_t col, const char *text, const std::uint8_t *attrs,
                                 std::int16_t width, char stop)
{
    if (!run_prologue(81, row, col, &width))
        return text;
    std::int16_t i = 0;
    for (; i < width && text[i] != stop; ++i)
        scratch_row[i] = cell_make(static_cast<std::uint8_t>(text[i]), translate(attrs[i]));
    if (i < width) {
        // The attribute at the stop position colours the padding, so attrs needs one entry more
        // than the text when the text is shorter than the run.
        Attribute a = translate(attrs[i]);
        for (std::int16_t k = i; k < width; ++k)
            scratch_row[k] = cell_make(' ', a);
    }
    drv_write_cells(row, col, scratch_row, width);
    return text + i;
}

void scr_put_cell(std::int16_t row, std::int16_t col, std::uint8_t ch, Attribute attr)
{
    // Unlike the runs, a single cell ignores negative positions quietly, and it uses a local cell,
    // leaving the scratch row alone.
    if (row < 0 || col < 0 || row >= drv_rows() || col >= drv_columns())
        return;
    Cell cell = cell_make(ch, translate(attr));
    drv_write_cells(row, col, &cell, 1);
}

std::uint8_t scr_get_char(std::int16_t row, std::int16_t col)
{
    if (row < 0 || col < 0 || row >= drv_rows() || col >= drv_columns())
        return 0;
    Cell cell = 0;
    drv_read_cells(row, col, &cell, 1);
    return cell_char(cell);
}

// The result lies in the scratch row, so it lasts only until the next run primitive. It may hold
// fewer than count attributes, as the run is clipped at the right edge.
const std::uint8_t *scr_read_attrs(std::int16_t row, std::int16_t col, std::int16_t count)
{
    if (!run_prologue(82, row, col, &count))
        return nullptr;
    drv_read_cells(row, col, scratch_row, count);
    // Squeeze the attribute bytes to the front; byte i is written only after
    // cell i (bytes 2i and 2i + 1) has been read.
    auto *bytes = reinterpret_cast<std::uint8_t *>(scratch_row);
    for (std::int16_t i = 0; i < count; ++i)
        bytes[i] = cell_attr(scratch_row[i]);
    return bytes;
}

void scr_write_attrs(std::int16_t row, std::int16_t col, const std::uint8_t *attrs, std::int16_t count)
{
    if (!run_prologue(83, row, col, &count))
        return;
    // The cells are read first so that their characters survive; only the attributes change, after
    // translation.
    drv_read_cells(row, col, scratch_row, count);
    for (std::int16_t i = 0; i < count; ++i)
        scratch_row[i] = cell_make(cell_char(scratch_row[i]), translate(attrs[i]));
    drv_write_cells(row, col, scratch_row, count);
}
