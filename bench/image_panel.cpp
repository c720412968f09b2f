// Painting the option panel (its 71 texts and 8 fields) into an image and
// drawing it on the headless PC. Allocations are counted through the
// allocator seam to show that painting allocates per run and per field,
// never per character.
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "image/markup.h"
#include "platform/headless/headless.h"
#include "testlib/machine.h"
#include "testlib/mem_fault.h"

namespace {

// The interpreter only stores the hook table pointer.
const FieldHooks *const HOOKS = reinterpret_cast<const FieldHooks *>(&HOOKS);

// Entry i labels row 5 + i of the panel, beside FIELDS[i]. The longest label, 25 characters from
// column 4, ends at column 28, clear of the field at 34.
const char *const LABELS[8] = {
    "EXE OPTIONS:",    "OBJ OPTIONS:",    "LINK COMMAND PREFIX:",      "LINK COMMAND SUFFIX:",
    "LIBRARIAN NAME:", "PROJECT LIBRARY", "LIBRARIAN COMMAND PREFIX:", "LIBRARIAN COMMAND SUFFIX:",
};

const char *const HELP[3] = {
    "In order to customize your make file, BRAXOL needs to have several",
    "elements of information.  Please modify the default values as",
    "appropriate.  Hit <ESC> at any point to jump out.",
};

// Formats with a single %d leave s unused, which printf allows, so one helper serves both kinds of
// line.
std::string text(const char *format, int a, const char *s = "")
{
    char buf[160];
    // The formats are the markup lines above, each taking an int and a string.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(buf, sizeof buf, format, a, s);
#pragma GCC diagnostic pop
    return buf;
}

// The 71 texts of the panel, row by row in painting order.
std::vector<std::string> panel_texts()
{
    std::vector<std::string> t;
    // The two runs cover columns 81 to 87 and 88 to 99, 7 + 12 = 19 cells, the same stretch that
    // rows 15 to 23 fill with one run.
    auto fillers = [&t](int row) {
        t.push_back(text("@p[%d,81]@c[\x1F]@[7, ]", row));
        t.push_back(text("@p[%d,88]@c[\x17]@[12, ]", row));
    };
    for (int row = 0; row < 4; ++row)
        fillers(row);
    // The edge is 1 + 20 + 24 + 27 + 1 = 73 cells from column 2, so its right corner lands in
    // column 74, in line with the side bars below. A change to the title's length has to be
    // balanced in the repeat counts.
    t.push_back("@p[4,2]@c[\x1F]\xC9@[20,\xCD] MAKE INFORMATION PANEL @[27,\xCD]\xBB");
    fillers(4);
    for (int row = 5; row <= 12; ++row) {
        t.push_back(text("@p[%d,2]@c[\x1F]\xBA %s", row, LABELS[row - 5]));
        // 40 blanks from column 34 end at column 73, just before the right bar; the field painted
        // later covers the same cells.
        t.push_back(text("@p[%d,34]@c[\x17]@[40, ]", row));
        t.push_back(text("@p[%d,74]@c[\x1F]\xBA", row));
        fillers(row);
    }
    // 1 + 71 + 1 = 73 cells, matching the top edge.
    t.push_back("@p[13,2]@c[\x1F]\xC8@[71,\xCD]\xBC");
    fillers(13);
    fillers(14);
    for (int row = 15; row <= 17; ++row) {
        t.push_back(text("@p[%d,3]@c[\x1F]%s", row, HELP[row - 15]));
        t.push_back(text("@p[%d,81]@c[\x17]@[19, ]", row));
    }
    for (int row = 18; row <= 23; ++row)
        t.push_back(text("@p[%d,81]@c[\x17]@[19, ]", row));
    for (int row = 24; row <= 26; ++row)
        t.push_back(text("@p[%d,0]@c[\x17]@[100, ]", row));
    return t;
}

// Built once during static initialization, so formatting these strings is in no benchmark's time
// or allocation count.
const std::vector<std::string> TEXTS = panel_texts();
const char *const FIELDS[8] = {
    "@p[5,34]@f[@[40,#]]", "@p[6,34]@f[@[40,#]]",  "@p[7,34]@f[@[40,#]]",  "@p[8,34]@f[@[40,#]]",
    "@p[9,34]@f[@[40,#]]", "@p[10,34]@f[@[40,#]]", "@p[11,34]@f[@[40,#]]", "@p[12,34]@f[@[40,#]]",
};
// 40 characters and the terminating zero, to match the 40-cell fields.
char g_settings[8][41] = {"-c -O", "-c", "cc", "", "ar", "PROJECT.A", "rcs", ""};

// The caller owns the image and must pass it to img_destroy. Each text is itself the format and
// gets no arguments, so a label or help line must not contain a conversion such as %d. A field's
// format takes two arguments, the setting's buffer and the hook table.
Image *paint_panel()
{
    Image *image = img_create();
    for (const std::string &t : TEXTS)
        img_printf(image, t.c_str());
    for (int i = 0; i < 8; ++i)
        img_printf(image, FIELDS[i], g_settings[i], HOOKS);
    img_finish(image);
    return image;
}

// Characters held by the image's lines, newlines not counted.
long painted_chars(const Image *image)
{
    long n = 0;
    for (const char *p = image->lines->text; p < image->lines->text_end; ++p)
        n += *p != '\n';
    return n;
}

// allocs is the total over all iterations, chars the count for a single panel. 1000 allocations in
// 10 iterations over 2000 characters give 100 and 0.05.
void report(benchmark::State &state, long allocs, long chars)
{
    double per_iteration = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.counters["allocs"] = per_iteration;
    state.counters["chars"] = static_cast<double>(chars);
    state.counters["allocs_per_char"] = per_iteration / static_cast<double>(chars);
}

void BM_PaintPanel(benchmark::State &state)
{
    long chars = 0;
    long allocs = 0;
    for (auto _ : state) {
        long before = mem_alloc_count();
        Image *image = paint_panel();
        // The difference is taken before img_destroy, so only painting is counted, though the time
        // includes destroying the image.
        allocs += mem_alloc_count() - before;
        state.PauseTiming();
        chars = painted_chars(image);
        state.ResumeTiming();
        img_destroy(image);
    }
    report(state, allocs, chars);
}
BENCHMARK(BM_PaintPanel);

void BM_DrawPanel(benchmark::State &state)
{
    machine_reset();
    Image *image = paint_panel();
    // Drawn once outside the loop, so that the driver's start is neither timed nor counted.
    img_lines_draw(image->lines, 0, 24, 0, 0, 80, 0);  // the first draw starts the driver
    long allocs = 0;
    for (auto _ : state) {
        long before = mem_alloc_count();
        img_lines_draw(image->lines, 0, 24, 0, 0, 80, 0);
        allocs += mem_alloc_count() - before;
    }
    // Here the divisor is the 80 by 25 cells drawn, 2000, not the characters the image holds.
    report(state, allocs, 80 * 25);
    // Row 4, column 2 is where the top edge's corner was painted; the check keeps a draw that left
    // the screen blank from passing as a result.
    if (headless_row(4).substr(2, 3) != "\xC9\xCD\xCD")
        state.SkipWithError("the panel's top edge is not on the screen");
    img_destroy(image);
}
BENCHMARK(BM_DrawPanel);

// No draw comes before the loop, so the first iteration also carries the driver's start, spread
// over the iterations in the averages.
void BM_PaintAndDrawPanel(benchmark::State &state)
{
    machine_reset();
    long chars = 0;
    long allocs = 0;
    for (auto _ : state) {
        long before = mem_alloc_count();
        Image *image = paint_panel();
        img_lines_draw(image->lines, 0, 24, 0, 0, 80, 0);
        allocs += mem_alloc_count() - before;
        state.PauseTiming();
        chars = painted_chars(image);
        state.ResumeTiming();
        img_destroy(image);
    }
    report(state, allocs, chars);
}
BENCHMARK(BM_PaintAndDrawPanel);

}  // namespace
