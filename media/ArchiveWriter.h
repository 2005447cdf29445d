// Writing kelo.dat: pictures packed with zlib behind a directory, in the
// layout VexomZip reads. Used by the asset generator and kelo-archive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

struct ArchivePicture {
  uint16_t id = 0;
  int width = 0;
  int height = 0;
  std::vector<uint16_t> pixels;  // RGB565, width x height, row by row
};

// Entries are written in the order given, with the best zlib compression.
// Deterministic: the same pictures give the same bytes. False on failure.
bool writeArchive(const std::filesystem::path& file, const std::vector<ArchivePicture>& pictures);
