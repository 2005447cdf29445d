// ScoreTable: the high-score list, its settings file and its drawing caches;
// see ScoreTable.h.
#include "scores/ScoreTable.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "app/Globals.h"
#include "media/Canvas.h"
#include "platform/FileSync.h"
#include "platform/Platform.h"

namespace {

constexpr uint32_t kDefaultVolume = 0xffff;  // also the loudest
constexpr uint32_t kLastTileSet = 5;
constexpr char16_t kDefaultName[] = u"VORNAX";
constexpr uint32_t kLettersPicture = 902;
constexpr uint32_t kDigitsPicture = 905;
constexpr std::size_t kSettingsSize = 10;
constexpr std::size_t kEntrySize = 23;
constexpr std::size_t kNameBytes = 18;
constexpr uint32_t kPlaceValues[6] = {100000, 10000, 1000, 100, 10, 1};
constexpr char kLastNameFile[] = "PlayerName.sav";
constexpr char16_t kFallbackName[] = u"PLAYER";
// Settings that keep changing (a volume knob dragged) reach the disk at most
// this often; the last change is written once they stand still.
constexpr uint32_t kSettingsSaveSpacingMs = 1000;

// Whether a character can be typed on the name entry's keyboard.
bool isNameCharacter(char16_t c) { return (c >= u'A' && c <= u'Z') || c == u'_' || c == u'.'; }

uint32_t defaultScore(int k) { return 10000u - 100u * static_cast<uint32_t>(k); }

// What reading the file delivered: its first bytes, then either the end of
// the file or a read error. A field that lies past the end reads short and
// keeps the rest of its old value; a field that runs into the error fails.
class FileBytes {
 public:
  FileBytes(std::span<const uint8_t> bytes, bool readError)
      : bytes_(bytes.first(std::min(bytes.size(), ScoreTable::kFileSize))), readError_(readError) {}

  // Copies what the file holds of [offset, offset + size) over dest.
  bool read(std::size_t offset, std::size_t size, uint8_t* dest) const {
    if (readError_ && offset + size > bytes_.size()) return false;
    if (offset < bytes_.size()) std::memcpy(dest, bytes_.data() + offset, std::min(size, bytes_.size() - offset));
    return true;
  }

  // A little-endian 32-bit field read over its current value.
  bool read32(std::size_t offset, uint32_t& value) const {
    uint8_t raw[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                      static_cast<uint8_t>(value >> 24)};
    if (!read(offset, 4, raw)) return false;
    value = raw[0] | raw[1] << 8 | raw[2] << 16 | static_cast<uint32_t>(raw[3]) << 24;
    return true;
  }

  bool readFlag(std::size_t offset, bool& flag) const {
    uint8_t raw = flag ? 1 : 0;
    if (!read(offset, 1, &raw)) return false;
    flag = raw != 0;
    return true;
  }

 private:
  std::span<const uint8_t> bytes_;  // at most the file's first 2310 bytes
  bool readError_ = false;          // the bytes end in a read error, not the file's end
};

// Reads a file from where it stands to its end, or its first `limit` bytes;
// `readError` when a read error, not the end, stopped it.
std::vector<uint8_t> readFrom(std::FILE* file, std::size_t limit, bool& readError) {
  std::vector<uint8_t> bytes;
  readError = false;
  char buffer[4096];
  while (bytes.size() < limit) {
    const std::size_t n = std::fread(buffer, 1, std::min(sizeof buffer, limit - bytes.size()), file);
    bytes.insert(bytes.end(), buffer, buffer + n);
    if (n == 0) {
      readError = std::ferror(file) != 0;
      break;
    }
  }
  return bytes;
}

uint8_t* put32(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) *out++ = static_cast<uint8_t>(value >> (8 * i));
  return out;
}

