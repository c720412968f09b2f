// Fuzz target for the markup interpreter: every NUL-separated piece of the
// input is painted with img_printf(image, "%s", piece) on one image, so the
// pieces are read as markup but never as a format. Pieces with a field code
// ("@f") are skipped, since a field takes pointer arguments that "%s" does
// not pass.
//
// A fatal error is an expected end of an input: the driver table installed
// here jumps back from its set-cursor entry, which is the first thing
// fatal_error calls, so the process (and its coverage) goes on. Painting
// itself makes no driver call. A crash, a hang or a sanitizer report is a
// failure.
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <string>

#include "display/driver.h"
#include "image/markup.h"

namespace {

std::jmp_buf g_fatal;

[[noreturn]] void fatal_jump(std::int16_t, std::int16_t) { std::longjmp(g_fatal, 1); }

DisplayDriver g_jumper = {
    .reserved = nullptr,
    .drv_init = nullptr,
    .drv_terminate = nullptr,
    .drv_key_ready = nullptr,
    .drv_read_key = nullptr,
    .drv_shift_state = nullptr,
    .drv_flush_keys = nullptr,
    .drv_set_cursor = fatal_jump,
    .drv_get_cursor = nullptr,
    .drv_set_cursor_shape = nullptr,
    .drv_get_cursor_shape = nullptr,
    .drv_rows = nullptr,
    .drv_columns = nullptr,
    .drv_scroll = nullptr,
    .drv_write_cells = nullptr,
    .drv_read_cells = nullptr,
    .drv_set_mode = nullptr,
    .drv_get_mode = nullptr,
    .drv_ticks = nullptr,
    .drv_tone = nullptr,
    .drv_begin_update = nullptr,
    .drv_end_update = nullptr,
};

// The image stays reachable from here across a jump.
Image *g_image = nullptr;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (drv_current != &g_jumper)
        drv_install(&g_jumper);
    errno = 0;
    g_image = img_create();
    if (!g_image)
        return 0;
    // The pieces are read in place: nothing jumped over may own memory.
    std::string input(reinterpret_cast<const char *>(data), size);
    const char *pieces = input.c_str();
    if (setjmp(g_fatal) == 0) {
        for (std::size_t at = 0; at <= size; at += std::strlen(pieces + at) + 1)
            if (!std::strstr(pieces + at, "@f"))
                img_printf(g_image, "%s", pieces + at);
    }
    // Whatever the end, the image must still be sound enough to destroy.
    img_destroy(g_image);
    g_image = nullptr;
    return 0;
}
