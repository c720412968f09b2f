// The include scan: each file's #include names recorded in its lists, and
// every file so named taken out of the inventory.
#pragma once
#include <cstddef>

struct FileNode;
struct MakeSettings;

// The scan buffer (run_state.scan_buffer) holds one whole source and the
// NUL after it, so the DOS format takes no larger source.
constexpr std::size_t SCAN_BUFFER_SIZE = 65534;
constexpr long MAX_SOURCE_SIZE = static_cast<long>(SCAN_BUFFER_SIZE) - 1;
constexpr std::size_t MAX_INCLUDE_NAME = 255;

// Allocates run_state.scan_buffer unless it is there; aborts when it cannot.
// The format takes it at the start of the directory search.
void gen_scan_take_buffer();
// Reads the record's file into the scan buffer and scans it. Returns the
// record that follows it in the inventory once the scan is done, which is
// also right when the file named itself and its record is gone.
FileNode *gen_scan_file(FileNode *record);
// The DOS scan: gen_scan_file on each record of the run's inventory in
// turn, in the walk's order; returns what is left of the inventory.
FileNode *gen_scan_inventory(FileNode *inventory, const MakeSettings *settings);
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
