// fatal_error: the one way library misuse ends the program.
#include "display/fatal.h"

#include <cstdio>
#include <cstdlib>

#include "display/driver.h"

void fatal_error(std::int16_t code, std::int16_t detail)
{
    drv_set_cursor(0, 0);
    drv_reset();
    if (detail == 0)
        std::printf("                      %d.", code);
    else
        std::printf("                      %d                  %d.", code, detail);
    std::exit(EXIT_FATAL);
}
