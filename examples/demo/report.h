/* report.h - printing results */
#ifndef REPORT_H
#define REPORT_H

void report_number(const char *label, long value);
void report_line(const char *text);

#endif
