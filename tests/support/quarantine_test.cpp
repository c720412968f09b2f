// The quarantine: held records, remembered addresses, reuse, and forgetting
// the oldest once more records have passed through than it remembers.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "support/mem.h"
#include "support/quarantine.h"

namespace {

TEST(Quarantine, KnowsHeldAndReleasedRecordsUntilReusedOrForgotten)
{
    static Quarantine q;  // zero-initialised, as the library's own are
    std::vector<void *> records;
    const int total = Quarantine::HELD + Quarantine::RELEASED + 40;
    for (int i = 0; i < total; ++i) {
        void *r = mem_alloc(32);
        quarantine_reuse(&q, r);  // the allocator may hand back a released address
        records.push_back(r);
        quarantine_add(&q, r);
    }
    // The last HELD + RELEASED records are known (held, or released and
    // remembered) unless the allocator handed their address out again since.
    int known = 0;
    for (int i = total - Quarantine::HELD - Quarantine::RELEASED; i < total; ++i)
        known += quarantine_knows(&q, records[static_cast<std::size_t>(i)]);
    EXPECT_GE(known, Quarantine::HELD);
    for (int i = total - Quarantine::HELD; i < total; ++i)
        EXPECT_TRUE(quarantine_knows(&q, records[static_cast<std::size_t>(i)])) << i;

    int never = 0;
    EXPECT_FALSE(quarantine_knows(&q, &never));

    // A reused address is forgotten, and nothing else is lost with it.
    std::vector<int> before;
    for (void *r : records)
        before.push_back(quarantine_knows(&q, r));
    std::size_t released = static_cast<std::size_t>(total - Quarantine::HELD - 1);
    ASSERT_TRUE(before[released]) << "the most recently released record is remembered";
    quarantine_reuse(&q, records[released]);
    EXPECT_FALSE(quarantine_knows(&q, records[released]));
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i] != records[released]) {
            EXPECT_EQ(quarantine_knows(&q, records[i]), before[i]) << i;
        }
    }
}

// Random adds and reuses against a plain model of what must be known: the
// probe chains of the hash set stay whole through every removal.
TEST(Quarantine, AgreesWithAModelOverRandomUse)
{
    static Quarantine q;
    std::mt19937 random(7);
    std::vector<void *> held_model;            // oldest first
    std::vector<const void *> released_model;  // a ring of RELEASED places, oldest first; reused ones null
    std::vector<void *> addresses;
    for (int step = 0; step < 5000; ++step) {
        const void *p = addresses.empty() ? nullptr : addresses[random() % addresses.size()];
        // Only an address the quarantine has released can come back from the allocator.
        bool held = std::find(held_model.begin(), held_model.end(), p) != held_model.end();
        if (p && !held && random() % 4 == 0) {
            quarantine_reuse(&q, p);
            std::replace(released_model.begin(), released_model.end(), p, static_cast<const void *>(nullptr));
        } else {
            void *r = mem_alloc(16 + random() % 64);
            quarantine_reuse(&q, r);
            std::replace(released_model.begin(), released_model.end(), static_cast<const void *>(r),
                         static_cast<const void *>(nullptr));
            quarantine_add(&q, r);
            held_model.push_back(r);
            if (held_model.size() > Quarantine::HELD) {
                released_model.push_back(held_model.front());
                held_model.erase(held_model.begin());
                if (released_model.size() > Quarantine::RELEASED)
                    released_model.erase(released_model.begin());
            }
            addresses.push_back(r);
        }
        std::set<const void *> expected(held_model.begin(), held_model.end());
        expected.insert(released_model.begin(), released_model.end());
        expected.erase(nullptr);
        for (const void *a : addresses)
            ASSERT_EQ(quarantine_knows(&q, a), expected.count(a) ? 1 : 0) << "step " << step;
    }
}

}  // namespace
