// PNG output of RGB565 pictures: headless shots and picture dumps. Each
// 5- or 6-bit channel is widened to 8 bits by repeating its top bits, so
// the 16-bit value can be read back exactly from the top bits.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace platform {

// A complete PNG file (8-bit RGB, no interlace); empty on bad arguments.
std::vector<uint8_t> encodePng(const uint16_t* pixels, int width, int height);
// Writes encodePng's bytes to a file; false when it cannot be written.
bool writePng(const std::filesystem::path& file, const uint16_t* pixels, int width, int height);

}  // namespace platform
