/* calc.c - adds the numbers given on each input line and prints their gcd */
#include <stdio.h>
#include "config.h"
#include "mathops.h"
#include "strutil.h"
#include "report.h"

int main(void)
{
    char line[LINE_MAX_LEN];
    while (fgets(line, sizeof line, stdin) != NULL) {
        char *words[MAX_WORDS];
        long values[MAX_WORDS];
        int n, i, count = 0;
        trim_newline(line);
        n = split_words(line, words, MAX_WORDS);
        for (i = 0; i < n; i++)
            if (parse_long(words[i], &values[count]))
                count++;
        report_number("sum", add_all(values, count));
        if (count >= 2)
            report_number("gcd", gcd(values[0], values[1]));
    }
    return 0;
}
