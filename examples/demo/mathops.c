/* mathops.c - integer arithmetic helpers */
#include <stdlib.h>
#include <errno.h>
#include "mathops.h"

long add_all(const long *values, int count)
{
    long sum = 0;
    int i;
    for (i = 0; i < count; i++)
        sum += values[i];
    return sum;
}

long gcd(long a, long b)
{
    if (a < 0)
        a = -a;
    if (b < 0)
        b = -b;
    while (b != 0) {
        long t = a % b;
        a = b;
        b = t;
    }
    return a;
}

int parse_long(const char *text, long *value)
{
    char *end;
    errno = 0;
    *value = strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0';
}
