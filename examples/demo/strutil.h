/* strutil.h - small string helpers */
#ifndef STRUTIL_H
#define STRUTIL_H

#include <stddef.h>
#include "config.h"

/* The stored words point into line, which is modified and must outlive them. */
int split_words(char *line, char **words, int max_words);
void trim_newline(char *line);
size_t count_chars(const char *text, char c);

#endif
