// The makefile formats braxol writes, found by name as the command line
// names them. This table is the one place outside the format folders that
// knows which formats there are.
#pragma once

struct MakeFormat;

// Every format, then null.
extern const MakeFormat *const gen_formats[];

// The format of that name, or null when there is none.
const MakeFormat *gen_find_format(const char *name);
