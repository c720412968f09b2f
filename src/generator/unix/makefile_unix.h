// The makefile for make and a Unix C compiler: LF line ends, file names as
// on disk, dependencies through the includes of the included headers.
#pragma once
#include "generator/format.h"

// The longest setting the panel takes for this format: room for real flags.
constexpr std::int16_t UNIX_SETTING_LENGTH = 255;
// The panel's starting values for this format.
extern const MakeSettings unix_default_settings;
// The format's table, named "unix": --unix chooses it.
extern const MakeFormat gen_unix_format;
// Writes text to output as one word of a command line, as the rules write names.
void gen_unix_write_command_name(MakeOutput *output, const char *text);
