// Png: every PNG file of the project goes through here, on libpng's simple
// interface: the headless driver's shots, the window's icon, the asset
// generator's review pictures, kelo-archive and the tests' reader.
// Pictures are held as 8-bit RGBA, row by row from the top; RGB565 pixels
// are widened by repeating their top bits, so narrowing gives them back.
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
bool decodePng(const std::vector<uint8_t>& bytes, RgbaPicture& picture, std::string& error);
// Writes the picture as an 8-bit RGB PNG (alpha dropped), or as RGBA.
bool writePng(const std::filesystem::path& file, const RgbaPicture& picture, std::string& error, bool alpha = false);

// RGB565 pictures as 8-bit RGB PNG: a complete file in memory (empty on bad
// arguments), or written to a file (false when it cannot be).
std::vector<uint8_t> encodePng565(const uint16_t* pixels, int width, int height);
bool writePng565(const std::filesystem::path& file, const uint16_t* pixels, int width, int height);

// RGB565 <-> 8-bit channels.
uint16_t rgbToPixel(uint8_t r, uint8_t g, uint8_t b);
void pixelToRgb(uint16_t pixel, uint8_t& r, uint8_t& g, uint8_t& b);