// The file's bytes for the current settings and entries.
std::vector<uint8_t> encodeFile(const ScoreTable& table) {
  std::vector<uint8_t> file(ScoreTable::kFileSize);
  uint8_t* out = put32(file.data(), static_cast<uint32_t>(gTileSet));
  *out++ = gSoundOn ? 1 : 0;
  *out++ = gMusicOn ? 1 : 0;
  out = put32(out, gVolume);
  for (int k = 0; k < ScoreTable::kRows; ++k) {
    const ScoreEntry& e = table.entry(k);
    *out++ = e.unsent;
    for (int i = 0; i < 9; ++i) {
      *out++ = static_cast<uint8_t>(e.name[i]);
      *out++ = static_cast<uint8_t>(e.name[i] >> 8);
    }
    out = put32(out, e.score);
  }
  return file;
}

}  // namespace

ScoreTable::ScoreTable() {
  for (int k = 0; k < kRows; ++k) {
    auto e = std::make_unique<ScoreEntry>();
    std::memcpy(e->name, kDefaultName, sizeof kDefaultName);
    e->score = defaultScore(k);
    for (auto& cell : e->nameGlyphs) cell[0] = cell[1] = -1;
    for (auto& digit : e->scoreDigits) digit = -1;
    entries_[k] = std::move(e);
    for (auto& digit : rankDigits_[k]) digit = -1;
  }
  smallLetters_ = Image(kLettersPicture, appMedia());
  smallDigits_ = Image(kDigitsPicture, appMedia());
  load();
  writtenSettings_ = currentSettings();
  loadLastName();
  prepareAllRows();
}

ScoreTable::~ScoreTable() { saveIfPending(); }

std::array<uint32_t, 4> ScoreTable::currentSettings() {
  return {static_cast<uint32_t>(gTileSet), gSoundOn ? 1u : 0u, gMusicOn ? 1u : 0u, gVolume};
}

bool ScoreTable::pending() const { return entriesChanged_ || currentSettings() != writtenSettings_; }

bool ScoreTable::saveIfPending() { return pending() ? save() : true; }

bool ScoreTable::settingsWriteDue() const {
  const std::array<uint32_t, 4> settings = currentSettings();
  // A save that failed is tried again when something changes, not every
  // second with the same complaint.
  return settings != writtenSettings_ && !(saveFailed_ && settings == failedSettings_);
}

void ScoreTable::saveSettingsWhenDue(uint32_t now) {
  if (!settingsWriteDue()) return;
  if (settingsSaved_ && now - lastSettingsSave_ < kSettingsSaveSpacingMs) return;
  lastSettingsSave_ = now;
  settingsSaved_ = true;
  save();
}

void ScoreTable::rebuildFilePath() {
  std::filesystem::path folder = getSaveFolder();
  // Without a save folder there is no file of ours: never fall back on
  // whatever folder the program happens to run in.
  filePath_ = folder.empty() ? std::filesystem::path() : folder / kFileName;
}

void ScoreTable::setDefaults() {
  gTileSet = 0;
  gSoundOn = true;
  gMusicOn = true;
  gVolume = kDefaultVolume;
  if (gInstance) gInstance->setVolume(kDefaultVolume);
  for (int k = 0; k < kRows; ++k) {
    ScoreEntry& e = *entries_[k];
    e.unsent = 0;
    std::memcpy(e.name, kDefaultName, sizeof kDefaultName);
    std::fill(std::begin(e.name) + std::size(kDefaultName), std::end(e.name), 0);
    e.score = defaultScore(k);
  }
}

bool ScoreTable::load() {
  rebuildFilePath();
  fileReady_ = false;
  if (filePath_.empty()) {
    setDefaults();
    return false;
  }

  std::FILE* file = std::fopen(filePath_.c_str(), "rb");
  if (!file) {
    std::error_code ec;
    if (!std::filesystem::exists(filePath_, ec) && !ec) {
      // First start: an empty file, so the save at program end fills it.
      if (std::FILE* created = std::fopen(filePath_.c_str(), "ab")) std::fclose(created);
      file = std::fopen(filePath_.c_str(), "rb");
    }
    if (!file) {
      setDefaults();
      return false;
    }
  }
  fileReady_ = true;
  bool readError = false;
  const std::vector<uint8_t> head = readFrom(file, kFileSize, readError);
  std::fclose(file);
  const bool loaded = loadBytes(head, readError);
  // A file that is short, or held what the table had to mend (a tile set
  // that does not exist, a name cut at its ninth unit), is written whole at
  // the next save, even when nothing changes meanwhile.
  if (encodeFile(*this) != head) entriesChanged_ = true;
  return loaded;
}

