// HashSlots: an open-addressing table of entry indices on the allocator seam,
// for entries that live in an array beside it (a Grow, say). A slot holds the
// entry's index + 1; 0 is an empty slot. The table never removes an entry.
#pragma once
#include <cstddef>
#include <cstdint>

#include "support/mem.h"

struct HashSlots {
    std::uint32_t *slot = nullptr;
    std::size_t mask = 0;  // slots - 1; the count of slots is a power of two
    std::size_t used = 0;  // slots holding an entry, which the caller counts as it fills them
    void release()
    {
        mem_free(slot);
        *this = HashSlots{};
    }
};

// The slot holding the entry that same(index) accepts, or the empty slot
// where such an entry goes. The table must have been given room first; one
// that never was has no slots (slot is null), so a lookup in it checks that.
template <class Same> std::uint32_t *hash_slot_of(const HashSlots &s, std::uint64_t hash, Same same)
{
    for (std::size_t i = static_cast<std::size_t>(hash) & s.mask;; i = (i + 1) & s.mask) {
        std::uint32_t v = s.slot[i];
        if (v == 0 || same(v - 1))
            return &s.slot[i];
    }
}

// Room for one more entry (a quarter of the slots always stays empty),
// rehashing with hash_of(index) when the table grows. False when memory runs
// out; the table is then as it was.
template <class HashOf> [[nodiscard]] bool hash_slots_room(HashSlots &s, HashOf hash_of)
{
    if (s.slot != nullptr && (s.used + 1) * 4 <= (s.mask + 1) * 3)
        return true;
    std::size_t cap = s.slot == nullptr ? 64 : (s.mask + 1) * 2;
    auto *fresh = static_cast<std::uint32_t *>(mem_calloc(cap, sizeof(std::uint32_t)));
    if (fresh == nullptr)
        return false;
    if (s.slot != nullptr) {
        for (std::size_t i = 0; i <= s.mask; ++i) {
            std::uint32_t v = s.slot[i];
            if (v == 0)
                continue;
            std::size_t at = static_cast<std::size_t>(hash_of(v - 1)) & (cap - 1);
            while (fresh[at] != 0)
                at = (at + 1) & (cap - 1);
            fresh[at] = v;
        }
    }
    mem_free(s.slot);
    s.slot = fresh;
    s.mask = cap - 1;
    return true;
}

// FNV-1a over len bytes, its high bits folded down into the low ones the
// table indexes by.
inline std::uint64_t hash_bytes(const char *p, std::size_t len)
{
    std::uint64_t h = 14695981039346656037ull;
    for (std::size_t i = 0; i < len; ++i)
        h = (h ^ static_cast<unsigned char>(p[i])) * 1099511628211ull;
    return h ^ (h >> 29);
}

// A pair of numbers (a device and an inode, say) mixed into one hash.
inline std::uint64_t hash_ids(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t h = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull + (a << 6) + (a >> 2));
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 27);
}
