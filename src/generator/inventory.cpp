// The source inventory: sorted FileNode lists, the directory search and the
// include scan that drops every included file.
#include "generator/inventory.h"

#include <cerrno>
#include <cstring>

#include "dialog/place.h"
#include "dialog/status.h"
#include "generator/state.h"
#include "platform/dos/file.h"
#include "platform/dos/find.h"
#include "support/mem.h"
#include "window/border.h"

namespace {

constexpr std::size_t MESSAGE_SIZE = 1100;
constexpr std::size_t DISK_NAME_MAX = 255;

void upcase(char *text)
{
    for (char *p = text; *p != '\0'; ++p)
        if (*p >= 'a' && *p <= 'z')
            *p = static_cast<char>(*p - 'a' + 'A');
}

// Whether the name holds a byte that a makefile cannot carry in a file name:
// a control byte, or a blank or one of make's own signs # : ; = %.
bool unusable_name(const char *name)
{
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p != 0; ++p)
        if (*p < 0x20 || *p == 0x7F || std::strchr(" #:;=%", *p) != nullptr)
            return true;
    return false;
}

char *copy_text(const char *text)
{
    std::size_t len = std::strlen(text);
    auto *copy = static_cast<char *>(mem_alloc(len + 2));
    if (copy != nullptr)
        std::memcpy(copy, text, len + 1);
    return copy;
}

// The last record of the list most recently inserted into, so that the
// usual case, a name that sorts after every other, needs no walk.
FileNode *g_tail_head = nullptr;
FileNode *g_tail_last = nullptr;

// A hash index over run_state.inventory for the scan's lookups, built when
// first needed and kept while the inventory only loses records.
constexpr std::size_t INDEX_MIN_RECORDS = 32;  // smaller inventories are just walked
FileNode g_tombstone_record{};
FileNode *const TOMBSTONE = &g_tombstone_record;
struct InventoryIndex {
    FileNode **slots;
    std::size_t capacity;  // a power of two, at least twice the records
    FileNode *head;        // the inventory it was built for
    unsigned long stamp;
};
InventoryIndex g_index = {nullptr, 0, nullptr, 0};
unsigned long g_inventory_stamp = 1;  // changes whenever a record joins an inventory

std::size_t hash_name(const char *name)
{
    std::size_t h = 2166136261u;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p != 0; ++p)
        h = (h ^ *p) * 16777619u;
    return h;
}

bool index_current()
{
    return g_index.slots != nullptr && g_index.head == run_state.inventory && g_index.stamp == g_inventory_stamp;
}

void index_forget(FileNode *record)
{
    if (g_index.slots == nullptr)
        return;
    if (record == g_index.head)
        g_index.head = record->next;  // what the removal makes the new head
    std::size_t mask = g_index.capacity - 1;
    for (std::size_t i = hash_name(record->name) & mask; g_index.slots[i] != nullptr; i = (i + 1) & mask) {
        if (g_index.slots[i] == record) {
            g_index.slots[i] = TOMBSTONE;
            return;
        }
    }
}

bool index_build()
{
    std::size_t count = 0;
    for (FileNode *p = run_state.inventory; p != nullptr; p = p->next)
        ++count;
    if (count < INDEX_MIN_RECORDS)
        return false;
    std::size_t capacity = 64;
    while (capacity < 2 * count)
        capacity *= 2;
    if (capacity > g_index.capacity) {
        auto *slots = static_cast<FileNode **>(mem_alloc(capacity * sizeof(FileNode *)));
        if (slots == nullptr)
            return false;
        mem_free(g_index.slots);
        g_index.slots = slots;
        g_index.capacity = capacity;
    }
    std::memset(g_index.slots, 0, g_index.capacity * sizeof(FileNode *));
    std::size_t mask = g_index.capacity - 1;
    for (FileNode *p = run_state.inventory; p != nullptr; p = p->next) {
        std::size_t i = hash_name(p->name) & mask;
        while (g_index.slots[i] != nullptr)
            i = (i + 1) & mask;
        g_index.slots[i] = p;
    }
    g_index.head = run_state.inventory;
    g_index.stamp = g_inventory_stamp;
    return true;
}

