// LineStore: the painted characters and attributes of an image, kept as two
// parallel buffers of newline-ended lines, and the operations that write text
// into it at (row, column) positions and draw ranges of its lines.
#pragma once
#include <cstddef>
#include <cstdint>

struct LineStore {
    std::uint16_t capacity;   // bytes in each of the two buffers
    std::int16_t line_count;  // lines stored; the store is valid while >= 0
    std::int16_t cur_line;    // index of the line cur_text points into
    char *text;               // lines, each ended by a newline, then a NUL
    std::uint8_t *attrs;      // one attribute per byte of text (0 under the NUL)
    char *cur_text;           // start of the cursor line
    std::uint8_t *cur_attrs;  // the same position in attrs
    char *text_end;           // the terminating NUL
    std::uint8_t *attrs_end;  // the same position in attrs
};

constexpr std::uint32_t LINES_MAX_CAPACITY = 65535;
constexpr std::uint16_t LINES_GROW_STEP = 1024;

// New empty store with two buffers of capacity bytes, or null when memory runs out.
LineStore *img_lines_create(std::uint16_t capacity);
void img_lines_destroy(LineStore *store);
int img_lines_is_valid(const LineStore *store);
// Validity check for operations: fatal code when the store is invalid.
void img_lines_require(const LineStore *store, std::int16_t code);
// Writes len bytes of text at (row, col) in attr; blanks and empty lines filled
// in before it take gap. 1 written; 0 out of memory (or errno already ENOMEM).
int img_lines_put(LineStore *store, std::int16_t row, std::int16_t col, const char *text, std::int16_t len,
                  std::uint8_t attr, std::uint8_t gap);
// Enlarges both buffers so that need bytes fit. 1 grown; 0 out of memory.
int img_lines_grow(LineStore *store, std::uint32_t need);
// Moves the cursor to line row: 1 when it exists, 0 (cursor unchanged) when not.
int img_lines_seek(LineStore *store, std::int16_t row);
// Characters of the cursor line before its newline.
std::int16_t img_lines_length(const LineStore *store);
// Draws lines first .. last onto the screen from (screen_row, screen_col), width
// columns each, leaving out the first skip characters of every line.
void img_lines_draw(LineStore *store, std::int16_t first, std::int16_t last, std::int16_t screen_row,
                    std::int16_t screen_col, std::int16_t width, std::int16_t skip);
// Makes the caller's blocks (length bytes of well-formed text plus its NUL, and
// as many attributes) the store's buffers; the old buffers go to *old_text and
// *old_attrs for the caller to release.
void img_lines_adopt(LineStore *store, char *text, std::uint8_t *attrs, char **old_text, std::uint8_t **old_attrs,
                     std::size_t length, std::int32_t lines);
