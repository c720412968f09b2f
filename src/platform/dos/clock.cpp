// Date and time text from the local clock, or from the time a test fixed.
#include "platform/dos/clock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {
// Formats a broken-down time as fixed English text, taken from the system clock or from a stored
// time that replaces it while a flag is set. Fixing the clock computes the weekday itself, and
// that state is shared by the whole process until it is unfixed.
const char *const WEEKDAYS[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const MONTHS[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool g_fixed = false;
std::tm g_fixed_time{};

// Day of the week (0 = Sunday) of a Gregorian date, month 1 to 12.
int weekday(int year, int month, int day)
{
    static const int offsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3)
        year -= 1;
    int w = (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
    return w < 0 ? w + 7 : w;
}
// The time SOURCE_DATE_EPOCH names, in UTC, when it is set to a plain
// number of seconds since 1970 (as reproducible builds set it).
bool source_date_epoch(std::tm *out)
{
    const char *text = std::getenv("SOURCE_DATE_EPOCH");
    if (text == nullptr || *text < '0' || *text > '9')
        return false;
    errno = 0;
    char *end = nullptr;
    unsigned long long seconds = std::strtoull(text, &end, 10);
    auto t = static_cast<std::time_t>(seconds);
    if (errno != 0 || *end != '\0' || t < 0 || static_cast<unsigned long long>(t) != seconds)
        return false;
    return gmtime_r(&t, out) != nullptr && out->tm_year <= 9999 - 1900;
}
}  // namespace

std::size_t dos_date_time(char *text, std::size_t size)
{
    std::tm now{};
    if (g_fixed) {
        now = g_fixed_time;
    } else if (!source_date_epoch(&now)) {
        std::time_t t = std::time(nullptr);
        if (localtime_r(&t, &now) == nullptr)
            now = std::tm{};
    }
    int wday = now.tm_wday >= 0 && now.tm_wday < 7 ? now.tm_wday : 0;
    int mon = now.tm_mon >= 0 && now.tm_mon < 12 ? now.tm_mon : 0;
    int n = std::snprintf(text, size, "%s %s %02d %02d:%02d:%02d %4d\n", WEEKDAYS[wday], MONTHS[mon], now.tm_mday,
                          now.tm_hour, now.tm_min, now.tm_sec, now.tm_year + 1900);
    if (n < 0)
        n = 0;
    if (size == 0)
        return 0;
    return static_cast<std::size_t>(n) < size ? static_cast<std::size_t>(n) : size - 1;
}

void dos_clock_fix(int year, int month, int day, int hour, int minute, int second)
{
    g_fixed_time = std::tm{};
    g_fixed_time.tm_year = year - 1900;
    g_fixed_time.tm_mon = month - 1;
    g_fixed_time.tm_mday = day;
    g_fixed_time.tm_hour = hour;
    g_fixed_time.tm_min = minute;
    g_fixed_time.tm_sec = second;
    // The month check guards the offsets table in weekday.
    g_fixed_time.tm_wday = (month >= 1 && month <= 12) ? weekday(year, month, day) : 0;
    g_fixed = true;
}

void dos_clock_unfix() { g_fixed = false; }
