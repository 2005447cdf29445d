// Crc32: the CRC-32 of the replay files (the polynomial of zip and PNG,
// reflected, 0xEDB88320), so a replay changed by a bit on its way, or by
// hand, is told from a whole one. Written here so the rules link nothing.
#pragma once

#include <cstdint>
#include <span>

namespace crc32 {

// The CRC-32 of `bytes`, continuing from `crc` (0 to start).
uint32_t update(uint32_t crc, std::span<const uint8_t> bytes);
inline uint32_t of(std::span<const uint8_t> bytes) { return update(0, bytes); }

}  // namespace crc32
