// VexomZip: reader of kelo.dat, the packed data file of pictures. The
// directory is read once at start; entries are read and unpacked (zlib) when
// a picture is made. A damaged file never makes it read or write out of
// bounds: what cannot be read is simply not there. The same reading also
// works on a kelo.dat already in memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <vector>

namespace platform {
class Platform;
}

struct DirectoryEntry {
  uint32_t id = 0;             // looked up with a 16-bit id
  uint32_t offset = 0;         // of the packed data, from the file's start
  uint32_t packedSize = 0;     // bytes
  uint32_t unpackedUnits = 0;  // unpacked size in 16-bit units
};

class VexomZip {
 public:
  // Opens the file and reads its directory; on failure shows
  // "can't open data " on `platform` (when given) and holds no entries.
  explicit VexomZip(const std::filesystem::path& path, platform::Platform* platform = nullptr);
  // The same data from a copy of its bytes, as if read from a file.
  explicit VexomZip(std::span<const uint8_t> bytes);

  // First entry in file order whose 32-bit id equals the 16-bit id.
  const DirectoryEntry* findEntry(uint32_t id) const;
  // Reads and unpacks an entry: exactly the bytes zlib produced (at most
  // 2 x unpackedUnits), empty when nothing could be read.
  std::vector<uint8_t> readEntry(const DirectoryEntry& entry) const;

  uint16_t count() const { return count_; }
  const std::vector<DirectoryEntry>& directory() const { return directory_; }
  bool isOpen() const { return inMemory_ || file_.is_open(); }

 private:
  // Reads the entry count and the entries that are wholly there.
  void readDirectory();
  // Copies `size` bytes from `offset`; false unless all of them are there.
  bool readAt(uint64_t offset, uint8_t* out, std::size_t size) const;

  uint16_t count_ = 0;                     // entries held
  std::vector<DirectoryEntry> directory_;  // as in the file
  mutable std::ifstream file_;             // kept open until destruction
  std::vector<uint8_t> bytes_;             // the whole data, when given in memory
  bool inMemory_ = false;                  // bytes_ holds the data, not file_
  uint64_t length_ = 0;                    // bytes in the data, taken once at the start
};
