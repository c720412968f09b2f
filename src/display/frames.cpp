// Frames and lines drawn cell by cell, and the one stack of saved screen
// rectangles (cells plus the cursor of the moment).
#include "display/frames.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "display/fatal.h"
#include "display/screen.h"
#include "support/mem.h"

// Draws lines and boxes one cell at a time and keeps saved screen rectangles on a last-in,
// first-out stack. Saving reads cells through the driver into a heap block, and restoring pops the
// top block, writes its cells back and then puts its cursor back. A block records its size but not
// its position, so the caller passes the rectangle again on restore. The stack owns its blocks,
// and saves must be matched by restores or drops in reverse order. When memory runs out, a push
// returns 0 and leaves the depth unchanged.
PtrTable *saved_stack = nullptr;
// Counts the live blocks and is also the index the next push fills; the top block sits at
// saved_depth - 1.
int saved_depth = 0;

namespace {

constexpr std::size_t HEADER_BYTES = offsetof(SavedRect, cells);
static_assert(HEADER_BYTES == 10, "a saved block starts with five 16-bit words");

// The cells of a block; blocks are allocated to their size, so reach them
// through a plain pointer rather than the declared one-cell array.
Cell *block_cells(SavedRect *block)
{
    return reinterpret_cast<Cell *>(reinterpret_cast<std::uint8_t *>(block) + HEADER_BYTES);
}

std::size_t block_bytes(int height, int width)
{
    // Widened to size_t before multiplying so the product is not computed in int. A 25 by 80 area
    // takes 10 + 25 * 80 * 2 = 4010 bytes.
    return HEADER_BYTES + static_cast<std::size_t>(height) * static_cast<std::size_t>(width) * sizeof(Cell);
}

bool rect_empty(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right)
{
    // The unsigned casts turn a negative left or top into at least 32768, so one comparison
    // rejects both sides of the screen. Bottom and right are not checked against the screen.
    return left > right || top > bottom || static_cast<std::uint16_t>(left) >= drv_columns() ||
           static_cast<std::uint16_t>(top) >= drv_rows();
}

SavedRect *block_at(int index) { return static_cast<SavedRect *>(saved_stack->slots[index]); }

// Puts block at index saved_depth, growing the table when it is full.
bool push_slot(SavedRect *block)
{
    // Does not raise saved_depth: the caller does that once the block is filled.
    if (saved_depth < saved_stack->count) {
        saved_stack->slots[saved_depth] = block;
        return true;
    }
    return ptab_set(saved_stack, static_cast<std::uint16_t>(saved_depth), block) == 1;
}

}  // namespace

// set holds the start, middle and end characters, and either direction works. A single cell gets
// only set[0], and a slanted line draws nothing.
void scr_line(const char *set, std::int16_t row1, std::int16_t col1, std::int16_t row2, std::int16_t col2,
              Attribute attr)
{
    auto put = [attr](int row, int col, char ch) {
        scr_put_cell(static_cast<std::int16_t>(row), static_cast<std::int16_t>(col), static_cast<std::uint8_t>(ch),
                     attr);
    };
    if (col1 == col2) {
        put(row1, col1, set[0]);
        if (row1 == row2)
            return;
        put(row2, col1, set[2]);
        int step = row2 > row1 ? 1 : -1;
        for (int row = row1 + step; row != row2; row += step)
            put(row, col1, set[1]);
    } else if (row1 == row2) {
        put(row1, col1, set[0]);
        put(row1, col2, set[2]);
        int step = col2 > col1 ? 1 : -1;
        for (int col = col1 + step; col != col2; col += step)
            put(row1, col, set[1]);
    }
}

void scr_frame(char *set, std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, Attribute attr)
{
    // The eight characters run clockwise from the top left corner, and each side takes three,
    // sharing its corners with its neighbours. The left side ends where the top began, so it needs
    // set[0] again at set[8]; the array must be writable and hold nine characters.
    set[8] = set[0];
    scr_line(set, top, left, top, right, attr);
    scr_line(set + 2, top, right, bottom, right, attr);
    scr_line(set + 4, bottom, right, bottom, left, attr);
    scr_line(set + 6, bottom, left, top, left, attr);
    set[8] = 0;
}

