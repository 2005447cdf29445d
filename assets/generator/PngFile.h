// PngFile: writing review pictures (RGB565 pictures widened to 8 bits a
// channel) for artists; not part of kelo.dat.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

// `rgb` holds width x height x 3 bytes. False on failure.
bool writePng(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgb);
// An RGB565 picture as PNG.
bool writePng565(const std::filesystem::path& file, int width, int height, const std::vector<uint16_t>& pixels);
