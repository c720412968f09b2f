// The include scan: each file's #include names recorded in its lists, and
// every file so named taken out of the inventory.
#pragma once
#include <cstddef>

struct FileNode;
struct MakeFormat;

constexpr std::size_t SCAN_BUFFER_SIZE = 65534;  // the scan buffer's first size
constexpr std::size_t MAX_INCLUDE_NAME = 255;

// Allocates run_state.scan_buffer unless it is there; aborts when it cannot.
void gen_scan_take_buffer();
// Reads the record's file into the scan buffer, grown as needed up to the
// format's largest source, and scans it; the scan's pop-up and an open error
// name the file as the format shows it. Records the question's first answer
// for the text on the record. Returns the record that follows it in the
// inventory once the scan is done, which is also right when the file named
// itself and its record is gone.
FileNode *gen_scan_file(FileNode *record, const MakeFormat *format);

// What gen_read_text did.
enum class ScanRead { Done, ReadError, NoMemory };
// Reads the open file from where it stands into *buffer, *size bytes long
// (none when 0), at most limit bytes, growing the buffer with mem_realloc
// only when it is full and the file has a byte more; ends the text with a NUL
// and leaves its length in *got. The reads ask for what fits and stop at the
// first that gives less, so a file shorter than the buffer is read by one.
// A failed read or growth leaves the buffer as it stands, *size bytes long.
ScanRead gen_read_text(int handle, std::size_t limit, unsigned char **buffer, std::size_t *size, std::size_t *got);
// Records the include names of text (NUL-terminated) in record's lists and
// takes every named record out of the inventory; returns as gen_scan_file.
FileNode *gen_scan_includes(FileNode *record, const char *text);
// The first "#include" at or after from (inside text) that starts a
// directive: at the very start of text, or after a byte outside 0x20-0x7E.
const char *gen_next_directive(const char *text, const char *from);
// The name of the directive that starts at directive (its '#'), or an empty
// text; the text lives until the next call.
char *gen_quoted_name(const char *directive);
char *gen_angle_name(const char *directive);