int scr_save_rect(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right)
{
    if (!saved_stack) {
        saved_stack = ptab_create(3);
        if (!saved_stack)
            return 0;
    }
    std::int16_t cursor_row = 0, cursor_col = 0;
    drv_get_cursor(&cursor_row, &cursor_col);
    std::int16_t cursor_shape = drv_get_cursor_shape();
    // An empty rectangle still pushes a block, of size 0 by 0, so the matching restore has
    // something to pop and the cursor is kept.
    int height = 0, width = 0;
    if (!rect_empty(top, left, bottom, right)) {
        height = bottom - top + 1;
        width = right - left + 1;
    }
    // Rows 0 to 32767 make a height of 32768, one more than the block's 16-bit field holds.
    if (height > INT16_MAX || width > INT16_MAX) {  // no block can hold that much
        errno = ENOMEM;
        return 0;
    }
    auto *block = static_cast<SavedRect *>(mem_alloc(block_bytes(height, width)));
    if (!block) {
        errno = ENOMEM;
        return 0;
    }
    block->height = static_cast<std::int16_t>(height);
    block->width = static_cast<std::int16_t>(width);
    block->cursor_row = cursor_row;
    block->cursor_col = cursor_col;
    block->cursor_shape = cursor_shape;
    if (!push_slot(block)) {
        mem_free(block);
        return 0;
    }
    if (width > 0) {
        Cell *cells = block_cells(block);
        for (int r = top; r <= bottom; ++r)
            drv_read_cells(static_cast<std::int16_t>(r), left,
                           cells + static_cast<std::size_t>(r - top) * static_cast<std::size_t>(width),
                           static_cast<std::int16_t>(width));
    }
    ++saved_depth;
    return 1;
}

void scr_restore_rect(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right)
{
    if (saved_depth == 0)
        fatal_error(163, 0);
    --saved_depth;
    SavedRect *block = block_at(saved_depth);
    // An empty rectangle or block skips the cells, but the cursor is still restored and the block
    // popped.
    if (!rect_empty(top, left, bottom, right) && block->width > 0) {
        // Clips to the saved size: a block 3 rows high restored at top 5 stops at row 7, even if
        // bottom is 10.
        if (bottom > top + block->height - 1)
            bottom = static_cast<std::int16_t>(top + block->height - 1);
        if (right > left + block->width - 1)
            right = static_cast<std::int16_t>(left + block->width - 1);
        auto n = static_cast<std::int16_t>(right - left + 1);
        Cell *cells = block_cells(block);
        // Source rows are spaced by the saved width, not by n, so a narrower restore still starts
        // each row at the right cell.
        for (int r = top; r <= bottom; ++r)
            drv_write_cells(static_cast<std::int16_t>(r), left,
                            cells + static_cast<std::size_t>(r - top) * static_cast<std::size_t>(block->width), n);
    }
    drv_set_cursor(block->cursor_row, block->cursor_col);
    drv_set_cursor_shape(block->cursor_shape);
    saved_stack->slots[saved_depth] = nullptr;
    mem_free(block);
}

void scr_swap_saved()
{
    if (saved_depth < 2)
        fatal_error(164, 0);
    void *top = saved_stack->slots[saved_depth - 1];
    saved_stack->slots[saved_depth - 1] = saved_stack->slots[saved_depth - 2];
    saved_stack->slots[saved_depth - 2] = top;
}

int scr_dup_saved()
{
    if (saved_depth == 0)
        fatal_error(162, 0);
    SavedRect *top = block_at(saved_depth - 1);
    std::size_t bytes = block_bytes(top->height, top->width);
    auto *copy = static_cast<SavedRect *>(mem_alloc(bytes));
    if (!copy) {
        errno = ENOMEM;
        return 0;
    }
    if (!push_slot(copy)) {
        mem_free(copy);
        return 0;
    }
    // top stays valid even if push_slot grew the table, because the slots hold only pointers to
    // separately allocated blocks.
    std::memcpy(copy, top, bytes);
    ++saved_depth;
    return 1;
}

// Discards the top block without touching the screen or the cursor.
void scr_drop_saved()
{
    if (saved_depth == 0)
        fatal_error(161, 0);
    --saved_depth;
    mem_free(saved_stack->slots[saved_depth]);
    saved_stack->slots[saved_depth] = nullptr;
}

void scr_drop_all_saved()
{
    if (!saved_stack)
        return;
    for (int i = saved_depth - 1; i >= 0; --i)
        mem_free(saved_stack->slots[i]);
    ptab_destroy(saved_stack);
    // A null table makes the next scr_save_rect create a new one.
    saved_stack = nullptr;
    saved_depth = 0;
}
