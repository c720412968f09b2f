// The directory search that builds the inventory: every entry the DOS search
// gives for *.H and *.C, skipped with a message when its name or size will
// not do, inserted under its upper-cased name with its spelling on disk.
#include "generator/dir_search.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "generator/file_list.h"
#include "generator/format.h"
#include "generator/messages.h"
#include "generator/state.h"
#include "platform/dos/find.h"

namespace {

constexpr std::size_t DISK_NAME_MAX = 255;

DosSearch g_search;  // kept here so that an exit during the search leaks nothing

}  // namespace

FileNode *gen_build_inventory(const MakeFormat *format)
{
    format->before_search(run_state.format_state);
    FileNode *list = nullptr;
    list = gen_find_sources(list, "*.H", format);
    list = gen_find_sources(list, "*.C", format);
    if (list == nullptr)
        gen_fail("No C files were found", EXIT_NO_SOURCES);
    return list;
}

FileNode *gen_find_sources(FileNode *list, const char *pattern, const MakeFormat *format)
{
    if (dos_find_open(&g_search, pattern, 0xFF) != 0) {
        if (errno == ENOMEM)
            gen_fail("MALLOC ERROR\n", EXIT_NODE_MEMORY);
        // A directory that cannot be listed to its end would leave the
        // makefile without some of its files: no makefile is better.
        gen_fail("The directory cannot be read", EXIT_NO_SOURCES);
    }
    char message[GEN_MESSAGE_SIZE];
    while (const DosEntry *entry = dos_find_next(&g_search)) {
        // A name that is all extension (".c") leaves its rules without a base name.
        const char *why = format->unusable_name(entry->name);
        if (why != nullptr || std::strlen(entry->name) > DISK_NAME_MAX ||
            std::strrchr(entry->name, '.') == entry->name) {
            gen_compose(message, sizeof message, "%s has an unusable name", entry->name);
            std::size_t used = std::strlen(message);
            if (why != nullptr && why[0] != '\0')
                std::snprintf(message + used, sizeof message - used, " (%s)", why);
            used = std::strlen(message);
            std::snprintf(message + used, sizeof message - used, ", ignored%s", format->message_end);
            gen_message(message);
            continue;
        }
        if (entry->size > format->largest_source) {
            gen_compose(message, sizeof message, "%s is too large, ignored", entry->name);
            std::size_t used = std::strlen(message);
            std::snprintf(message + used, sizeof message - used, "%s", format->message_end);
            gen_message(message);
            continue;
        }
        char text[DISK_NAME_MAX + 1];
        std::strcpy(text, entry->name);
        bool held = false;
        list = gen_insert_found(list, text, entry->name, &held);
        if (held) {
            // Another file's name differs from this one only in letter case.
            gen_compose(message, sizeof message, "%s has the name of another file, ignored", entry->name);
            gen_message(message);
        }
    }
    dos_find_close(&g_search);
    return list;
}