// gen_find_node on the inventory, through the index when there is one.
FileNode *inventory_find(const char *name)
{
    if (!index_current() && !index_build())
        return gen_find_node(run_state.inventory, name);
    std::size_t mask = g_index.capacity - 1;
    for (std::size_t i = hash_name(name) & mask; g_index.slots[i] != nullptr; i = (i + 1) & mask) {
        FileNode *p = g_index.slots[i];
        if (p != TOMBSTONE && std::strcmp(p->name, name) == 0)
            return p;
    }
    return nullptr;
}

void discard(FileNode *record)
{
    if (record == g_tail_head || record == g_tail_last)
        g_tail_head = g_tail_last = nullptr;
    index_forget(record);
    gen_free_list(record->angle_includes);
    gen_free_list(record->quoted_includes);
    mem_free(record->name);
    mem_free(record->disk_name);
    mem_free(record);
}

// The sorted insertion; disk_name, when given, is kept as the new record's
// spelling on disk. The checks against the head and the last record come
// first; only a name that sorts between them walks the list, once.
FileNode *insert_node(FileNode *list, char *text, const char *disk_name)
{
    upcase(text);
    FileNode *before = nullptr;  // the record to link the new one after; none: in front
    FileNode *last = nullptr;
    if (list != nullptr) {
        int c = std::strcmp(text, list->name);
        if (c == 0)
            return list;
        if (c > 0) {
            last = list == g_tail_head ? g_tail_last : gen_last_node(list);
            int d = std::strcmp(text, last->name);
            if (d == 0)
                return list;
            if (d > 0) {
                before = last;
            } else {
                before = list;
                while ((c = std::strcmp(before->next->name, text)) < 0)
                    before = before->next;
                if (c == 0)
                    return list;
            }
        } else {
            last = list == g_tail_head ? g_tail_last : gen_last_node(list);
        }
    }

    auto *record = static_cast<FileNode *>(mem_alloc(sizeof(FileNode)));
    if (record == nullptr)
        gen_fail("MALLOC ERROR\n", EXIT_NODE_MEMORY);
    char *name = copy_text(text);
    char *disk = nullptr;
    if (name != nullptr && disk_name != nullptr) {
        disk = copy_text(disk_name);
        if (disk == nullptr) {
            mem_free(name);
            name = nullptr;
        }
    }
    if (name == nullptr) {
        mem_free(record);
        gen_fail("MALLOC ERROR\n", EXIT_NAME_MEMORY);
    }
    *record = FileNode{name, 0, nullptr, nullptr, nullptr, disk, before};
    if (disk_name != nullptr || list == run_state.inventory)
        ++g_inventory_stamp;

    FileNode *head = list;
    if (before == nullptr) {
        record->next = list;
        head = record;
    } else {
        record->next = before->next;
        before->next = record;
    }
    if (record->next != nullptr)
        record->next->prev = record;
    g_tail_head = head;
    g_tail_last = record->next == nullptr ? record : last;
    return head;
}

// Takes a record that is known to be in the inventory out of it, without
// the walk that gen_remove_node needs to find its predecessor.
void inventory_remove(FileNode *record)
{
    FileNode *before = record->prev;
    if (before == nullptr && record != run_state.inventory) {
        run_state.inventory = gen_remove_node(run_state.inventory, record);
        return;
    }
    if (before == nullptr)
        run_state.inventory = record->next;
    else
        before->next = record->next;
    if (record->next != nullptr)
        record->next->prev = before;
    discard(record);
}

void take_scan_buffer()
{
    if (run_state.scan_buffer != nullptr)
        return;
    run_state.scan_buffer = static_cast<unsigned char *>(mem_alloc(SCAN_BUFFER_SIZE));
    if (run_state.scan_buffer == nullptr)
        gen_abort("MALLOC ERROR\n");
}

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
    const char *end = directive + line;
    const char *last = static_cast<const char *>(std::memchr(first + 1, close, end - first - 1));
    if (last == nullptr)
        return buffer;
    std::size_t len = last - first - 1;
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

DosSearch g_search;  // kept here so that an exit during the search leaks nothing

}  // namespace

FileNode *gen_build_inventory()
{
    take_scan_buffer();
    FileNode *list = nullptr;
    list = gen_find_sources(list, "*.H");
    list = gen_find_sources(list, "*.C");
    if (list == nullptr)
        gen_fail("No C files were found", EXIT_NO_SOURCES);
    return list;
}

