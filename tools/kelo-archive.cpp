// kelo-archive: looks into and builds kelo.dat, the game's packed file of
// pictures, for artists and reviewers.
//
//   kelo-archive list FILE.dat                    id, size, unpacked and packed bytes of every entry
//   kelo-archive extract FILE.dat DIR             one PNG a picture: DIR/<id>.png
//   kelo-archive sheet FILE.dat OUT.png           contact sheet of every picture with its id
//   kelo-archive pack DIR OUT.dat                 DIR/<id>.png files -> a new kelo.dat
//   kelo-archive pack --base FILE.dat DIR OUT.dat FILE.dat with DIR's pictures replacing or added
//
// The command comes first, as with ar and tar, so any file name can follow.
//
// Pictures are RGB565; PNGs are 8-bit RGB. Pure blue (0, 0, 255) is the
// transparent key; in packed PNGs a fully transparent pixel becomes it.
//
// The file has no signature: a file none of whose entries holds a picture
// (an executable, a text) is "not a kelo archive". Damaged entries of an
// archive are named on stderr and the command exits 1, after doing what it
// can with the rest.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Png.h"
#include "media/ArchiveWriter.h"
#include "media/VexomZip.h"
#include "ToolStart.h"

namespace fs = std::filesystem;

namespace {

constexpr uint16_t kKeyPixel = 0x001F;

// One directory entry and the picture it holds (none when damaged).
struct Entry {
  DirectoryEntry directory;
  bool reachable = true;  // false: an earlier entry has the same id
  std::optional<ArchivePicture> picture;
};

std::optional<ArchivePicture> decode(uint16_t id, const std::vector<uint8_t>& data) {
  if (data.size() < 4) return std::nullopt;
  const int w = data[0] | (data[1] << 8);
  const int h = data[2] | (data[3] << 8);
  const size_t count = static_cast<size_t>(w) * h;
  if (count == 0 || (data.size() - 4) / 2 < count) return std::nullopt;
  ArchivePicture p{id, w, h, std::vector<uint16_t>(count)};
  for (size_t i = 0; i < count; ++i) p.pixels[i] = static_cast<uint16_t>(data[4 + 2 * i] | (data[5 + 2 * i] << 8));
  return p;
}

// Whether an entry's data begins with a zlib header (deflate, a window of at
// most 32 KiB, the check bits right), as every entry we pack does.
bool startsAsZlib(std::ifstream& raw, const DirectoryEntry& d, uintmax_t length) {
  if (d.packedSize < 2 || d.offset > length || length - d.offset < d.packedSize) return false;
  unsigned char head[2] = {0, 0};
  raw.clear();
  raw.seekg(static_cast<std::streamoff>(d.offset));
  if (!raw.read(reinterpret_cast<char*>(head), 2)) return false;
  return (head[0] & 0x0f) == 8 && (head[0] >> 4) <= 7 && (head[0] * 256 + head[1]) % 31 == 0;
}

// Every entry of a file, and how whole it is.
struct Archive {
  fs::path file;
  std::vector<Entry> entries;
  uint32_t declared = 0;  // entries the directory announces (some may be cut off)

  // Entries the game would read that hold no picture.
  std::vector<uint32_t> damaged() const {
    std::vector<uint32_t> ids;
    for (const Entry& e : entries)
      if (e.reachable && !e.picture) ids.push_back(e.directory.id);
    return ids;
  }
  // Says on stderr what is damaged; true when the archive is whole.
  bool reportDamage() const {
    const std::vector<uint32_t> ids = damaged();
    bool whole = true;
    if (!ids.empty()) {
      std::string list;
      for (size_t i = 0; i < ids.size(); ++i) list += (i ? ", " : "") + std::to_string(ids[i]);
      std::fprintf(stderr, "kelo-archive: %s: %zu of %zu entries damaged: %s\n", file.c_str(), ids.size(),
                   entries.size(), list.c_str());
      whole = false;
    }
    return reportCut() && whole;
  }
  // Says on stderr when the directory itself is cut short; true when not.
  bool reportCut() const {
    if (declared <= entries.size()) return true;
    std::fprintf(stderr, "kelo-archive: %s: cut short: %zu of %u entries are missing from its directory\n",
                 file.c_str(), static_cast<size_t>(declared - entries.size()), declared);
    return false;
  }
};

// Opens and reads every entry; false (with a message) when the file
// cannot be opened or is not a kelo archive at all.
bool readArchive(const fs::path& file, Archive& archive) {
  archive.file = file;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    std::fprintf(stderr, "kelo-archive: cannot open %s\n", file.c_str());
    return false;
  }
  VexomZip zip(file);
  if (!zip.isOpen()) {
    std::fprintf(stderr, "kelo-archive: cannot open %s\n", file.c_str());
    return false;
  }
  const uintmax_t length = fs::file_size(file, ec);
  if (ec || length < 2) {
    std::fprintf(stderr, "kelo-archive: %s: not a kelo archive\n", file.c_str());
    return false;
  }
  {
    std::ifstream in(file, std::ios::binary);
    unsigned char head[2] = {0, 0};
    in.read(reinterpret_cast<char*>(head), 2);
    archive.declared = head[0] | (head[1] << 8);
  }
  std::set<uint32_t> seen;
  bool anyPicture = false;
  std::ifstream raw(file, std::ios::binary);
  for (const DirectoryEntry& d : zip.directory()) {
    Entry e;
    e.directory = d;
    e.reachable = d.id <= 0xffff && seen.insert(d.id).second;
    // Data that does not even start as a zlib stream is not unpacked at all:
    // a file that is no archive has thousands of such "entries".
    if (d.id <= 0xffff && startsAsZlib(raw, d, length))
      e.picture = decode(static_cast<uint16_t>(d.id), zip.readEntry(d));
    anyPicture = anyPicture || e.picture.has_value();
    archive.entries.push_back(std::move(e));
  }
  // An archive with entries of which not one holds a picture is something
  // else read as one (its first two bytes taken for a count).
  if (archive.declared > 0 && !anyPicture) {
    std::fprintf(stderr, "kelo-archive: %s: not a kelo archive\n", file.c_str());
    return false;
  }
  return true;
}

