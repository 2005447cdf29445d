// VexomZip: reader of kelo.dat; see VexomZip.h. Every size and offset read
// from the file is checked against the file's real length before it is
// used, so a damaged or cut-short file only loses the entries it damaged.
#include "media/VexomZip.h"

#include <zlib.h>

#include <algorithm>

#include "platform/Platform.h"

namespace {

uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Deflate cannot expand data by more than about 1032 to 1, so no stream of
// `packed` bytes unpacks to more than this; reserving more than it would
// only let a damaged size field ask for gigabytes.
uint64_t largestUnpackedSize(uint64_t packed) { return packed * 1032 + 64; }

// Length of an open file in bytes; 0 when it cannot be told.
uint64_t fileLength(std::ifstream& file) {
  file.clear();
  file.seekg(0, std::ios::end);
  const std::streamoff end = file.tellg();
  file.clear();
  return end < 0 ? 0 : static_cast<uint64_t>(end);
}

}  // namespace

VexomZip::VexomZip(const std::filesystem::path& path, platform::Platform* platform) {
  file_.open(path, std::ios::binary);
  if (!file_.is_open()) {
    if (platform) platform->messageBox("can't open data ");
    return;
  }
  length_ = fileLength(file_);
  readDirectory();
}

VexomZip::VexomZip(std::span<const uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()), inMemory_(true) {
  length_ = bytes_.size();
  readDirectory();
}

bool VexomZip::readAt(uint64_t offset, uint8_t* out, std::size_t size) const {
  if (offset > length_ || size > length_ - offset) return false;
  if (size == 0) return true;
  if (inMemory_) {
    std::copy_n(bytes_.data() + offset, size, out);
    return true;
  }
  file_.clear();
  file_.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
  if (!file_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(size))) {
    file_.clear();
    return false;
  }
  return true;
}

void VexomZip::readDirectory() {
  if (length_ < 2) return;
  uint8_t head[2];
  if (!readAt(0, head, 2)) return;
  const uint32_t declared = static_cast<uint32_t>(head[0]) | (static_cast<uint32_t>(head[1]) << 8);
  // A directory cut short keeps only the entries that are wholly there.
  const uint64_t present = std::min<uint64_t>(declared, (length_ - 2) / 16);
  std::vector<uint8_t> raw(present * 16);
  if (!readAt(2, raw.data(), raw.size())) return;
  directory_.resize(present);
  for (size_t i = 0; i < present; ++i) {
    const uint8_t* e = raw.data() + 16 * i;
    directory_[i] = DirectoryEntry{le32(e), le32(e + 4), le32(e + 8), le32(e + 12)};
  }
  count_ = static_cast<uint16_t>(present);
}

const DirectoryEntry* VexomZip::findEntry(uint32_t id) const {
  const uint32_t wanted = id & 0xffff;
  for (const DirectoryEntry& entry : directory_)
    if (entry.id == wanted) return &entry;
  return nullptr;
}

std::vector<uint8_t> VexomZip::readEntry(const DirectoryEntry& entry) const {
  if (!isOpen() || entry.packedSize == 0) return {};
  if (static_cast<uint64_t>(entry.offset) + entry.packedSize > length_) return {};
  const uint64_t capacity =
      std::min<uint64_t>(2 * static_cast<uint64_t>(entry.unpackedUnits), largestUnpackedSize(entry.packedSize));
  if (capacity == 0) return {};

  std::vector<uint8_t> packed(entry.packedSize);
  if (!readAt(entry.offset, packed.data(), packed.size())) return {};

  // Unpacked in steps so that only what the stream really holds is
  // allocated, never more than the entry announces. Data that does not
  // unpack completely is treated as absent: a picture made of part of a
  // stream would show garbage.
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return {};
  stream.next_in = packed.data();
  stream.avail_in = static_cast<uInt>(packed.size());
  std::vector<uint8_t> unpacked(std::min<uint64_t>(capacity, 4 * static_cast<uint64_t>(packed.size()) + 1024));
  int result = Z_OK;
  while (true) {
    const uint64_t room = unpacked.size() - stream.total_out;
    stream.next_out = unpacked.data() + stream.total_out;
    stream.avail_out = static_cast<uInt>(std::min<uint64_t>(room, 0x40000000));
    result = inflate(&stream, Z_NO_FLUSH);
    if (result != Z_OK && result != Z_BUF_ERROR) break;  // the end, or damaged data
    if (stream.avail_out != 0) break;  // room was left: the stream is cut short
    if (stream.total_out < unpacked.size()) continue;
    if (unpacked.size() == capacity) break;  // it would unpack to more than announced
    unpacked.resize(std::min<uint64_t>(capacity, 2 * static_cast<uint64_t>(unpacked.size())));
  }
  const uint64_t produced = stream.total_out;
  inflateEnd(&stream);
  if (result != Z_STREAM_END) return {};
  unpacked.resize(produced);
  return unpacked;
}
