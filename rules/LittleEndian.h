// LittleEndian: the numbers of the saved files, little-endian and unaligned,
// written into and read from byte spans that may end early.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace littleendian {

inline void put32(std::span<uint8_t> out, std::size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void put64(std::span<uint8_t> out, std::size_t at, uint64_t value) {
  put32(out, at, static_cast<uint32_t>(value));
  put32(out, at + 4, static_cast<uint32_t>(value >> 32));
}

// Reads a signed value at `at`; false, with `value` untouched, when the
// bytes end first.
inline bool get32(std::span<const uint8_t> in, std::size_t at, int32_t& value) {
  if (in.size() < at + 4) return false;
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(in[at + i]) << (8 * i);
  value = static_cast<int32_t>(bits);
  return true;
}

// The value at `at`, or 0 when the bytes end first.
inline uint64_t get64(std::span<const uint8_t> in, std::size_t at) {
  int32_t low = 0;
  int32_t high = 0;
  if (!get32(in, at, low) || !get32(in, at + 4, high)) return 0;
  return static_cast<uint32_t>(low) | (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32);
}

}  // namespace littleendian