RgbaPicture toRgba(const ArchivePicture& p) {
  RgbaPicture out{p.width, p.height, std::vector<uint8_t>(p.pixels.size() * 4, 255)};
  for (size_t i = 0; i < p.pixels.size(); ++i) pixelToRgb(p.pixels[i], out.rgba[4 * i], out.rgba[4 * i + 1],
                                                          out.rgba[4 * i + 2]);
  return out;
}

int list(const Archive& archive) {
  const std::vector<Entry>& entries = archive.entries;
  std::printf("%5s  %9s  %9s  %9s\n", "id", "size", "unpacked", "packed");
  uint64_t packed = 0;
  for (const Entry& e : entries) {
    packed += e.directory.packedSize;
    char size[32] = "damaged";
    if (e.picture) std::snprintf(size, sizeof size, "%dx%d", e.picture->width, e.picture->height);
    std::printf("%5u  %9s  %9llu  %9u%s\n", e.directory.id, size,
                static_cast<unsigned long long>(2ull * e.directory.unpackedUnits), e.directory.packedSize,
                e.reachable ? "" : "  (never read: an earlier entry has this id)");
  }
  std::printf("%zu entries, %llu bytes packed\n", entries.size(), static_cast<unsigned long long>(packed));
  std::fflush(stdout);
  return archive.reportDamage() ? 0 : 1;
}

int extract(const Archive& archive, const fs::path& dir) {
  const std::vector<Entry>& entries = archive.entries;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "kelo-archive: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  int status = 0;
  for (const Entry& e : entries) {
    if (!e.reachable) continue;
    if (!e.picture) {
      std::fprintf(stderr, "kelo-archive: entry %u is damaged; not extracted\n", e.directory.id);
      status = 1;
      continue;
    }
    const fs::path file = dir / (std::to_string(e.directory.id) + ".png");
    std::string error;
    if (!writePng(file, toRgba(*e.picture), error)) {
      std::fprintf(stderr, "kelo-archive: %s: %s\n", file.c_str(), error.c_str());
      status = 1;
    }
  }
  return archive.reportCut() ? status : 1;
}

// The id a file name stands for: decimal digits, ".png", at most 65535.
std::optional<uint16_t> idOfName(const std::string& name) {
  if (name.size() < 5 || name.size() > 9 || name.compare(name.size() - 4, 4, ".png") != 0) return std::nullopt;
  uint32_t id = 0;
  for (size_t i = 0; i + 4 < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return std::nullopt;
    id = id * 10 + static_cast<uint32_t>(name[i] - '0');
  }
  if (id > 0xffff) return std::nullopt;
  return static_cast<uint16_t>(id);
}

