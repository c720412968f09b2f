// The date and time text.
#include "platform/dos/clock.h"

#include <regex>
#include <string>

#include <gtest/gtest.h>

namespace {

// Checks the text dos_date_time builds, first with the clock fixed to known moments and then with
// the real one. The string is made from the returned length, so a wrong length shows up as a wrong
// text. A fixed clock stays in force until dos_clock_unfix, so the tests that fix it release it at
// their end.
std::string date_text()
{
    char text[64];
    std::size_t n = dos_date_time(text, sizeof text);
    return std::string(text, n);
}

TEST(DosClock, FixedClockGivesTheHeaderFormat)
{
    // Covers one-digit days padded with a zero, a leap day, the last second of a year and the
    // first day of 1970.
    struct Case {
        int year, month, day, hour, minute, second;
        const char *text;
    } cases[] = {
        {1988, 3, 1, 10, 4, 5, "Tue Mar 01 10:04:05 1988\n"},     {2000, 2, 29, 0, 0, 0, "Tue Feb 29 00:00:00 2000\n"},
        {2026, 12, 31, 23, 59, 59, "Thu Dec 31 23:59:59 2026\n"}, {1970, 1, 1, 12, 30, 7, "Thu Jan 01 12:30:07 1970\n"},
        {2024, 6, 9, 8, 0, 0, "Sun Jun 09 08:00:00 2024\n"},
    };
    for (const Case &c : cases) {
        dos_clock_fix(c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(date_text(), c.text);
    }
    dos_clock_unfix();
}

TEST(DosClock, RealClockHasTheSameShape)
{
    dos_clock_unfix();
    // Seconds may begin with 6, which lets a leap second through.
    std::regex shape(
        "(Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
        "[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}\n");
    EXPECT_TRUE(std::regex_match(date_text(), shape)) << date_text();
}

TEST(DosClock, ShortBufferIsCutAndTerminated)
{
    dos_clock_fix(1988, 3, 1, 10, 4, 5);
    char text[8];
    // Eight bytes hold seven characters and the terminator; the result is the stored length, not
    // that of the full text.
    EXPECT_EQ(dos_date_time(text, sizeof text), 7u);
    EXPECT_STREQ(text, "Tue Mar");
    dos_clock_unfix();
}

}  // namespace
