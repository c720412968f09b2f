// The CRC-32 of zlib and PNG (polynomial 0xEDB88320, reflected).
#pragma once
#include <cstddef>
#include <cstdint>

// The crc of the bytes that gave crc, followed by size bytes from data;
// start from 0.
std::uint32_t crc32_update(std::uint32_t crc, const void *data, std::size_t size);
