// Writing kelo.dat: see ArchiveWriter.h.
#include "media/ArchiveWriter.h"

#include <zlib.h>

#include <fstream>

namespace {

// Values are written little-endian, low byte first: 0x1234 gives 0x34 then 0x12, and bits above 16
// are dropped.
void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// The low half goes first, so the four bytes are little-endian as well.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

}  // namespace

bool writeArchive(const std::filesystem::path& file, const std::vector<ArchivePicture>& pictures) {
  // The picture count is written in 16 bits, so a longer list could not be recorded.
  if (pictures.size() > 0xffff) return false;
  std::vector<std::vector<uint8_t>> packed;
  std::vector<uint32_t> units;
  for (const ArchivePicture& p : pictures) {
    // Width and height must fit in 16 bits and the pixels must number exactly width x height;
    // otherwise nothing is written.
    if (p.width < 0 || p.height < 0 || p.width > 0xffff || p.height > 0xffff ||
        p.pixels.size() != static_cast<size_t>(p.width) * p.height)
      return false;
    std::vector<uint8_t> raw;
    raw.reserve(4 + 2 * p.pixels.size());
    put16(raw, static_cast<uint32_t>(p.width));
    put16(raw, static_cast<uint32_t>(p.height));
    for (uint16_t px : p.pixels) put16(raw, px);
    uLongf size = compressBound(raw.size());
    std::vector<uint8_t> z(size);
    if (compress2(z.data(), &size, raw.data(), raw.size(), Z_BEST_COMPRESSION) != Z_OK) return false;
    z.resize(size);
    packed.push_back(std::move(z));
    // The units count the 16-bit values of the unpacked entry, two for the size plus one per
    // pixel, so a 3 x 2 picture gives 8.
    units.push_back(static_cast<uint32_t>(raw.size() / 2));
  }
  std::vector<uint8_t> out;
  put16(out, static_cast<uint32_t>(pictures.size()));
  // Data starts after the 2-byte count and one 16-byte directory entry per picture (id, offset,
  // packed size, units), so three pictures put the first data at byte 50.
  uint32_t offset = 2 + 16 * static_cast<uint32_t>(pictures.size());
  for (size_t i = 0; i < pictures.size(); ++i) {
    put32(out, pictures[i].id);
    put32(out, offset);
    put32(out, static_cast<uint32_t>(packed[i].size()));
    put32(out, units[i]);
    offset += static_cast<uint32_t>(packed[i].size());
  }
  for (const auto& z : packed) out.insert(out.end(), z.begin(), z.end());
  // The file is opened only after every picture has packed, so an earlier failure leaves an
  // existing file untouched.
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(f.flush());
}
