// The hash table of entry indices, over entries kept in a Grow: keys found
// after every growth, whatever the hash, and a failed growth that changes
// nothing.
#include "support/hash_slots.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>

#include "support/grow.h"
#include "testlib/mem_fault.h"

namespace {

// A file as the closure and the name index keep one: its name, its device
// and inode.
struct Entry {
    char name[24];
    std::uint64_t dev;
    std::uint64_t ino;
};

Entry entry(unsigned i)
{
    Entry e{};
    std::snprintf(e.name, sizeof e.name, "f%u.c", i);
    e.dev = 3 + i % 5;
    e.ino = 1000 + i;
    return e;
}

using HashOf = std::uint64_t (*)(const Entry &);

std::uint64_t by_name(const Entry &e) { return hash_bytes(e.name, std::strlen(e.name)); }
std::uint64_t by_ids(const Entry &e) { return hash_ids(e.dev, e.ino); }
std::uint64_t all_in_slot_0(const Entry &) { return 0; }
std::uint64_t all_in_the_last_slot(const Entry &) { return ~std::uint64_t{0}; }  // each probe wraps

// A table of entries the way its users build one: room first, then the slot,
// then the entry.
struct Table {
    HashOf hash;
    HashSlots slots;
    Grow<Entry> entries;

    static bool same(const Entry &a, const Entry &b)
    {
        return std::strcmp(a.name, b.name) == 0 && a.dev == b.dev && a.ino == b.ino;
    }
    // The index of the entry equal to e, added when absent; -1 when memory runs out.
    long insert(const Entry &e)
    {
        if (!hash_slots_room(slots, [&](std::size_t i) { return hash(entries[i]); }))
            return -1;
        std::uint32_t *slot = hash_slot_of(slots, hash(e), [&](std::size_t i) { return same(entries[i], e); });
        if (*slot != 0)
            return *slot - 1;
        if (!entries.push(e))
            return -1;
        *slot = static_cast<std::uint32_t>(entries.size);
        ++slots.used;
        return static_cast<long>(entries.size - 1);
    }
    // The index of the entry equal to e, or -1.
    long find(const Entry &e) const
    {
        if (slots.slot == nullptr)
            return -1;
        std::uint32_t v = *hash_slot_of(slots, hash(e), [&](std::size_t i) { return same(entries[i], e); });
        return v == 0 ? -1 : static_cast<long>(v) - 1;
    }
    // Every entry is found at its own index.
    void expect_all_found() const
    {
        for (std::size_t i = 0; i < entries.size; ++i)
            ASSERT_EQ(find(entries[i]), static_cast<long>(i)) << entries[i].name;
    }
    void release()
    {
        slots.release();
        entries.release();
    }
};

TEST(HashSlots, EveryKeyIsFoundAfterEveryGrowthWhateverTheHash)
{
    const struct {
        const char *what;
        HashOf hash;
    } hashes[] = {
        {"names", by_name},
        {"device and inode", by_ids},
        {"one hash for all, slot 0", all_in_slot_0},
        {"one hash for all, the last slot", all_in_the_last_slot},
    };
    constexpr unsigned keys = 1500;
    for (const auto &h : hashes) {
        SCOPED_TRACE(h.what);
        Table t{h.hash, {}, {}};
        std::size_t slots_before = 0;
        int tables = 0;
        for (unsigned i = 0; i < keys; ++i) {
            ASSERT_EQ(t.insert(entry(i)), static_cast<long>(i));
            if (t.slots.mask + 1 != slots_before) {
                slots_before = t.slots.mask + 1;
                ++tables;
                t.expect_all_found();
            }
        }
        EXPECT_EQ(tables, 6);  // 64 slots, then doubled up to 2048
        EXPECT_EQ(t.slots.used, keys);
        EXPECT_LE(t.slots.used * 4, (t.slots.mask + 1) * 3);
        t.expect_all_found();

        EXPECT_EQ(t.insert(entry(77)), 77) << "a key already there is found, not added";
        EXPECT_EQ(t.entries.size, keys);
        for (unsigned i = keys; i < keys + 50; ++i)
            EXPECT_EQ(t.find(entry(i)), -1) << i;
        Entry other_inode = entry(5);
        other_inode.ino += 1;
        EXPECT_EQ(t.find(other_inode), -1);
        t.release();
    }
}

TEST(HashSlots, AFailedGrowthLeavesTheTableUsableAndUnchanged)
{
    // 48 entries fill 64 slots as far as they go, so the next entry needs a
    // larger table; at 64 entries the table has room and the entry array
    // none.
    const struct {
        const char *what;
        unsigned filled;
    } cases[] = {
        {"the first table", 0},
        {"a larger table", 48},
        {"a larger entry array", 64},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Table t{by_name, {}, {}};
        for (unsigned i = 0; i < c.filled; ++i)
            ASSERT_EQ(t.insert(entry(i)), static_cast<long>(i));
        const std::uint32_t *slot = t.slots.slot;
        const std::size_t mask = t.slots.mask;
        const Entry *data = t.entries.data;

        mem_fail_nth(1);
        EXPECT_EQ(t.insert(entry(c.filled)), -1);
        mem_fail_off();
        EXPECT_EQ(t.slots.slot, slot);
        EXPECT_EQ(t.slots.mask, mask);
        EXPECT_EQ(t.slots.used, c.filled);
        EXPECT_EQ(t.entries.data, data);
        EXPECT_EQ(t.entries.size, c.filled);
        t.expect_all_found();
        EXPECT_EQ(t.find(entry(c.filled)), -1);

        for (unsigned i = c.filled; i < c.filled + 100; ++i)
            ASSERT_EQ(t.insert(entry(i)), static_cast<long>(i)) << "and it goes on once memory is there";
        t.expect_all_found();
        t.release();
    }
}

TEST(HashSlots, TheHashesSpreadNeighbouringKeysOverTheLowBits)
{
    // 4096 keys over 4096 values of the low 12 bits: a random spread leaves
    // about 2589 distinct; a hash that keeps its variety in the high bits,
    // or ignores one of its numbers, leaves far fewer.
    const struct {
        const char *what;
        std::uint64_t (*hash)(unsigned i);
    } families[] = {
        {"names f0.c, f1.c, ...",
         [](unsigned i) {
             char name[16];
             int len = std::snprintf(name, sizeof name, "f%u.c", i);
             return hash_bytes(name, static_cast<std::size_t>(len));
         }},
        {"names of one length",
         [](unsigned i) {
             char name[16];
             int len = std::snprintf(name, sizeof name, "%05u", i);
             return hash_bytes(name, static_cast<std::size_t>(len));
         }},
        {"inodes on one device", [](unsigned i) { return hash_ids(2049, i); }},
        {"inodes 4096 apart", [](unsigned i) { return hash_ids(2049, std::uint64_t{i} << 12); }},
        {"devices with one inode", [](unsigned i) { return hash_ids(i, 12); }},
        {"devices 4096 apart", [](unsigned i) { return hash_ids(std::uint64_t{i} << 12, 12); }},
    };
    for (const auto &f : families) {
        std::set<std::uint64_t> low;
        for (unsigned i = 0; i < 4096; ++i)
            low.insert(f.hash(i) & 4095);
        EXPECT_GT(low.size(), 2400u) << f.what;
    }
}

}  // namespace
