// ScoreList.sav as a test reads it from the disk, independently of the
// game's own reader: 10 bytes of settings, then 100 rows of 23 bytes (the
// unsent flag, 9 UTF-16LE name units, the score).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace savedscores {

struct Entry {
  bool unsent = false;
  std::string name;  // the name's units taken as bytes (the game's names are ASCII)
  uint32_t score = 0;
};

struct ScoreFile {
  bool whole = false;  // exactly 2310 bytes
  uint32_t tileSet = 0;
  bool soundOn = false;
  bool musicOn = false;
  uint32_t volume = 0;
  std::vector<Entry> entries;  // all 100 when whole
};

inline uint32_t le32(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline ScoreFile read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ScoreFile out;
  out.whole = bytes.size() == 2310;
  if (bytes.size() < 10) return out;
  out.tileSet = le32(bytes.data());
  out.soundOn = bytes[4] != 0;
  out.musicOn = bytes[5] != 0;
  out.volume = le32(bytes.data() + 6);
  for (int k = 0; k < 100 && 10 + 23 * (k + 1) <= static_cast<int>(bytes.size()); ++k) {
    const unsigned char* row = bytes.data() + 10 + 23 * k;
    Entry entry;
    entry.unsent = row[0] != 0;
    for (int i = 0; i < 9 && (row[1 + 2 * i] != 0 || row[2 + 2 * i] != 0); ++i) entry.name += static_cast<char>(row[1 + 2 * i]);
    entry.score = le32(row + 19);
    out.entries.push_back(entry);
  }
  return out;
}

// How often (name, score) stands in the table.
inline int count(const ScoreFile& file, const std::string& name, uint32_t score) {
  int n = 0;
  for (const Entry& e : file.entries) n += e.name == name && e.score == score;
  return n;
}

}  // namespace savedscores
