// The inventory's hash index: the records of run_state.inventory in an
// array, with a table of their places by name (support/hash_slots.h), built
// when first needed and kept while the inventory only loses records (a
// record that leaves has null in its place); any record joining an
// inventory makes it stale. The file lists tell the index of both through
// their watch (gen_watch_lists); the index reads the records' names and
// links and calls nothing there.
#include "generator/dos/name_index.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "generator/file_list.h"
#include "generator/state.h"
#include "support/grow.h"
#include "support/hash_slots.h"

namespace {

constexpr std::size_t INDEX_MIN_RECORDS = 32;  // smaller inventories are just walked

// One record's place in the index; null once the record has left.
struct Entry {
    FileNode *record;
};

// The index with what tells whether it still fits the inventory.
struct NameIndex {
    Grow<Entry> records;
    HashSlots places;               // each record's place in records, by name
    const FileNode *head;           // the inventory it was built for
    unsigned long stamp;            // inventory_stamp when it was built
    unsigned long inventory_stamp;  // changes whenever a record joins an inventory
};
// Kept here between the scan's lookups, and beyond the run's phases: the
// lists report to it whoever calls them.
NameIndex g_index = {{}, {}, nullptr, 0, 1};

std::uint64_t hash_name(const char *name) { return hash_bytes(name, std::strlen(name)); }

bool index_current()
{
    return g_index.places.slot != nullptr && g_index.head == run_state.inventory &&
           g_index.stamp == g_index.inventory_stamp;
}

void index_drop()
{
    g_index.records.release();
    g_index.places.release();
}

void record_joined() { ++g_index.inventory_stamp; }

void record_leaving(FileNode *record)
{
    if (g_index.places.slot == nullptr)
        return;
    if (record == g_index.head)
        g_index.head = record->next;  // what the removal makes the new head
    const std::uint32_t *place = hash_slot_of(g_index.places, hash_name(record->name), [record](std::uint32_t i) {
        return g_index.records[i].record == record;
    });
    if (*place != 0)
        g_index.records[*place - 1].record = nullptr;
}

const ListWatch INDEX_WATCH = {.joined = record_joined, .leaving = record_leaving};

bool index_build()
{
    std::size_t count = 0;
    for (FileNode *p = run_state.inventory; p != nullptr; p = p->next)
        ++count;
    if (count < INDEX_MIN_RECORDS)
        return false;
    gen_watch_lists(&INDEX_WATCH);
    index_drop();
    if (!g_index.records.reserve(count))
        return false;
    auto hash_of = [](std::uint32_t i) { return hash_name(g_index.records[i].record->name); };
    for (FileNode *p = run_state.inventory; p != nullptr; p = p->next) {
        if (!hash_slots_room(g_index.places, hash_of)) {
            index_drop();
            return false;
        }
        // The inventory holds each name once: the first free slot is its own.
        std::uint32_t *place = hash_slot_of(g_index.places, hash_name(p->name), [](std::uint32_t) { return false; });
        *place = static_cast<std::uint32_t>(g_index.records.size + 1);
        ++g_index.places.used;
        g_index.records[g_index.records.size++] = {p};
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
    const std::uint32_t *place = hash_slot_of(g_index.places, hash_name(name), [name](std::uint32_t i) {
        const FileNode *p = g_index.records[i].record;
        return p != nullptr && std::strcmp(p->name, name) == 0;
    });
    return *place != 0 ? g_index.records[*place - 1].record : nullptr;
}
