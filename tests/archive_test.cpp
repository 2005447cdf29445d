// kelo.dat reader: directory, lookups, unpacking, the missing-file message,
// and damaged files that must give empty pictures without reading or
// writing out of bounds (the asan preset checks the latter).
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>

#include "MediaTestSupport.h"
#include "media/Image.h"
#include "media/Media.h"
#include "media/VexomZip.h"

using namespace mediatest;

namespace {

// Every test here runs with a recording platform installed as gInstance, so any message box the
// reader shows lands in messages(), and gets a fresh scratch folder holding the archive under
// test.
class ArchiveTest : public WithRecordingPlatform {
 protected:
  ScratchFolder folder;
  // The folder member is declared before this one, so it is built first and this path can join
  // onto it.
  std::filesystem::path file = folder / "kelo.dat";
};

// One entry of a hand-made file: the unpacked bytes and the unpacked size
// its directory entry announces.
struct RawEntry {
  // The id as stored in the directory; tests can give it upper bits that a real picture id would
  // not have.
  uint32_t id;
  std::vector<uint8_t> unpacked;
  // The unpacked size the directory announces, counted in 16-bit units; it is written as given, so
  // it can disagree with the real content on purpose.
  uint32_t units;
};

// Builds a kelo.dat by hand so tests can choose the directory's values: a little-endian 16-bit
// count, then one 16-byte entry per picture (id, offset, packed size, units), then the zlib
// streams in the same order.
std::vector<uint8_t> rawArchive(const std::vector<RawEntry>& entries) {
  std::vector<std::vector<uint8_t>> packed;
  for (const RawEntry& e : entries) {
    // compressBound is zlib's worst case; compress2 replaces size with the real packed length,
    // which the resize then keeps.
    uLongf size = compressBound(e.unpacked.size());
    std::vector<uint8_t> z(size);
    EXPECT_EQ(compress2(z.data(), &size, e.unpacked.data(), e.unpacked.size(), 9), Z_OK);
    z.resize(size);
    packed.push_back(z);
  }
  std::vector<uint8_t> out;
  put16(out, static_cast<uint32_t>(entries.size()));
  // Data starts right after the directory: with two entries the first stream sits at 2 + 32 = 34
  // and the next at 34 plus the first packed size.
  uint32_t offset = 2 + 16 * static_cast<uint32_t>(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    put32(out, entries[i].id);
    put32(out, offset);
    put32(out, static_cast<uint32_t>(packed[i].size()));
    put32(out, entries[i].units);
    offset += static_cast<uint32_t>(packed[i].size());
  }
  // Streams are appended in directory order, which is what makes the running offsets above match.
  for (const auto& z : packed) out.insert(out.end(), z.begin(), z.end());
  return out;
}

// Unpacked picture bytes: width, height, then the given pixels.
std::vector<uint8_t> pictureBytes(uint32_t width, uint32_t height, const std::vector<uint16_t>& pixels) {
  // For example, 3 x 2 with six pixels gives 4 header bytes plus 12 pixel bytes, 16 in all.
  std::vector<uint8_t> out;
  put16(out, width);
  put16(out, height);
  for (uint16_t p : pixels) put16(out, p);
  return out;
}

// The ASSERTs leave only this helper on failure, and the caller then goes on to its next check;
// the message names the first differing x, y.
void expectPicture(const Image& image, const ArchivePicture& want) {
  ASSERT_EQ(image.width(), want.width);
  ASSERT_EQ(image.height(), want.height);
  ASSERT_FALSE(image.empty());
  for (int y = 0; y < want.height; ++y)
    for (int x = 0; x < want.width; ++x)
      ASSERT_EQ(image.at(x, y), want.pixels[static_cast<size_t>(y) * want.width + x]) << x << "," << y;
}

TEST_F(ArchiveTest, ReadsTheDirectoryInFileOrderAndUnpacksEveryEntry) {
  const std::vector<ArchivePicture> pictures = {patternPicture(101, 240, 320, 0x0100), patternPicture(7, 3, 2, 0x9000),
                                                patternPicture(316, 100, 9, 0x4444)};
  ASSERT_TRUE(writeArchive(file, pictures));
  VexomZip zip(file);
  ASSERT_TRUE(zip.isOpen());
  ASSERT_EQ(zip.count(), 3);
  ASSERT_EQ(zip.directory().size(), 3u);
  // The first stream follows the count and three 16-byte entries: 2 + 48 = 50.
  uint32_t offset = 2 + 3 * 16;
  for (size_t i = 0; i < pictures.size(); ++i) {
    const DirectoryEntry& e = zip.directory()[i];
    EXPECT_EQ(e.id, pictures[i].id);
    EXPECT_EQ(e.offset, offset);
    // Two units of width and height plus one per pixel: 240 x 320 announces 76802.
    EXPECT_EQ(e.unpackedUnits, 2u + static_cast<uint32_t>(pictures[i].width * pictures[i].height));
    offset += e.packedSize;
    const std::vector<uint8_t> bytes = zip.readEntry(e);
    EXPECT_EQ(bytes, pictureBytes(pictures[i].width, pictures[i].height, pictures[i].pixels));
  }
  // The last stream ends exactly at the end of the file, so the writer leaves no gap and no
  // trailing bytes.
  EXPECT_EQ(offset, std::filesystem::file_size(file));
  const Image background(101, &zip);
  EXPECT_EQ(background.width(), 240);
  EXPECT_EQ(background.height(), 320);
  expectPicture(background, pictures[0]);
  // Entries can be read again and in any order: the file stays open.
  expectPicture(Image(316, &zip), pictures[2]);
  expectPicture(Image(7, &zip), pictures[1]);
  expectPicture(Image(101, &zip), pictures[0]);
  EXPECT_TRUE(messages().empty());
}

TEST_F(ArchiveTest, LooksIdsUpByTheirLow16BitsAndTheFirstEntryWins) {
  std::vector<ArchivePicture> pictures = {patternPicture(5, 2, 2, 0x1000), patternPicture(101, 3, 3, 0x2000),
                                          patternPicture(101, 4, 4, 0x3000)};
  ASSERT_TRUE(writeArchive(file, pictures));
  // The first entry's stored id gets upper bits: it can never be found,
  // not even by an id whose low 16 bits match.
  std::vector<uint8_t> bytes = readBytes(file);
  // The directory starts at byte 2, so this overwrites the first entry's id field.
  set32(bytes, 2, 0x10005);
  writeBytes(file, bytes);
  VexomZip zip(file);
  EXPECT_EQ(zip.findEntry(5), nullptr);
  // Asking for 0x10005 finds nothing, so the stored id must match whole while only the asked id's
  // low 16 bits count.
  EXPECT_EQ(zip.findEntry(0x10005), nullptr);
  EXPECT_TRUE(Image(5, &zip).empty());
  // Two entries of id 101: the first in file order.
  ASSERT_NE(zip.findEntry(101), nullptr);
  EXPECT_EQ(zip.findEntry(101), &zip.directory()[1]);
  // 0x70000 + 101 has 101 as its low 16 bits, so it finds the first of the two entries of id 101.
  EXPECT_EQ(zip.findEntry(0x70000 + 101), &zip.directory()[1]);
  expectPicture(Image(101, &zip), pictures[1]);
  expectPicture(Image(0xABCD0000u + 101, &zip), pictures[1]);
  EXPECT_EQ(zip.findEntry(102), nullptr);
  EXPECT_TRUE(messages().empty());
}

TEST_F(ArchiveTest, AMissingFileShowsOneMessageAndHoldsNoEntries) {
  VexomZip zip(folder / "absent.dat", gInstance);
  ASSERT_EQ(messages().size(), 1u);
  // The expected text ends in a space and names no file.
  EXPECT_EQ(messages()[0], "can't open data ");
  EXPECT_FALSE(zip.isOpen());
  EXPECT_EQ(zip.count(), 0);
  EXPECT_EQ(zip.findEntry(101), nullptr);
  // The program goes on: its pictures are empty and no other message comes.
  Image picture(101, &zip);
  EXPECT_TRUE(picture.empty());
  EXPECT_EQ(messages().size(), 1u);
  // Even an entry made up by hand reads as nothing when no file is open.
  EXPECT_TRUE(zip.readEntry(DirectoryEntry{101, 0, 10, 10}).empty());
}

// No fixture here, so gInstance is left alone; the reader is given no platform and must still hold
// no entries.
TEST(ArchiveWithoutPlatform, AMissingFileIsQuietWithoutAPlatform) {
  ScratchFolder folder;
  VexomZip zip(folder / "absent.dat", nullptr);
  EXPECT_EQ(zip.count(), 0);
  EXPECT_TRUE(Image(1, Media{nullptr, &zip}).empty());
}

TEST_F(ArchiveTest, AFileOfNoEntriesFindsNothing) {
  ASSERT_TRUE(writeArchive(file, {}));
  // An empty archive is only its zero count.
  EXPECT_EQ(readBytes(file), (std::vector<uint8_t>{0, 0}));
  VexomZip zip(file);
  EXPECT_TRUE(zip.isOpen());
  EXPECT_EQ(zip.count(), 0);
  for (uint32_t id : {0u, 1u, 101u, 0xffffu}) EXPECT_EQ(zip.findEntry(id), nullptr);
  EXPECT_TRUE(messages().empty());
}

TEST_F(ArchiveTest, ReadEntryGivesExactlyTheUnpackedBytes) {
  // An entry that announces more room than it needs still gives only the
  // bytes it holds; extra bytes after the pixels do not disturb the picture.
  const std::vector<uint16_t> pixels = {1, 2, 3, 4, 5, 6};
  std::vector<uint8_t> withTail = pictureBytes(3, 2, pixels);
  withTail.insert(withTail.end(), {0xAA, 0xBB, 0xCC});
  // Both entries announce 100 units (200 bytes) while holding 16 and 19 bytes.
  writeBytes(file, rawArchive({{1, pictureBytes(3, 2, pixels), 100}, {2, withTail, 100}}));
  VexomZip zip(file);
  ASSERT_EQ(zip.count(), 2);
  EXPECT_EQ(zip.readEntry(zip.directory()[0]).size(), 4u + 12u);
  EXPECT_EQ(zip.readEntry(zip.directory()[1]), withTail);
  expectPicture(Image(2, &zip), ArchivePicture{2, 3, 2, pixels});
}

// Two pictures, A (id 1, 5 x 4) and B (id 2, 3 x 3), then one damage.
// Directory entry i starts at 2 + 16 i: id, offset, packed size, units.
struct Damage {
  const char* name;
  std::function<void(std::vector<uint8_t>&)> apply;
  // Derived from the damaged bytes, not from the announced count.
  int count;  // entries the reader holds afterwards
  bool aShown;
  bool bShown;
};

TEST_F(ArchiveTest, DamagedFilesGiveEmptyPicturesAndNeverReadOutOfBounds) {
  const ArchivePicture a = patternPicture(1, 5, 4, 0x1111);
  const ArchivePicture b = patternPicture(2, 3, 3, 0x2222);
  ASSERT_TRUE(writeArchive(file, {a, b}));
  const std::vector<uint8_t> good = readBytes(file);
  // Byte place of a directory field: fieldOf(1, 2) = 2 + 16 + 8 = 26, B's packed size.
  const auto fieldOf = [](int entry, int field) { return static_cast<size_t>(2 + 16 * entry + 4 * field); };
  // Little-endian read; the top byte is widened first so the shift by 24 stays unsigned.
  const auto get32 = [](const std::vector<uint8_t>& v, size_t at) {
    return v[at] | (v[at + 1] << 8) | (v[at + 2] << 16) | (static_cast<uint32_t>(v[at + 3]) << 24);
  };
  // The count case expects as many entries as whole 16-byte records fit after the count; the cut
  // directory of 26 bytes holds one whole entry, 2 + 16 = 18, but not A's stream.
  const Damage cases[] = {
      {"intact", [](std::vector<uint8_t>&) {}, 2, true, true},
      {"count beyond the file keeps the whole entries", [](std::vector<uint8_t>& v) { v[0] = 0xff, v[1] = 0xff; },
       static_cast<int>((good.size() - 2) / 16), true, true},
      {"file cut inside the directory", [](std::vector<uint8_t>& v) { v.resize(2 + 16 + 8); }, 1, false, false},
      {"file cut inside the count", [](std::vector<uint8_t>& v) { v.resize(1); }, 0, false, false},
      {"empty file", [](std::vector<uint8_t>& v) { v.clear(); }, 0, false, false},
      {"offset at the end of the file",
       [&](std::vector<uint8_t>& v) { set32(v, fieldOf(0, 1), static_cast<uint32_t>(v.size())); }, 2, false, true},
      {"offset and size wrap around 32 bits",
       [&](std::vector<uint8_t>& v) { set32(v, fieldOf(0, 1), 0xfffffff0u); }, 2, false, true},
      {"packed size one past the end",
       [&](std::vector<uint8_t>& v) { set32(v, fieldOf(1, 2), get32(v, fieldOf(1, 2)) + 1); }, 2, true, false},
      {"packed size huge", [&](std::vector<uint8_t>& v) { set32(v, fieldOf(0, 2), 0xffffffffu); }, 2, false, true},
      {"packed size zero", [&](std::vector<uint8_t>& v) { set32(v, fieldOf(0, 2), 0); }, 2, false, true},
      {"packed data cut short at the end", [](std::vector<uint8_t>& v) { v.erase(v.end() - 3, v.end()); }, 2, true, false},
      {"stream bytes damaged",
       [&](std::vector<uint8_t>& v) {
         // A's stream starts at its directory offset.
         const uint32_t at = get32(v, fieldOf(0, 1));
         // Starting at the third byte keeps the two-byte zlib header, so the damage falls in the
         // compressed data itself.
         for (uint32_t i = 2; i < get32(v, fieldOf(0, 2)); ++i) v[at + i] ^= 0x5a;
       },
       2, false, true},
      {"packed size one short", [&](std::vector<uint8_t>& v) { set32(v, fieldOf(0, 2), get32(v, fieldOf(0, 2)) - 1); },
       2, false, true},
      {"unpacked size too small", [&](std::vector<uint8_t>& v) { set32(v, fieldOf(1, 3), 5); }, 2, true, false},
      {"unpacked size zero", [&](std::vector<uint8_t>& v) { set32(v, fieldOf(1, 3), 0); }, 2, true, false},
      {"unpacked size huge still unpacks", [&](std::vector<uint8_t>& v) { set32(v, fieldOf(0, 3), 0xffffffffu); }, 2,
       true, true},
  };
  // The same reading from the file and from the bytes in memory.
  for (const Damage& c : cases) {
    // Each damage is read once from the file and once from the same bytes in memory; both must
    // agree.
    for (bool inMemory : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (inMemory ? ", in memory" : ", from the file"));
      // A fresh copy each time, so one case's damage never leaks into the next.
      std::vector<uint8_t> bytes = good;
      c.apply(bytes);
      writeBytes(file, bytes);
      const VexomZip zip = inMemory ? VexomZip(std::span<const uint8_t>(bytes)) : VexomZip(file);
      EXPECT_TRUE(zip.isOpen());
      EXPECT_EQ(zip.count(), c.count);
      EXPECT_EQ(zip.directory().size(), static_cast<size_t>(c.count));
      // No entry may unpack to more than two bytes per announced unit, whatever the damage.
      for (const DirectoryEntry& e : zip.directory()) EXPECT_LE(zip.readEntry(e).size(), 2ull * e.unpackedUnits);
      const Image pa(1, &zip);
      const Image pb(2, &zip);
      // A picture not shown must be fully empty: no size and no pixel buffer.
      if (c.aShown)
        expectPicture(pa, a);
      else
        EXPECT_TRUE(pa.empty() && pa.width() == 0 && pa.height() == 0 && pa.pixels() == nullptr);
      if (c.bShown)
        expectPicture(pb, b);
      else
        EXPECT_TRUE(pb.empty() && pb.width() == 0 && pb.height() == 0 && pb.pixels() == nullptr);
    }
  }
  EXPECT_TRUE(messages().empty());
}