bool ScoreTable::loadBytes(std::span<const uint8_t> file, bool endsInError) {
  setDefaults();
  const FileBytes bytes(file, endsInError);

  uint32_t tileSet = static_cast<uint32_t>(gTileSet);
  bool settingsRead = bytes.read32(0, tileSet);
  gTileSet = static_cast<int>(tileSet);
  settingsRead = settingsRead && bytes.readFlag(4, gSoundOn) && bytes.readFlag(5, gMusicOn) &&
                 bytes.read32(6, gVolume);
  // A damaged file must not name a tile set that does not exist, nor a
  // volume the sound device and the settings panel read differently.
  if (tileSet > kLastTileSet) gTileSet = 0;
  if (gVolume > kDefaultVolume) gVolume = kDefaultVolume;
  if (!settingsRead) return false;
  if (gInstance) gInstance->setVolume(gVolume);

  for (int k = 0; k < kRows; ++k) {
    ScoreEntry& e = *entries_[k];
    std::size_t at = kSettingsSize + kEntrySize * static_cast<std::size_t>(k);
    if (!bytes.read(at, 1, &e.unsent)) e.unsent = 0;
    uint8_t raw[kNameBytes];
    for (int i = 0; i < 9; ++i) {
      raw[2 * i] = static_cast<uint8_t>(e.name[i]);
      raw[2 * i + 1] = static_cast<uint8_t>(e.name[i] >> 8);
    }
    bytes.read(at + 1, kNameBytes, raw);
    for (int i = 0; i < 9; ++i) e.name[i] = static_cast<char16_t>(raw[2 * i] | raw[2 * i + 1] << 8);
    // Never more than eight characters: a ninth unit ends the name.
    e.name[8] = 0;
    if (!bytes.read32(at + 1 + kNameBytes, e.score)) e.score = defaultScore(k);
  }
  return true;
}

std::vector<uint8_t> ScoreTable::saveBytes(std::span<const uint8_t> oldFile) const {
  std::vector<uint8_t> image = encodeFile(*this);
  if (oldFile.size() > kFileSize) image.insert(image.end(), oldFile.begin() + kFileSize, oldFile.end());
  return image;
}

bool ScoreTable::save() {
  rebuildFilePath();
  if (filePath_.empty()) return false;
  // Told once, with the reason, when the table could not be kept; the old
  // file stays as it was.
  auto failed = [this](const std::string& why) {
    saveFailed_ = true;
    failedSettings_ = currentSettings();
    if (gInstance) gInstance->warn("cannot save the high scores to " + filePath_.string() + ": " + why);
    return false;
  };
  if (!fileReady_) return failed("the file could not be opened at start");
  // The save replaces only a file that is there and open to writing, as the
  // load left it; one removed or locked meanwhile is left alone.
  errno = 0;
  std::FILE* old = std::fopen(filePath_.c_str(), "r+b");
  if (!old) return failed(errno ? std::strerror(errno) : "cannot open it");

  // The new contents go to a file beside the old one and replace it in one
  // rename, so a crash or a kill mid-save leaves the old file whole.
  std::filesystem::path temporary = filePath_;
  temporary += ".tmp";
  errno = 0;
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  if (!out) {
    const int error = errno;
    std::fclose(old);
    return failed(error ? std::strerror(error) : "cannot create " + temporary.string());
  }
  bool readError = false;
  const std::vector<uint8_t> oldFile = readFrom(old, SIZE_MAX, readError);
  std::fclose(old);
  const std::vector<uint8_t> image = saveBytes(oldFile);
  bool ok = !readError && std::fwrite(image.data(), 1, image.size(), out) == image.size();
  ok = std::fflush(out) == 0 && ok;
  ok = std::fclose(out) == 0 && ok;

  std::error_code ec;
  if (ok) {
    auto mode = std::filesystem::status(filePath_, ec).permissions();
    if (!ec) std::filesystem::permissions(temporary, mode, ec);
    ok = platform::syncFile(temporary);
  }
  if (ok) {
    std::filesystem::rename(temporary, filePath_, ec);
    ok = !ec;
  }
  if (!ok) {
    std::filesystem::remove(temporary, ec);
    return failed("the new file could not be written whole; the old one is kept");
  }
  platform::syncFolder(filePath_.parent_path());
  saveFailed_ = false;
  entriesChanged_ = false;
  writtenSettings_ = currentSettings();
  return true;
}

