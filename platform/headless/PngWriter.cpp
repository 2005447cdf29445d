// PNG output: see PngWriter.h. One IDAT chunk holding the zlib stream of
// unfiltered rows is all a reader needs.
#include "platform/headless/PngWriter.h"

#include <zlib.h>

#include <fstream>
#include <string>

namespace platform {

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void putChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  // The CRC covers the type and the data.
  uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
  put32(out, static_cast<uint32_t>(crc));
}

}  // namespace

std::vector<uint8_t> encodePng(const uint16_t* pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0 || width > 0xffff || height > 0xffff) return {};
  std::vector<uint8_t> rows;
  rows.reserve(static_cast<std::size_t>(height) * (1 + 3 * static_cast<std::size_t>(width)));
  for (int y = 0; y < height; ++y) {
    rows.push_back(0);  // filter: none
    for (int x = 0; x < width; ++x) {
      uint16_t p = pixels[static_cast<std::size_t>(y) * width + x];
      uint8_t r = static_cast<uint8_t>((p >> 11) & 0x1f);
      uint8_t g = static_cast<uint8_t>((p >> 5) & 0x3f);
      uint8_t b = static_cast<uint8_t>(p & 0x1f);
      rows.push_back(static_cast<uint8_t>((r << 3) | (r >> 2)));
      rows.push_back(static_cast<uint8_t>((g << 2) | (g >> 4)));
      rows.push_back(static_cast<uint8_t>((b << 3) | (b >> 2)));
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), 6) != Z_OK) return {};
  packed.resize(packedSize);

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> header;
  put32(header, static_cast<uint32_t>(width));
  put32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit, RGB, deflate, adaptive filters, no interlace
  putChunk(out, "IHDR", header);
  putChunk(out, "IDAT", packed);
  putChunk(out, "IEND", {});
  return out;
}

bool writePng(const std::filesystem::path& file, const uint16_t* pixels, int width, int height) {
  std::vector<uint8_t> bytes = encodePng(pixels, width, height);
  if (bytes.empty()) return false;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

}  // namespace platform