int pack(const Archive* base, const fs::path& dir, const fs::path& out) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    std::fprintf(stderr, "kelo-archive: %s is not a folder\n", dir.c_str());
    return 1;
  }
  std::map<uint16_t, fs::path> files;
  for (const fs::directory_entry& f : fs::directory_iterator(dir, ec)) {
    const std::string name = f.path().filename().string();
    const std::optional<uint16_t> id = idOfName(name);
    if (!id) {
      if (f.path().extension() == ".png")
        std::fprintf(stderr, "kelo-archive: %s skipped: not named by a picture id (0..65535)\n", name.c_str());
      continue;
    }
    if (!files.emplace(*id, f.path()).second) {
      std::fprintf(stderr, "kelo-archive: two files for id %u in %s\n", *id, dir.c_str());
      return 1;
    }
  }
  std::map<uint16_t, ArchivePicture> fromFiles;
  for (const auto& [id, file] : files) {
    RgbaPicture png;
    std::string error;
    if (!readPng(file, png, error)) {
      std::fprintf(stderr, "kelo-archive: %s: %s\n", file.c_str(), error.c_str());
      return 1;
    }
    if (png.width > 0xffff || png.height > 0xffff) {
      std::fprintf(stderr, "kelo-archive: %s is larger than 65535 pixels a side\n", file.c_str());
      return 1;
    }
    ArchivePicture p{id, png.width, png.height, std::vector<uint16_t>(static_cast<size_t>(png.width) * png.height)};
    for (size_t i = 0; i < p.pixels.size(); ++i) {
      const uint8_t* c = &png.rgba[4 * i];
      p.pixels[i] = c[3] == 0 ? kKeyPixel : rgbToPixel(c[0], c[1], c[2]);
    }
    fromFiles.emplace(id, std::move(p));
  }
  // The base file's entries keep their order; a picture of the folder
  // takes the place of its id; the rest follow in id order.
  std::vector<ArchivePicture> pictures;
  if (base) {
    for (const Entry& e : base->entries) {
      if (!e.reachable) continue;
      const auto replaced = fromFiles.find(static_cast<uint16_t>(e.directory.id));
      if (replaced != fromFiles.end()) {
        pictures.push_back(std::move(replaced->second));
        fromFiles.erase(replaced);
      } else if (e.picture) {
        pictures.push_back(*e.picture);
      } else {
        std::fprintf(stderr, "kelo-archive: entry %u of the base file is damaged\n", e.directory.id);
        return 1;
      }
    }
  }
  for (auto& [id, p] : fromFiles) pictures.push_back(std::move(p));
  if (!writeArchive(out, pictures)) {
    std::fprintf(stderr, "kelo-archive: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%zu pictures packed into %s\n", pictures.size(), out.c_str());
  return 0;
}

// ---- contact sheet ----

// Digits 0-9, 3 x 5, one row of three bits a line, top first.
constexpr uint8_t kDigits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7},
                                    {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1},
                                    {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};
constexpr int kScale = 2;                // label pixels per font pixel
constexpr int kDigitStep = 4 * kScale;   // one digit and its gap
constexpr int kLabelHeight = 5 * kScale + 4;
constexpr int kPad = 8;

struct Sheet {
  RgbaPicture image;
  void set(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    uint8_t* p = &image.rgba[4 * (static_cast<size_t>(y) * image.width + x)];
    p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
  }
  void label(int x, int y, uint32_t id) {
    const std::string text = std::to_string(id);
    for (size_t i = 0; i < text.size(); ++i)
      for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
          if (kDigits[text[i] - '0'][row] & (4 >> col))
            for (int dy = 0; dy < kScale; ++dy)
              for (int dx = 0; dx < kScale; ++dx)
                set(x + static_cast<int>(i) * kDigitStep + col * kScale + dx, y + row * kScale + dy, 240, 240, 240);
  }
};

