/* mathops.h - integer arithmetic helpers */
#ifndef MATHOPS_H
#define MATHOPS_H

long add_all(const long *values, int count);
long gcd(long a, long b);
int parse_long(const char *text, long *value);

#endif
