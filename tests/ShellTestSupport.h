// Helpers for the shell's tests (beside the media tests' scratch folder and
// file bytes): a fixture picture, a PNG reader written from the format's
// rules (independent of the game's PNG writer), and running the built kelo
// binary.
#pragma once

#include <sys/wait.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "media/ArchiveWriter.h"
#include "MediaTestSupport.h"

namespace shelltest {

using TempFolder = mediatest::ScratchFolder;
using mediatest::readBytes;

// A 240 x 320 picture of random pixels with every tenth one the blue key,
// so a copy that wrongly skipped key pixels would show.
inline ArchivePicture randomPicture(uint16_t id, uint32_t seed) {
  ArchivePicture picture{id, 240, 320, {}};
  std::mt19937 random(seed);
  picture.pixels.resize(240 * 320);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i)
    picture.pixels[i] = i % 10 == 3 ? uint16_t{0x001f} : static_cast<uint16_t>(random());
  return picture;
}

struct DecodedPng {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows from the top
  std::string error;         // empty when the file is a valid 8-bit RGB PNG
};

inline uint32_t readBig32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Decodes 8-bit RGB, non-interlaced PNG, every chunk CRC checked and all
// five row filters understood.
inline DecodedPng decodePng(const std::vector<uint8_t>& file) {
  DecodedPng out;
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (file.size() < 8 || !std::equal(signature, signature + 8, file.begin())) return out.error = "no signature", out;
  std::vector<uint8_t> packed;
  bool header = false, end = false;
  std::size_t at = 8;
  while (at + 12 <= file.size() && !end) {
    uint32_t length = readBig32(&file[at]);
    if (at + 12 + length > file.size()) return out.error = "chunk runs past the end", out;
    std::string type(file.begin() + at + 4, file.begin() + at + 8);
    const uint8_t* data = &file[at + 8];
    uint32_t crc = readBig32(&file[at + 8 + length]);
    if (crc != crc32(crc32(0, nullptr, 0), &file[at + 4], length + 4)) return out.error = "bad CRC in " + type, out;
    if (type == "IHDR") {
      if (length != 13) return out.error = "bad IHDR", out;
      out.width = static_cast<int>(readBig32(data));
      out.height = static_cast<int>(readBig32(data + 4));
      if (data[8] != 8 || data[9] != 2 || data[10] != 0 || data[11] != 0 || data[12] != 0)
        return out.error = "not 8-bit RGB", out;
      header = true;
    } else if (type == "IDAT") {
      packed.insert(packed.end(), data, data + length);
    } else if (type == "IEND") {
      end = true;
    }
    at += 12 + length;
  }
  if (!header || !end) return out.error = "missing IHDR or IEND", out;
  std::size_t stride = 3 * static_cast<std::size_t>(out.width);
  std::vector<uint8_t> rows((stride + 1) * out.height);
  uLongf size = rows.size();
  if (uncompress(rows.data(), &size, packed.data(), packed.size()) != Z_OK || size != rows.size())
    return out.error = "bad image data", out;
  out.rgb.assign(stride * out.height, 0);
  for (int y = 0; y < out.height; ++y) {
    uint8_t filter = rows[y * (stride + 1)];
    const uint8_t* in = &rows[y * (stride + 1) + 1];
    uint8_t* row = &out.rgb[y * stride];
    const uint8_t* up = y > 0 ? &out.rgb[(y - 1) * stride] : nullptr;
    for (std::size_t i = 0; i < stride; ++i) {
      int a = i >= 3 ? row[i - 3] : 0, b = up ? up[i] : 0, c = (up && i >= 3) ? up[i - 3] : 0;
      int predictor = 0;
      switch (filter) {
        case 0: predictor = 0; break;
        case 1: predictor = a; break;
        case 2: predictor = b; break;
        case 3: predictor = (a + b) / 2; break;
        case 4: {
          int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          predictor = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
          break;
        }
        default: return out.error = "bad filter", out;
      }
      row[i] = static_cast<uint8_t>(in[i] + predictor);
    }
  }
  return out;
}

inline void writeText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// The RGB565 value whose widened channels a PNG pixel holds.
inline uint16_t pngPixelTo565(const DecodedPng& png, int x, int y) {
  const uint8_t* p = &png.rgb[(static_cast<std::size_t>(y) * png.width + x) * 3];
  return static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
}

struct RunResult {
  int status = -1;
  std::string output;  // stdout and stderr together
};

// Runs the built game with arguments (already quoted for the shell).
inline RunResult runKelo(const std::string& arguments, const std::filesystem::path& folder) {
  RunResult result;
  std::filesystem::path log = folder / "run.log";
  std::string command = std::string("'") + KELO_BINARY_DIR + "/kelo' " + arguments + " > '" + log.string() + "' 2>&1 < /dev/null";
  int raw = std::system(command.c_str());
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  result.output = text.str();
  return result;
}

}  // namespace shelltest