int sheet(const Archive& archive, const fs::path& out) {
  const std::vector<Entry>& entries = archive.entries;
  std::vector<const Entry*> shown;
  for (const Entry& e : entries)
    if (e.reachable) shown.push_back(&e);
  std::sort(shown.begin(), shown.end(),
            [](const Entry* a, const Entry* b) { return a->directory.id < b->directory.id; });
  // A damaged entry is shown as a small crossed box.
  const auto boxOf = [](const Entry* e) {
    return e->picture ? std::pair{e->picture->width, e->picture->height} : std::pair{16, 16};
  };
  const auto cellOf = [&](const Entry* e) {
    const auto [w, h] = boxOf(e);
    const int labelWidth = static_cast<int>(std::to_string(e->directory.id).size()) * kDigitStep;
    return std::pair{std::max(w + 2, labelWidth), h + 2 + kLabelHeight};
  };
  int sheetWidth = 1024;
  for (const Entry* e : shown) sheetWidth = std::max(sheetWidth, cellOf(e).first + 2 * kPad);
  // Shelves: cells left to right, a new shelf when the next does not fit.
  struct Place {
    const Entry* entry;
    int x, y;
  };
  std::vector<Place> places;
  int x = kPad, y = kPad, shelf = 0;
  for (const Entry* e : shown) {
    const auto [cw, ch] = cellOf(e);
    if (x + cw + kPad > sheetWidth) x = kPad, y += shelf + kPad, shelf = 0;
    places.push_back({e, x, y});
    x += cw + kPad;
    shelf = std::max(shelf, ch);
  }
  Sheet s;
  s.image.width = sheetWidth;
  s.image.height = std::max(y + shelf + kPad, 2 * kPad);
  s.image.rgba.assign(static_cast<size_t>(s.image.width) * s.image.height * 4, 255);
  for (size_t i = 0; i < s.image.rgba.size(); i += 4) s.image.rgba[i] = s.image.rgba[i + 1] = s.image.rgba[i + 2] = 64;
  for (const Place& p : places) {
    const auto [w, h] = boxOf(p.entry);
    // A light frame shows each picture's bounds.
    for (int i = 0; i < w + 2; ++i) s.set(p.x + i, p.y, 128, 128, 128), s.set(p.x + i, p.y + h + 1, 128, 128, 128);
    for (int j = 0; j < h + 2; ++j) s.set(p.x, p.y + j, 128, 128, 128), s.set(p.x + w + 1, p.y + j, 128, 128, 128);
    if (p.entry->picture) {
      for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
          uint8_t r, g, b;
          pixelToRgb(p.entry->picture->pixels[static_cast<size_t>(py) * w + px], r, g, b);
          s.set(p.x + 1 + px, p.y + 1 + py, r, g, b);
        }
    } else {
      for (int i = 0; i < 16; ++i) s.set(p.x + 1 + i, p.y + 1 + i, 230, 40, 40), s.set(p.x + 16 - i, p.y + 1 + i, 230, 40, 40);
    }
    s.label(p.x, p.y + h + 4, p.entry->directory.id);
  }
  std::string error;
  if (!writePng(out, s.image, error)) {
    std::fprintf(stderr, "kelo-archive: %s: %s\n", out.c_str(), error.c_str());
    return 1;
  }
  // The sheet shows damaged entries crossed out; the run still fails.
  return archive.reportDamage() ? 0 : 1;
}

constexpr const char* kUsage =
    "usage: kelo-archive list FILE.dat\n"
    "       kelo-archive extract FILE.dat DIR\n"
    "       kelo-archive sheet FILE.dat OUT.png\n"
    "       kelo-archive pack [--base FILE.dat] DIR OUT.dat\n"
    "       kelo-archive --help | --version\n"
    "\n"
    "  list      id, size, unpacked and packed bytes of every picture\n"
    "  extract   one PNG a picture, DIR/<id>.png\n"
    "  sheet     one PNG showing every picture with its id\n"
    "  pack      DIR/<id>.png files into a new archive; with --base, the base\n"
    "            file's pictures with DIR's replacing or added\n"
    "\n"
    "PNGs are named by picture id (101.png); pure blue (0, 0, 255) is transparent,\n"
    "and so is a fully transparent pixel of a packed PNG.\n";

int usage(const std::string& why = {}) {
  if (!why.empty()) std::fprintf(stderr, "kelo-archive: %s\n", why.c_str());
  std::fprintf(stderr, "%s", kUsage);
  return 2;
}

bool isCommand(const std::string& word) {
  return word == "list" || word == "extract" || word == "sheet" || word == "pack";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (const std::optional<int> answered = toolstart::answerHelpOrVersion(args, "kelo-archive", kUsage, KELO_VERSION)) {
    return *answered;
  }
  if (args.empty()) return usage();
  const std::string& command = args[0];
  if (!isCommand(command)) {
    // The order of earlier versions: the archive first.
    if (args.size() >= 2 && isCommand(args[1])) {
      std::string order = "kelo-archive " + args[1];
      if (args[1] == "pack") order += " --base";
      order += " " + args[0];
      for (std::size_t i = 2; i < args.size(); ++i) order += " " + args[i];
      return usage("the command comes first now: " + order);
    }
    return usage("unknown command \"" + command + "\"");
  }
  if (command == "pack") {
    if (args.size() == 3) return pack(nullptr, args[1], args[2]);
    if (args.size() == 5 && args[1] == "--base") {
      Archive base;
      if (!readArchive(args[2], base) || !base.reportCut()) return 1;
      return pack(&base, args[3], args[4]);
    }
    return usage("pack takes DIR OUT.dat, or --base FILE.dat DIR OUT.dat");
  }
  const std::size_t wanted = command == "list" ? 2 : 3;
  if (args.size() != wanted) return usage(command + (wanted == 2 ? " takes FILE.dat" : " takes FILE.dat and an output"));
  Archive archive;
  if (!readArchive(args[1], archive)) return 1;
  if (command == "list") return list(archive);
  if (command == "extract") return extract(archive, args[2]);
  return sheet(archive, args[2]);
}
