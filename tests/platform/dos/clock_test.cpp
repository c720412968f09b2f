// The date and time text.
#include "platform/dos/clock.h"

#include <cstdlib>
#include <regex>
#include <string>

#include <gtest/gtest.h>

namespace {

// The string is built from the returned length and not up to the NUL, so a wrong length fails the
// comparisons too.
std::string date_text()
{
    char text[64];
    std::size_t n = dos_date_time(text, sizeof text);
    return std::string(text, n);
}

// The weekday is not passed in, so it has to be worked out from the date. Days below ten are
// padded with a zero, as in "Mar 01".
TEST(DosClock, FixedClockGivesTheHeaderFormat)
{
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
    // The fixed clock outlives the test that sets it and would decide the text in later ones.
    dos_clock_unfix();
}

TEST(DosClock, RealClockHasTheSameShape)
{
    dos_clock_unfix();
    std::regex shape(
        "(Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
        "[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}\n");
    EXPECT_TRUE(std::regex_match(date_text(), shape)) << date_text();
}

// Only plain digits within range are accepted. 951782400 is exactly 11016 days, which ends on the
// leap day of 2000; anything else falls back to the local clock.
TEST(DosClock, SourceDateEpochNamesTheTimeInUtc)
{
    dos_clock_unfix();
    char local[64];
    const struct {
        const char *value;
        const char *text;  // null: the local clock, as without it
    } cases[] = {
        {"0", "Thu Jan 01 00:00:00 1970\n"},
        {"1700000000", "Tue Nov 14 22:13:20 2023\n"},
        {"951782400", "Tue Feb 29 00:00:00 2000\n"},
        {"", nullptr},
        {"-5", nullptr},
        {" 12", nullptr},
        {"12abc", nullptr},
        {"99999999999999999999999", nullptr},
        {"999999999999999", nullptr},  // beyond year 9999
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        setenv("SOURCE_DATE_EPOCH", c.value, 1);
        std::string got = date_text();
        // Unset before the comparison, because the expected text below must come from the local
        // clock.
        unsetenv("SOURCE_DATE_EPOCH");
        if (c.text != nullptr) {
            EXPECT_EQ(got, c.text);
        } else {
            std::size_t n = dos_date_time(local, sizeof local);
            // The first ten characters hold weekday, month and day, such as "Tue Feb 29". The time
            // is left out, since it may move on between the two calls.
            EXPECT_EQ(got.substr(0, 10), std::string(local, n).substr(0, 10));  // the same day, as far as it can tell
        }
    }
    setenv("SOURCE_DATE_EPOCH", "0", 1);
    dos_clock_fix(1988, 3, 1, 10, 4, 5);
    EXPECT_EQ(date_text(), "Tue Mar 01 10:04:05 1988\n") << "a test's fixed clock comes first";
    dos_clock_unfix();
    unsetenv("SOURCE_DATE_EPOCH");
}

TEST(DosClock, ShortBufferIsCutAndTerminated)
{
    dos_clock_fix(1988, 3, 1, 10, 4, 5);
    char text[8];
    // Eight bytes hold seven characters and the NUL; the length returned is that of the cut text.
    EXPECT_EQ(dos_date_time(text, sizeof text), 7u);
    EXPECT_STREQ(text, "Tue Mar");
    dos_clock_unfix();
}

}  // namespace
