// The local date and time as text, with a fixed clock for tests.
#pragma once
#include <cstddef>

// Writes the local time as "%s %s %02d %02d:%02d:%02d %4d\n" (weekday,
// month, day, hours, minutes, seconds, year), e.g. "Tue Mar 01 10:04:05 1988\n".
// With SOURCE_DATE_EPOCH set to a number of seconds since 1970, that time in
// UTC instead (any other value of it is passed over).
// Returns the text's length, cut to size - 1 bytes when it does not fit.
std::size_t dos_date_time(char *text, std::size_t size);

// From now on the clock reads this local time (month 1 to 12).
void dos_clock_fix(int year, int month, int day, int hour, int minute, int second);
// Back to the real clock.
void dos_clock_unfix();