// Entries whose unpacked content does not hold the picture it announces.
TEST_F(ArchiveTest, PictureDataShortOfItsSizeGivesAnEmptyPicture) {
  // Ten pixels fit exactly a 5 x 2 picture.
  const std::vector<uint16_t> ten(10, 0x1234);
  struct Case {
    const char* name;
    std::vector<uint8_t> unpacked;
    bool shown;
  };
  const Case cases[] = {
      {"announces 100 x 100, holds 10 pixels", pictureBytes(100, 100, ten), false},
      {"announces 65535 x 65535", pictureBytes(0xffff, 0xffff, ten), false},
      {"one byte short", [&] { auto v = pictureBytes(5, 2, ten); v.pop_back(); return v; }(), false},
      {"three bytes only", {5, 0, 2}, false},
      {"nothing", {}, false},
      {"width zero", pictureBytes(0, 5, {}), false},
      {"height zero", pictureBytes(5, 0, {}), false},
      {"exactly enough", pictureBytes(5, 2, ten), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each entry announces four units more than it holds, so the announced size is not what turns
    // a short picture away: exactly enough is 24 bytes, 12 + 4 = 16 units.
    writeBytes(file, rawArchive({{9, c.unpacked, static_cast<uint32_t>(c.unpacked.size() / 2 + 4)}}));
    VexomZip zip(file);
    const Image picture(9, &zip);
    // A picture shows only when its content holds width times height pixels after the 4-byte
    // header and neither side is zero.
    EXPECT_EQ(!picture.empty(), c.shown);
    if (c.shown) {
      EXPECT_EQ(picture.width(), 5);
      EXPECT_EQ(picture.height(), 2);
      // (4, 1) is the last of the ten pixels, index 1 x 5 + 4 = 9.
      EXPECT_EQ(picture.at(4, 1), 0x1234);
    } else {
      EXPECT_EQ(picture.width(), 0);
      EXPECT_EQ(picture.height(), 0);
    }
  }
}

}  // namespace