ScoreEntry* ScoreTable::insert(const char16_t* name, uint32_t score) {
  if (score == 0 || name == nullptr || name[0] == 0) return nullptr;
  ScoreEntry& last = *entries_[kRows - 1];
  if (last.score >= score) return nullptr;
  entriesChanged_ = true;
  last.unsent = 1;
  int length = 0;
  while (length < 8 && name[length] != 0) ++length;
  for (int i = 0; i < 9; ++i) last.name[i] = i < length ? name[i] : 0;
  last.score = score;
  prepareRow(kRows - 1);
  // Up past every lower score; an equal score stays above the newcomer.
  int n = kRows - 1;
  for (; n > 0 && entries_[n - 1]->score < entries_[n]->score; --n) std::swap(entries_[n - 1], entries_[n]);
  return entries_[n].get();
}

bool ScoreTable::contains(const ScoreEntry* entry) const {
  return entry != nullptr &&
         std::any_of(entries_.begin(), entries_.end(), [entry](const auto& e) { return e.get() == entry; });
}

bool ScoreTable::rename(ScoreEntry* entry, const char16_t* name) {
  if (!contains(entry) || name == nullptr || name[0] == 0) return false;
  int length = 0;
  while (length < 8 && name[length] != 0) ++length;
  bool changed = false;
  for (int i = 0; i < 9; ++i) {
    const char16_t c = i < length ? name[i] : 0;
    changed = changed || entry->name[i] != c;
    entry->name[i] = c;
  }
  if (!changed) return true;
  entriesChanged_ = true;
  for (int r = 0; r < kRows; ++r) {
    if (entries_[r].get() == entry) prepareRow(r);
  }
  return true;
}

std::u16string ScoreTable::nameFromLogin(std::string_view login) {
  std::u16string name;
  for (const char c : login) {
    if (name.size() == 8) break;
    const char16_t upper = (c >= 'a' && c <= 'z') ? static_cast<char16_t>(c - 'a' + u'A') : static_cast<char16_t>(c);
    if (isNameCharacter(upper)) name.push_back(upper);
  }
  return name.empty() ? std::u16string(kFallbackName) : name;
}

void ScoreTable::loadLastName() {
  lastName_.clear();
  const std::filesystem::path folder = getSaveFolder();
  if (!folder.empty()) {
    // One line of at most eight name characters; anything else is not a
    // name this game wrote, and the login name stands in.
    if (std::FILE* file = std::fopen((folder / kLastNameFile).c_str(), "rb")) {
      char text[16] = {};
      const std::size_t n = std::fread(text, 1, sizeof text, file);
      std::fclose(file);
      std::u16string name;
      for (std::size_t i = 0; i < n && text[i] != '\n'; ++i) name.push_back(static_cast<char16_t>(text[i]));
      if (!name.empty() && name.size() <= 8 && std::all_of(name.begin(), name.end(), isNameCharacter)) lastName_ = name;
    }
  }
  if (lastName_.empty()) lastName_ = nameFromLogin(gInstance ? gInstance->loginName() : std::string());
}

