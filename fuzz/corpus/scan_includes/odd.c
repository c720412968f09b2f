#include "unterminated
#include <a.h
#include ""
#include "a$b.h"
#inc "a.h"
