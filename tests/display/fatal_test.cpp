// fatal_error: its text, its exit status, the driver reset on the way out,
// and the fatal codes of the screen primitives and the saved-rectangle stack.
#include <cstdio>
#include <string>

#include "display/fatal.h"
#include "display_fixture.h"

namespace {

// The padding before the code, and below it the padding between code and detail. The widths matter
// because exactly compares the whole output.
const std::string SPACES22(22, ' ');
const std::string SPACES18(18, ' ');

// A death test expectation that the whole captured output is this text.
testing::Matcher<const std::string &> exactly(const std::string &text) { return {text}; }

// A back end that narrates its start, cursor moves and stop on stderr.
DisplayDriver narrator;
// Replaces only drv_set_cursor, and does so in narrator itself, so narrator must be the current
// table. The other operations stay stubs.
void narrate_init()
{
    std::fputs("init;", stderr);
    narrator.drv_set_cursor = [](std::int16_t r, std::int16_t c) { std::fprintf(stderr, "cursor %d %d;", r, c); };
}
// Leaves a mark in the output, so the place of the stop among the other steps can be checked.
void narrate_terminate() { std::fputs("terminate;", stderr); }

}  // namespace

TEST(FatalError, PrintsTheCodeAndExitsWithStatus99)
{
    // In this style the child process runs the test binary afresh up to the death statement, so it
    // does not depend on threads or state of the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        std::int16_t code, detail;
        std::string text;
    };
    // A detail of 0 is not printed, and the full stop follows whichever number comes last. So 60
    // with 12 gives both numbers, while 81 with 0 gives only the code. The last case has the
    // extremes of 16 bits.
    const Case cases[] = {
        {81, 0, SPACES22 + "81."},
        {60, 12, SPACES22 + "60" + SPACES18 + "12."},
        {60, -7, SPACES22 + "60" + SPACES18 + "-7."},
        {-3, 0, SPACES22 + "-3."},
        {32767, -32768, SPACES22 + "32767" + SPACES18 + "-32768."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The matcher sees only stderr, so the child first sends stdout there. fatal_error ends
        // the child, and the parent goes on to the next case.
        EXPECT_EXIT(
            {
                display_reset();
                stdout_to_stderr();
                fatal_error(c.code, c.detail);
            },
            testing::ExitedWithCode(EXIT_FATAL), exactly(c.text));
    }
}

// The expected text is a trace: the cursor move meets a stub and starts narrator, the cursor goes
// to 0 0, the driver is terminated, and the exit handler then reports what the table holds.
TEST(FatalError, StartsTheDriverHomesTheCursorAndResetsTheDriver)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            display_reset();
            narrator = default_driver;  // starter stubs
            narrator.drv_init = narrate_init;
            narrator.drv_terminate = narrate_terminate;
            drv_current = &narrator;
            std::atexit([] {
                // Exit handlers run before the C library's final flush. Without this call the
                // bracketed note could come out ahead of buffered message text.
                std::fflush(stdout);
                // default_driver was never started here, so its entries are still stubs to compare
                // with. One entry sampled was replaced by narrate_init and the other was not.
                bool stubs = narrator.drv_set_cursor == default_driver.drv_set_cursor &&
                             narrator.drv_rows == default_driver.drv_rows;
                std::fprintf(stderr, "[%s]", stubs ? "stubs back" : "still started");
            });
            stdout_to_stderr();
            fatal_error(163, 0);
        },
        testing::ExitedWithCode(EXIT_FATAL), exactly("init;cursor 0 0;terminate;" + SPACES22 + "163.[stubs back]"));
}

// The cursor is first moved to 9 9, so finding it at 0 0 shows a real move and not the state after
// a reset.
TEST(FatalError, OnThePcTheCursorGoesHome)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            display_reset();
            drv_set_cursor(9, 9);
            std::atexit([] {
                std::fflush(stdout);
                // The -1 values would show up in the text if headless_cursor left them unset.
                int row = -1, col = -1;
                headless_cursor(&row, &col);
                std::fprintf(stderr, "[cursor %d %d, current %s]", row, col,
                             drv_current == &default_driver ? "default" : "other");
            });
            stdout_to_stderr();
            fatal_error(80, 0);
        },
        testing::ExitedWithCode(EXIT_FATAL), exactly(SPACES22 + "80.[cursor 0 0, current default]"));
}

// Each case runs in its own child after display_reset, so blocks saved by one case cannot reach
// the next. The expected text has a single number, so these errors carry no detail.
TEST(FatalError, LibraryMisuseCodes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char *what;
        void (*misuse)();
        int code;
    };
    // Static, so the lambdas can use it without a capture; a capturing lambda would not convert to
    // the plain function pointer in Case.
    static const std::uint8_t attrs[4] = {7, 7, 7, 7};
    const Case cases[] = {
        {"scr_write_text row -1", [] { scr_write_text(-1, 0, "x", 7, 1, 0); }, 80},
        {"scr_write_text col -1", [] { scr_write_text(0, -1, "x", 7, 1, 0); }, 80},
        {"scr_write_text_attrs row -1", [] { scr_write_text_attrs(-1, 0, "x", attrs, 1, 0); }, 81},
        {"scr_write_text_attrs col -5", [] { scr_write_text_attrs(3, -5, "x", attrs, 1, 0); }, 81},
        {"scr_read_attrs row -1", [] { scr_read_attrs(-1, 0, 1); }, 82},
        {"scr_read_attrs col -1", [] { scr_read_attrs(0, -1, 1); }, 82},
        {"scr_write_attrs row -1", [] { scr_write_attrs(-1, 0, attrs, 1); }, 83},
        {"scr_write_attrs col -1", [] { scr_write_attrs(0, -1, attrs, 1); }, 83},
        {"scr_drop_saved on an empty stack", [] { scr_drop_saved(); }, 161},
        {"scr_dup_saved on an empty stack", [] { scr_dup_saved(); }, 162},
        {"scr_restore_rect on an empty stack", [] { scr_restore_rect(0, 0, 1, 1); }, 163},
        {"scr_restore_rect after the only block went",
         [] {
             scr_save_rect(0, 0, 1, 1);
             // This restore pops the only block, so the next one finds the stack empty and fails
             // with 163.
             scr_restore_rect(0, 0, 1, 1);
             scr_restore_rect(0, 0, 1, 1);
         },
         163},
        {"scr_swap_saved with one block",
         [] {
             scr_save_rect(0, 0, 1, 1);
             // A swap needs two blocks. One block fails with the same code as none.
             scr_swap_saved();
         },
         164},
        {"scr_swap_saved on an empty stack", [] { scr_swap_saved(); }, 164},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                display_reset();
                stdout_to_stderr();
                c.misuse();
            },
            testing::ExitedWithCode(EXIT_FATAL), exactly(SPACES22 + std::to_string(c.code) + "."));
    }
}
