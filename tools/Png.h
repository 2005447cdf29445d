// Png: 8-bit PNG files for the tools, through libpng's simple interface.
// Pictures are held as 8-bit RGBA, row by row from the top.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct RgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // 4 bytes a pixel
};

// Reads any PNG as 8-bit RGBA. False with a reason in `error` on failure.
bool readPng(const std::filesystem::path& file, RgbaPicture& picture, std::string& error);
// Writes the picture as an 8-bit RGB PNG (alpha dropped).
bool writePng(const std::filesystem::path& file, const RgbaPicture& picture, std::string& error);

// RGB565 <-> 8-bit channels. Widening repeats the top bits, so narrowing
// again gives back the same pixel.
uint16_t rgbToPixel(uint8_t r, uint8_t g, uint8_t b);
void pixelToRgb(uint16_t pixel, uint8_t& r, uint8_t& g, uint8_t& b);
