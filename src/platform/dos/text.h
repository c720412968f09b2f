// Text streams: a file read as DOS text, carriage returns dropped and the
// text ended by the first Ctrl-Z byte.
#pragma once

struct DosText;

constexpr int DOS_TEXT_END = -1;

// Null when the file cannot be opened (errno set) or no memory is left.
DosText *dos_text_open(const char *name);
// The next byte (0 to 255), or DOS_TEXT_END at the end of the text.
int dos_text_getc(DosText *text);
void dos_text_close(DosText *text);
