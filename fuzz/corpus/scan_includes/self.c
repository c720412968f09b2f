#include "main.c"
#include "MAIN.C"
#include "x39.h"
