// The per-file question "INSTRUCTIONS FOR".
#pragma once
#include <cstdint>

struct FileNode;
struct MakeFormat;

// Asks "INSTRUCTIONS FOR" the record's file, named as the format shows it,
// with the answers the format offers, until the user chooses one other than
// View (ProjectLibrary, ExeProgram, Ignore, or TestProgram where offered);
// VIEW shows the file and asks again. Each time the highlight starts on
// first (a disposition; 0 or any value not offered starts it on the first
// item).
std::int16_t gen_ask_disposition(const FileNode *record, const MakeFormat *format, std::int16_t first);
