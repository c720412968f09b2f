// Fatal error reporting for library misuse.
#pragma once
#include <cstdint>

constexpr int EXIT_FATAL = 99;

// Puts the cursor home, resets the driver, prints the code (and the detail
// when it is not 0) and ends the process with EXIT_FATAL.
[[noreturn]] void fatal_error(std::int16_t code, std::int16_t detail);
