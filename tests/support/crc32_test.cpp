// The CRC-32 against known answers, whole and in pieces.
#include "support/crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the CRC-32 against a table of inputs with known results, and over all 256 byte values.
// The running value starts at 0 and is passed back in to continue, which the second test uses to
// split each input in two.
const struct {
    std::string bytes;
    std::uint32_t crc;
} KNOWN[] = {
    {"", 0},
    {"a", 0xE8B7BE43},
    {"123456789", 0xCBF43926},
    {"The quick brown fox jumps over the lazy dog", 0x414FA339},
    {std::string(32, '\0'), 0x190A55AD},
    {std::string(32, '\xFF'), 0xFF6CAB0B},
};

TEST(Crc32, KnownAnswers)
{
    for (const auto &k : KNOWN)
        EXPECT_EQ(crc32_update(0, k.bytes.data(), k.bytes.size()), k.crc) << '"' << k.bytes << '"';

    unsigned char every_byte[256];
    for (int i = 0; i < 256; ++i)
        every_byte[i] = static_cast<unsigned char>(i);
    EXPECT_EQ(crc32_update(0, every_byte, sizeof every_byte), 0x29058C73u);
}

TEST(Crc32, InPiecesTheSameAsWhole)
{
    for (const auto &k : KNOWN) {
        // Both ends are included, so one piece is empty at times and must leave the running value
        // unchanged.
        for (std::size_t cut = 0; cut <= k.bytes.size(); ++cut) {
            std::uint32_t crc = crc32_update(0, k.bytes.data(), cut);
            crc = crc32_update(crc, k.bytes.data() + cut, k.bytes.size() - cut);
            EXPECT_EQ(crc, k.crc) << '"' << k.bytes << "\" cut at " << cut;
        }
    }
}

}  // namespace
