// The DOS makefile: CR LF line ends, upper-case names, TCC, LINK and LIB, in
// the first free TMPn.$$$.
#pragma once
#include <cstddef>

#include "generator/format.h"

// The panel's starting values for this format.
extern const MakeSettings dos_default_settings;
// The format's table, named "dos": the one the run uses unless the command
// line chose another.
extern const MakeFormat gen_dos_format;

// The name without drive, directory and extension, cut to size - 1 bytes.
void gen_base_name(const char *name, char *base, std::size_t size);
