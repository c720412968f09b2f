// For tests of braxol --unix makefiles: the first line and the record taken
// off, so that what lies between reads as the rules alone.
#pragma once
#include <string>

#include <gtest/gtest.h>

#include "generator/unix/unix_rerun.h"
#include "support/crc32.h"

// Whether bytes start with braxol's first line and its checksum is that of
// every byte after it.
inline bool unix_checksum_holds(const std::string &bytes)
{
    std::size_t end = bytes.find('\n');
    if (end == std::string::npos || end + 1 != UNIX_FIRST_LINE_LENGTH)
        return false;
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x",
                  static_cast<unsigned>(crc32_update(0, bytes.data() + end + 1, bytes.size() - end - 1)));
    return bytes.compare(UNIX_CHECKSUM_AT, 8, hex) == 0 &&
           bytes.compare(0, 35, "# written by braxol --unix: format ") == 0;
}

inline const char UNIX_RECORD_START[] = "\n# braxol --unix starts its next run here from the lines below.\n";

// bytes with the first line's checksum and, with seal, the record's on its
// end line made to fit what they hold now, as a forger would.
inline std::string unix_resealed(std::string bytes, bool seal = true)
{
    char hex[9];
    std::size_t start = bytes.rfind(UNIX_RECORD_START);
    std::size_t end = bytes.rfind("\n# end crc32 ");
    if (seal && start != std::string::npos && end != std::string::npos && end > start) {
        std::snprintf(hex, sizeof hex, "%08x",
                      static_cast<unsigned>(crc32_update(0, bytes.data() + start + 1, end - start)));
        bytes.replace(end + 13, 8, hex);
    }
    std::snprintf(hex, sizeof hex, "%08x",
                  static_cast<unsigned>(
                      crc32_update(0, bytes.data() + UNIX_FIRST_LINE_LENGTH, bytes.size() - UNIX_FIRST_LINE_LENGTH)));
    bytes.replace(UNIX_CHECKSUM_AT, 8, hex);
    return bytes;
}

inline const char UNIX_WATCH_START[] = "# Each make run names on standard error";

// The watch over the directory alone: from its comment to the blank lines
// after it; empty when there is none.
inline std::string unix_watch(const std::string &bytes)
{
    std::size_t start = bytes.find(UNIX_WATCH_START);
    if (start == std::string::npos)
        return "";
    std::size_t end = bytes.find("\n\n", start);
    return bytes.substr(start, end == std::string::npos ? std::string::npos : end + 3 - start);
}

// The makefile without its first line, its watch and its record, once the
// checksum is checked.
inline std::string unix_rules(const std::string &bytes)
{
    EXPECT_TRUE(unix_checksum_holds(bytes)) << bytes;
    std::size_t record = bytes.rfind(UNIX_RECORD_START);
    EXPECT_NE(record, std::string::npos) << bytes;
    std::size_t start = bytes.find('\n') + 1;
    std::string rules = bytes.substr(start, record == std::string::npos ? std::string::npos : record - start);
    std::string watch = unix_watch(rules);
    EXPECT_FALSE(watch.empty()) << bytes;
    if (!watch.empty())
        rules.erase(rules.find(watch), watch.size());
    return rules;
}

// The record alone: from its first line to the end.
inline std::string unix_record(const std::string &bytes)
{
    std::size_t record = bytes.rfind(UNIX_RECORD_START);
    return record == std::string::npos ? "" : bytes.substr(record + 1);
}

// The rules without the compile_commands.json target and its program, which
// the compile_commands.json tests check on their own.
inline std::string unix_without_compdb(const std::string &rules)
{
    std::size_t start = rules.find("# The program that make compile_commands.json runs with awk.\n");
    const char end_text[] = "\telse rm -f \"$$tmp\"; exit 1; fi\n\n";
    std::size_t end = rules.find(end_text, start);
    EXPECT_NE(end, std::string::npos) << rules;
    if (start == std::string::npos || end == std::string::npos)
        return rules;
    return rules.substr(0, start) + rules.substr(end + sizeof end_text - 1);
}
