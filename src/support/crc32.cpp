// The CRC-32 of zlib and PNG, a byte at a time from a table made at compile time.
#include "support/crc32.h"

namespace {

constexpr auto CRC_TABLE = [] {
    struct {
        std::uint32_t entry[256];
    } table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table.entry[n] = c;
    }
    return table;
}();

}  // namespace

std::uint32_t crc32_update(std::uint32_t crc, const void *data, std::size_t size)
{
    const auto *p = static_cast<const unsigned char *>(data);
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i)
        crc = CRC_TABLE.entry[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}
