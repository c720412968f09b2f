/* wordcnt.c - counts lines, words and commas of its input */
#include <stdio.h>
#include <string.h>
#include "strutil.h"
#include "report.h"

int main(void)
{
    char line[LINE_MAX_LEN];
    long lines = 0, words = 0, commas = 0;
    while (fgets(line, sizeof line, stdin) != NULL) {
        char *parts[MAX_WORDS];
        trim_newline(line);
        lines++;
        /* Must come before split_words, whose strtok ends the first word with a zero byte: after
           splitting "a b,c", count_chars would stop at "a" and miss the comma. */
        commas += (long)count_chars(line, ',');
        words += split_words(line, parts, MAX_WORDS);
    }
    report_number("lines", lines);
    report_number("words", words);
    report_number("commas", commas);
    report_line("done");
    return 0;
}
