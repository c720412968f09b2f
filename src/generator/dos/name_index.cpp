// The inventory's hash index: open addressing over run_state.inventory by
// name, built when first needed and kept while the inventory only loses
// records (they leave tombstones); any record joining an inventory makes it
// stale. The index and the file lists of file_list.cpp are one object in two
// parts: the lists tell the index of every record that joins or leaves; the
// index reads the records' names and links and calls nothing there.
#include "generator/dos/name_index.h"

#include <cstddef>
#include <cstring>

#include "generator/file_list.h"
#include "generator/state.h"
#include "support/mem.h"

namespace {

constexpr std::size_t INDEX_MIN_RECORDS = 32;  // smaller inventories are just walked

// The index with what tells whether it still fits the inventory.
struct NameIndex {
    FileNode **slots;
    std::size_t capacity;           // a power of two, at least twice the records
    FileNode *head;                 // the inventory it was built for
    unsigned long stamp;            // inventory_stamp when it was built
    unsigned long inventory_stamp;  // changes whenever a record joins an inventory
    FileNode tombstone;             // stands in a slot whose record has left
};
NameIndex g_index = {nullptr, 0, nullptr, 0, 1, {}};
FileNode *const TOMBSTONE = &g_index.tombstone;

std::size_t hash_name(const char *name)
{
    std::size_t h = 2166136261u;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p != 0; ++p)
        h = (h ^ *p) * 16777619u;
    return h;
}

bool index_current()
{
    return g_index.slots != nullptr && g_index.head == run_state.inventory && g_index.stamp == g_index.inventory_stamp;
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
        // NOLINTNEXTLINE(bugprone-sizeof-expression): a table of pointers
        auto *slots = static_cast<FileNode **>(mem_alloc(capacity * sizeof(FileNode *)));
        if (slots == nullptr)
            return false;
        mem_free(g_index.slots);
        g_index.slots = slots;
        g_index.capacity = capacity;
    }
    std::memset(g_index.slots, 0, g_index.capacity * sizeof(FileNode *));  // NOLINT(bugprone-sizeof-expression)
    std::size_t mask = g_index.capacity - 1;
    for (FileNode *p = run_state.inventory; p != nullptr; p = p->next) {
        std::size_t i = hash_name(p->name) & mask;
        while (g_index.slots[i] != nullptr)
            i = (i + 1) & mask;
        g_index.slots[i] = p;
    }
    g_index.head = run_state.inventory;
    g_index.stamp = g_index.inventory_stamp;
    return true;
}

}  // namespace

FileNode *gen_index_find(const char *name)
{
    if (!index_current() && !index_build()) {
        for (FileNode *p = run_state.inventory; p != nullptr; p = p->next)
            if (std::strcmp(p->name, name) == 0)
                return p;
        return nullptr;
    }
    std::size_t mask = g_index.capacity - 1;
    for (std::size_t i = hash_name(name) & mask; g_index.slots[i] != nullptr; i = (i + 1) & mask) {
        FileNode *p = g_index.slots[i];
        if (p != TOMBSTONE && std::strcmp(p->name, name) == 0)
            return p;
    }
    return nullptr;
}

void gen_index_forget(FileNode *record)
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

void gen_index_invalidate() { ++g_index.inventory_stamp; }
