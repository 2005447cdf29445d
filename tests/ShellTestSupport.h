// Helpers for the shell's tests (beside the media tests' scratch folder and
// file bytes): a fixture picture, the built kelo.dat with one picture
// replaced, a PNG reader, and running the built kelo binary.
#pragma once

#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "media/ArchiveWriter.h"
#include "media/Image.h"
#include "media/VexomZip.h"
#include "platform/Png.h"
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

// Reads a PNG through the project's one PNG code path (libpng) and keeps
// its colour channels; `error` is libpng's reason when it is no valid PNG.
inline DecodedPng decodePng(const std::vector<uint8_t>& file) {
  DecodedPng out;
  RgbaPicture picture;
  if (!::decodePng(file, picture, out.error)) {
    if (out.error.empty()) out.error = "not a PNG";
    return out;
  }
  out.width = picture.width;
  out.height = picture.height;
  out.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
  for (std::size_t i = 0, n = out.rgb.size() / 3; i < n; ++i)
    for (int c = 0; c < 3; ++c) out.rgb[3 * i + c] = picture.rgba[4 * i + c];
  return out;
}

// The built kelo.dat's pictures, with `replacement` in place of the one of
// its id; a fixture that passes the start-up check and shows a known picture.
inline std::vector<ArchivePicture> builtPicturesWith(const ArchivePicture& replacement) {
  VexomZip archive(std::filesystem::path(KELO_BINARY_DIR) / "kelo.dat");
  std::vector<ArchivePicture> pictures;
  for (const DirectoryEntry& entry : archive.directory()) {
    if (entry.id == replacement.id) {
      pictures.push_back(replacement);
      continue;
    }
    Image image(entry.id, &archive);
    pictures.push_back(ArchivePicture{static_cast<uint16_t>(entry.id), image.width(), image.height(),
                                      std::vector<uint16_t>(image.pixels(), image.pixels() + image.width() * image.height())});
  }
  return pictures;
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