void ScoreTable::setLastName(std::u16string_view name) {
  std::u16string kept;
  for (const char16_t c : name) {
    if (kept.size() < 8 && isNameCharacter(c)) kept.push_back(c);
  }
  if (kept.empty() || kept == lastName_) return;
  lastName_ = kept;
  const std::filesystem::path folder = getSaveFolder();
  if (folder.empty()) return;
  std::string bytes(kept.begin(), kept.end());
  bytes.push_back('\n');
  if (const std::string why = platform::replaceFile(folder / kLastNameFile, bytes); !why.empty() && gInstance) {
    gInstance->warn("cannot keep the player's name in " + (folder / kLastNameFile).string() + ": " + why);
  }
}

GlyphCell ScoreTable::glyphCell(char16_t character) {
  if (character >= u'A' && character <= u'Z') {
    int i = character - u'A';
    return {i / 10, 9 - i % 10};
  }
  if (character == u'_') return {2, 3};
  if (character == u'.') return {2, 2};
  return {};
}

void ScoreTable::prepareRow(int row) {
  if (row < 0 || row >= kRows) return;
  int n = row + 1;
  int h = n / 100, t = (n / 10) % 10, u = n % 10;
  rankDigits_[row][0] = h > 0 ? h : -1;
  rankDigits_[row][1] = (t > 0 || h > 0) ? t : -1;
  rankDigits_[row][2] = u;

  ScoreEntry& e = *entries_[row];
  for (auto& cell : e.nameGlyphs) cell[0] = cell[1] = -1;
  for (int k = 0; k < 8 && e.name[k] != 0; ++k) {
    GlyphCell cell = glyphCell(e.name[k]);
    e.nameGlyphs[k][0] = cell.column;
    e.nameGlyphs[k][1] = cell.row;
  }

  // Six places; a score of a million or more (only the server can send one)
  // shows its last six digits in full, zeros included.
  uint32_t s = e.score % 1000000u;
  bool shown = e.score >= 1000000u;
  for (int p = 0; p < 6; ++p) {
    uint32_t q = s / kPlaceValues[p];
    s %= kPlaceValues[p];
    if (q > 0 || shown) {
      e.scoreDigits[p] = static_cast<int32_t>(q);
      shown = true;
    } else {
      e.scoreDigits[p] = -1;
    }
  }
}

void ScoreTable::prepareAllRows() {
  topRow_ = 0;
  for (int r = 0; r < kRows; ++r) prepareRow(r);
}

void ScoreTable::scrollStep() {
  switch (scrollMode_) {
    case ScrollUp:
      if (topRow_ > 0) --topRow_;
      else scrollMode_ = ScrollStop;
      break;
    case ScrollDown:
      if (topRow_ < kLastTopRow) ++topRow_;
      else scrollMode_ = ScrollStop;
      break;
    case ScrollStop:
      break;
  }
}

void ScoreTable::drawRows(Canvas& canvas) const {
  for (int r = topRow_; r < topRow_ + kVisibleRows; ++r) {
    const ScoreEntry& e = *entries_[r];
    Fixed x = toFixed((r - topRow_ + 6) * 11);
    int y = 227;
    for (int32_t digit : rankDigits_[r]) {
      if (digit == -1) continue;
      canvas.blit(x, toFixed(y), toFixed(8), toFixed(5), &smallDigits_, toFixed(8 * digit), 0, kBlueKey);
      y -= 5;
    }
    y = 195;
    for (const auto& cell : e.nameGlyphs) {
      if (cell[0] == -1 || cell[1] == -1) continue;
      canvas.blit(x, toFixed(y), toFixed(9), toFixed(10), &smallLetters_, toFixed(9 * cell[0]), toFixed(10 * cell[1]),
                  kBlueKey);
      y -= 10;
    }
    y = 91;
    for (int p = 5; p >= 0; --p) {
      if (e.scoreDigits[p] == -1) continue;
      canvas.blit(x, toFixed(y), toFixed(8), toFixed(5), &smallDigits_, toFixed(8 * e.scoreDigits[p]), 0, kBlueKey);
      y += 5;
    }
  }
}