FileNode *gen_find_sources(FileNode *list, const char *pattern)
{
    if (dos_find_open(&g_search, pattern, 0xFF) != 0) {
        if (errno == ENOMEM)
            gen_fail("MALLOC ERROR\n", EXIT_NODE_MEMORY);
        return list;
    }
    char message[MESSAGE_SIZE];
    while (const DosEntry *entry = dos_find_next(&g_search)) {
        // A name that is all extension (".c") leaves its rules without a base name.
        if (unusable_name(entry->name) || std::strlen(entry->name) > DISK_NAME_MAX ||
            std::strrchr(entry->name, '.') == entry->name) {
            gen_compose(message, sizeof message, "%s has an unusable name, ignored\r\n", entry->name);
            gen_message(message);
            continue;
        }
        if (entry->size > MAX_SOURCE_SIZE) {
            gen_compose(message, sizeof message, "%s is too large, ignored\r\n", entry->name);
            gen_message(message);
            continue;
        }
        char text[DISK_NAME_MAX + 1];
        std::strcpy(text, entry->name);
        list = insert_node(list, text, entry->name);
    }
    dos_find_close(&g_search);
    return list;
}

FileNode *gen_insert_sorted(FileNode *list, char *text) { return insert_node(list, text, nullptr); }

FileNode *gen_find_node(FileNode *list, const char *name)
{
    for (FileNode *p = list; p != nullptr; p = p->next)
        if (std::strcmp(p->name, name) == 0)
            return p;
    return nullptr;
}

FileNode *gen_last_node(FileNode *list)
{
    if (list == nullptr)
        return nullptr;
    while (list->next != nullptr)
        list = list->next;
    return list;
}

FileNode *gen_remove_node(FileNode *list, FileNode *record)
{
    if (record == nullptr || list == nullptr)
        return list;
    if (list == record) {
        FileNode *head = record->next;
        if (head != nullptr)
            head->prev = nullptr;
        discard(record);
        return head;
    }
    for (FileNode *p = list; p->next != nullptr; p = p->next) {
        if (p->next == record) {
            p->next = record->next;
            if (record->next != nullptr)
                record->next->prev = p;
            discard(record);
            break;
        }
    }
    return list;
}

void gen_free_list(FileNode *list)
{
    while (list != nullptr) {
        FileNode *next = list->next;
        discard(list);
        list = next;
    }
}

FileNode *gen_scan_file(FileNode *record)
{
    char message[MESSAGE_SIZE];
    gen_compose(message, sizeof message, "Scanning %s", record->name);
    dlg_status(message, DLG_AUTO, DLG_AUTO, DLG_AUTO, DLG_AUTO, GEN_MESSAGE_ATTR, win_exploding_frame);

    take_scan_buffer();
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
    dlg_status(nullptr, DLG_AUTO, DLG_AUTO, DLG_AUTO, DLG_AUTO, GEN_MESSAGE_ATTR, win_exploding_frame);
    return next;
}

FileNode *gen_scan_includes(FileNode *record, const char *text)
{
    bool names_itself = false;
    for (const char *p = find_directive(text); p != nullptr; p = find_directive(p + 1)) {
        if (p != text) {
            unsigned char before = static_cast<unsigned char>(p[-1]);
            if (before >= 0x20 && before <= 0x7E)
                continue;
        }
        char *name = gen_quoted_name(p);
        if (name[0] != '\0') {
            if (unusable_name(name))
                continue;
            record->quoted_includes = gen_insert_sorted(record->quoted_includes, name);
        } else {
            name = gen_angle_name(p);
            if (name[0] == '\0' || unusable_name(name))
                continue;
            record->angle_includes = gen_insert_sorted(record->angle_includes, name);
        }
        FileNode *named = inventory_find(name);
        if (named == record)
            names_itself = true;  // taken out below, once its own scan is over
        else if (named != nullptr)
            inventory_remove(named);
    }
    FileNode *next = record->next;
    if (names_itself)
        inventory_remove(record);
    return next;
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

const char *gen_open_name(const FileNode *record)
{
    return record->disk_name != nullptr ? record->disk_name : record->name;
}

const char *gen_disk_name(const char *name)
{
    FileNode *record = gen_find_node(run_state.inventory, name);
    return record != nullptr ? gen_open_name(record) : name;
}
