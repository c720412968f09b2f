// The sorted file lists: insertion in byte order without duplicates (quick
// for a name that sorts last), lookup, removal and the names to open files
// by. Every record that joins an inventory or leaves a list is reported to
// the watch (the DOS scan's name index), so that it never holds a freed one.
#include "generator/file_list.h"

#include <cstring>

#include "generator/messages.h"
#include "generator/state.h"
#include "support/mem.h"

namespace {

void upcase(char *text)
{
    for (char *p = text; *p != '\0'; ++p)
        if (*p >= 'a' && *p <= 'z')
            *p = static_cast<char>(*p - 'a' + 'A');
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
// usual case, a name that sorts after every other, needs no walk: a cache
// of the lists' own, dropped whenever one of the two records leaves.
FileNode *g_tail_head = nullptr;
FileNode *g_tail_last = nullptr;

// The index told of the lists' changes, set once by the index itself: a
// seam (the index is the DOS scan's), not state of a run.
const ListWatch *g_watch = nullptr;

void discard(FileNode *record)
{
    if (record == g_tail_head || record == g_tail_last)
        g_tail_head = g_tail_last = nullptr;
    if (g_watch != nullptr)
        g_watch->leaving(record);
    gen_free_list(record->angle_includes);
    gen_free_list(record->quoted_includes);
    mem_free(record->name);
    mem_free(record->disk_name);
    mem_free(record);
}

// The sorted insertion; disk_name, when given, is kept as the new record's
// spelling on disk, and *held, when asked for, tells whether the list held
// the name already. The checks against the head and the last record come
// first; only a name that sorts between them walks the list, once.
FileNode *insert_node(FileNode *list, char *text, const char *disk_name, bool *held = nullptr)
{
    upcase(text);
    if (held != nullptr)
        *held = true;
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

    if (held != nullptr)
        *held = false;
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
    *record = FileNode{name, 0, nullptr, nullptr, nullptr, disk, before, 0, 0};
    if ((disk_name != nullptr || list == run_state.inventory) && g_watch != nullptr)
        g_watch->joined();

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

}  // namespace

void gen_watch_lists(const ListWatch *watch) { g_watch = watch; }

FileNode *gen_insert_sorted(FileNode *list, char *text) { return insert_node(list, text, nullptr); }

FileNode *gen_insert_found(FileNode *list, char *text, const char *disk_name, bool *held)
{
    return insert_node(list, text, disk_name, held);
}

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

FileNode *gen_remove_member(FileNode *list, FileNode *record)
{
    FileNode *before = record->prev;
    if (before == nullptr && record != list)
        return gen_remove_node(list, record);
    if (before == nullptr)
        list = record->next;
    else
        before->next = record->next;
    if (record->next != nullptr)
        record->next->prev = before;
    discard(record);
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

const char *gen_open_name(const FileNode *record)
{
    return record->disk_name != nullptr ? record->disk_name : record->name;
}

const char *gen_disk_name(const char *name)
{
    FileNode *record = gen_find_node(run_state.inventory, name);
    return record != nullptr ? gen_open_name(record) : name;
}
