/* report.c - printing results */
#include <stdio.h>
#include "report.h"

void report_number(const char *label, long value)
{
    /* Labels are padded to 12 columns; longer ones print whole. */
    printf("%-12s %ld\n", label, value);
}

void report_line(const char *text)
{
    puts(text);
}
