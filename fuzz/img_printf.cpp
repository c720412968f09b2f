// Fuzz target for the markup interpreter: every NUL-separated piece of the
// input is painted with img_printf(image, "%s", piece) on one image, so the
// pieces are read as markup but never as a format. Pieces with a field code
// ("@f") are skipped, since a field takes pointer arguments that "%s" does
// not pass.
//
// A fatal error is an expected end of an input: the driver table installed
// here jumps back from its set-cursor entry, which is the first thing
// fatal_error calls, so the process (and its coverage) goes on; its other
// entries are quiet stubs. A crash, a hang or a sanitizer report is a
// failure.
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <string>

#include "display/driver.h"
#include "image/markup.h"
#include "testlib/driver_tap.h"

namespace {

std::jmp_buf g_fatal;

[[noreturn]] void fatal_jump(std::int16_t, std::int16_t) { std::longjmp(g_fatal, 1); }

// The quiet stubs, with the jump in the set-cursor entry.
DisplayDriver make_jumper()
{
    DisplayDriver t = stub_driver;
    t.drv_set_cursor = fatal_jump;
    return t;
}
DisplayDriver g_jumper = make_jumper();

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
