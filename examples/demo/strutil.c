/* strutil.c - small string helpers */
#include <string.h>
#include "strutil.h"

int split_words(char *line, char **words, int max_words)
{
    int n = 0;
    char *p = strtok(line, " \t");
    while (p != NULL && n < max_words) {
        words[n++] = p;
        p = strtok(NULL, " \t");
    }
    return n;
}

void trim_newline(char *line)
{
    size_t len = strlen(line);
    /* Looping removes both characters of a CR LF ending; the length test stops at an empty line. */
    while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r'))
        line[--len] = '\0';
}

size_t count_chars(const char *text, char c)
{
    size_t n = 0;
    for (; *text != '\0'; text++)
        if (*text == c)
            n++;
    return n;
}
