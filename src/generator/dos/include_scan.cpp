// The include scan: each file read whole into the scan buffer, its
// #include "name" and #include <name> lines recorded in the record's lists,
// and every file so named taken out of the inventory.
#include "generator/dos/include_scan.h"

#include <cstring>

#include "generator/dos/name_index.h"
#include "generator/file_list.h"
#include "generator/makefile_bytes.h"
#include "generator/messages.h"
#include "generator/state.h"
#include "platform/dos/file.h"
#include "support/mem.h"

namespace {

// The name of a directive between open and close, both on the directive's
// own line, which must be ended.
char *delimited_name(const char *directive, char open, char close, char *buffer)
{
    buffer[0] = '\0';
    std::size_t line = std::strcspn(directive, "\r\n");
    if (directive[line] == '\0')
        return buffer;
    const char *first = static_cast<const char *>(std::memchr(directive, open, line));
    if (first == nullptr)
        return buffer;
    // first lies inside the line, so the bytes after it are a count.
    std::size_t after = line - static_cast<std::size_t>(first - directive) - 1;
    const char *last = static_cast<const char *>(std::memchr(first + 1, close, after));
    if (last == nullptr)
        return buffer;
    std::size_t len = static_cast<std::size_t>(last - first - 1);
    if (len == 0 || len > MAX_INCLUDE_NAME)
        return buffer;
    std::memcpy(buffer, first + 1, len);
    buffer[len] = '\0';
    return buffer;
}

// The first "#include" at or after text (strstr, but quicker on C text,
// where '#' is rare).
const char *find_directive(const char *text)
{
    static const char DIRECTIVE[] = "#include";
    for (const char *p = std::strchr(text, '#'); p != nullptr; p = std::strchr(p + 1, '#'))
        if (std::strncmp(p, DIRECTIVE, sizeof DIRECTIVE - 1) == 0)
            return p;
    return nullptr;
}

}  // namespace

void gen_scan_take_buffer()
{
    if (run_state.scan_buffer != nullptr)
        return;
    run_state.scan_buffer = static_cast<unsigned char *>(mem_alloc(SCAN_BUFFER_SIZE));
    if (run_state.scan_buffer == nullptr)
        gen_abort("MALLOC ERROR\n");
}

FileNode *gen_scan_file(FileNode *record)
{
    char message[GEN_MESSAGE_SIZE];
    gen_compose(message, sizeof message, "Scanning %s", record->name);
    gen_status(message);

    gen_scan_take_buffer();
    int handle = dos_open(gen_open_name(record));
    long got = -1;
    if (handle >= 0) {
        std::memset(run_state.scan_buffer, 0, SCAN_BUFFER_SIZE);
        got = dos_read(handle, run_state.scan_buffer, SCAN_BUFFER_SIZE - 1);
        dos_close(handle);
    }
    if (got < 0) {
        gen_compose(message, sizeof message, "OPEN ERROR on %s\r\n", record->name);
        gen_fail(message, EXIT_SOURCE_OPEN);
    }

    FileNode *next = gen_scan_includes(record, reinterpret_cast<const char *>(run_state.scan_buffer));
    gen_status(nullptr);
    return next;
}

FileNode *gen_scan_inventory(FileNode *inventory, const MakeSettings *)
{
    // gen_scan_file takes records out of the run's own inventory.
    run_state.inventory = inventory;
    FileNode *record = run_state.inventory;
    while (record != nullptr)
        record = gen_scan_file(record);
    return run_state.inventory;
}

FileNode *gen_scan_includes(FileNode *record, const char *text)
{
    bool names_itself = false;
    for (const char *p = gen_next_directive(text, text); p != nullptr; p = gen_next_directive(text, p + 1)) {
        char *name = gen_quoted_name(p);
        if (name[0] != '\0') {
            if (gen_unusable_name(name))
                continue;
            record->quoted_includes = gen_insert_sorted(record->quoted_includes, name);
        } else {
            name = gen_angle_name(p);
            if (name[0] == '\0' || gen_unusable_name(name))
                continue;
            record->angle_includes = gen_insert_sorted(record->angle_includes, name);
        }
        FileNode *named = gen_index_find(name);
        if (named == record)
            names_itself = true;  // taken out below, once its own scan is over
        else if (named != nullptr)
            run_state.inventory = gen_remove_member(run_state.inventory, named);
    }
    FileNode *next = record->next;
    if (names_itself)
        run_state.inventory = gen_remove_member(run_state.inventory, record);
    return next;
}

const char *gen_next_directive(const char *text, const char *from)
{
    for (const char *p = find_directive(from); p != nullptr; p = find_directive(p + 1)) {
        if (p == text)
            return p;
        unsigned char before = static_cast<unsigned char>(p[-1]);
        if (before < 0x20 || before > 0x7E)
            return p;
    }
    return nullptr;
}

char *gen_quoted_name(const char *directive)
{
    static char name[MAX_INCLUDE_NAME + 1];
    return delimited_name(directive, '"', '"', name);
}

char *gen_angle_name(const char *directive)
{
    static char name[MAX_INCLUDE_NAME + 1];
    return delimited_name(directive, '<', '>', name);
}
