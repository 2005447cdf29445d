// PNG output: see PngWriter.h. The one PNG code path (platform/Png) makes
// the file.
#include "platform/headless/PngWriter.h"

#include "platform/Png.h"

namespace platform {

std::vector<uint8_t> encodePng(const uint16_t* pixels, int width, int height) {
  return encodePng565(pixels, width, height);
}

bool writePng(const std::filesystem::path& file, const uint16_t* pixels, int width, int height) {
  return writePng565(file, pixels, width, height);
}

}  // namespace platform
