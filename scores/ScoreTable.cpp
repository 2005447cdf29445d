// ScoreTable: the high-score list, its settings file and its drawing caches;
// see ScoreTable.h.
#include "scores/ScoreTable.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "media/Canvas.h"
#include "platform/Platform.h"
#include "platform/SaveFile.h"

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

// What keeps an entry read from the file out of the table, or null. The
// game itself only ever enters a name of one to eight of the name entry's
// letters and a score of at most six digits.
const char* entryFault(const ScoreEntry& e) {
  if (e.name[0] == 0) return "has no name";
  for (int i = 0; i < 8 && e.name[i] != 0; ++i) {
    const char16_t c = e.name[i];
    if (!((c >= u'A' && c <= u'Z') || c == u'_' || c == u'.')) return "has a name the name entry cannot give";
  }
  if (e.score > ScoreTable::kHighestScore) return "has a score no round can make";
  return nullptr;
}

uint8_t* put32(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) *out++ = static_cast<uint8_t>(value >> (8 * i));
  return out;
}

// The file's bytes for the settings (tile set, sound, music, volume) and
// the table's entries.
std::vector<uint8_t> encodeFile(const std::array<uint32_t, 4>& settings, const ScoreTable& table) {
  std::vector<uint8_t> file(ScoreTable::kFileSize);
  uint8_t* out = put32(file.data(), settings[0]);
  *out++ = static_cast<uint8_t>(settings[1]);
  *out++ = static_cast<uint8_t>(settings[2]);
  out = put32(out, settings[3]);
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

ScoreTable::ScoreTable(GameContext& context) : context_(context) {
  for (int k = 0; k < kRows; ++k) {
    auto e = std::make_unique<ScoreEntry>();
    std::memcpy(e->name, kDefaultName, sizeof kDefaultName);
    e->score = defaultScore(k);
    for (auto& cell : e->nameGlyphs) cell[0] = cell[1] = -1;
    for (auto& digit : e->scoreDigits) digit = -1;
    entries_[k] = std::move(e);
    for (auto& digit : rankDigits_[k]) digit = -1;
  }
  smallLetters_ = Image(kLettersPicture, context.media());
  smallDigits_ = Image(kDigitsPicture, context.media());
  load();
  writtenSettings_ = currentSettings();
  loadLastName();
  prepareAllRows();
}

ScoreTable::~ScoreTable() { saveIfPending(); }

void ScoreTable::warn(const std::string& line) const {
  if (platform::Platform* platform = context_.media().platform) platform->warn(line);
}

std::array<uint32_t, 4> ScoreTable::currentSettings() const {
  const GameContext::Settings settings = context_.settings();
  return {static_cast<uint32_t>(settings.tileSet), settings.soundOn ? 1u : 0u, settings.musicOn ? 1u : 0u,
          settings.volume};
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
  std::filesystem::path folder = context_.saveFolder();
  // Without a save folder there is no file of ours: never fall back on
  // whatever folder the program happens to run in.
  filePath_ = folder.empty() ? std::filesystem::path() : folder / kFileName;
}

void ScoreTable::setDefaults() {
  const GameContext::Settings settings = context_.settings();
  settings.tileSet = 0;
  settings.soundOn = true;
  settings.musicOn = true;
  settings.volume = kDefaultVolume;
  if (platform::Platform* platform = context_.media().platform) platform->setVolume(kDefaultVolume);
  for (int k = 0; k < kRows; ++k) {
    ScoreEntry& e = *entries_[k];
    e.unsent = 0;
    std::memcpy(e.name, kDefaultName, sizeof kDefaultName);
    std::fill(std::begin(e.name) + std::size(kDefaultName), std::end(e.name), 0);
    e.score = defaultScore(k);
    e.replay.clear();
  }
}

bool ScoreTable::load() {
  rebuildFilePath();
  fileReady_ = false;
  repaired_.clear();
  if (filePath_.empty()) {
    setDefaults();
    return false;
  }

  // Never more than the table and the tail a save keeps: a huge file, or a
  // link to an endless device, costs no more than a proper one.
  const platform::SaveFileRead file = platform::readSaveFile(filePath_, kFileSize + kKeptTail);
  switch (file.kind) {
    case platform::SaveFileRead::Kind::Read:
      break;
    case platform::SaveFileRead::Kind::Missing:
      // First start: an empty file, so the save at program end fills it.
      if (!platform::createSaveFile(filePath_).empty()) {
        setDefaults();
        return false;
      }
      fileReady_ = true;
      entriesChanged_ = true;  // written whole at the first save
      return loadBytes({});
    case platform::SaveFileRead::Kind::NotPlain:
      warn(filePath_.string() + ": " + file.why +
           "; the default scores and settings are used and nothing is written over it");
      setDefaults();
      return false;
    case platform::SaveFileRead::Kind::Failed:
      setDefaults();
      return false;
  }
  fileReady_ = true;
  const bool settingsRead = loadBytes(file.bytes, file.readError);
  if (!repaired_.empty()) {
    // The player's file is not lost to the repair: it stays as it was
    // under a name of its own, said once.
    const std::filesystem::path kept = platform::keepSaveFileAs(filePath_, ".bad", file.bytes);
    warn(filePath_.string() + ": " + repaired_ + "; the table is put right and " +
         (kept.empty() ? "the file as it was could not be kept" : "the file as it was is kept as " + kept.string()));
  }
  // A file that is short, or held what the table had to mend (a tile set
  // that does not exist, a name cut at its ninth unit, entries put right),
  // is written whole at the next save, even when nothing changes meanwhile.
  const std::vector<uint8_t> encoded = encodeFile(currentSettings(), *this);
  const auto headEnd = file.bytes.begin() + static_cast<std::ptrdiff_t>(std::min(file.bytes.size(), kFileSize));
  if (!std::equal(encoded.begin(), encoded.end(), file.bytes.begin(), headEnd)) entriesChanged_ = true;
  loadReplayLinks();
  return settingsRead;
}

bool ScoreTable::loadBytes(std::span<const uint8_t> file, bool endsInError) {
  setDefaults();
  const FileBytes bytes(file, endsInError);

  const GameContext::Settings settings = context_.settings();
  uint32_t tileSet = static_cast<uint32_t>(settings.tileSet);
  bool settingsRead = bytes.read32(0, tileSet);
  settings.tileSet = static_cast<int>(tileSet);
  settingsRead = settingsRead && bytes.readFlag(4, settings.soundOn) && bytes.readFlag(5, settings.musicOn) &&
                 bytes.read32(6, settings.volume);
  // A damaged file must not name a tile set that does not exist, nor a
  // volume the sound device and the settings panel read differently.
  if (tileSet > kLastTileSet) settings.tileSet = 0;
  if (settings.volume > kDefaultVolume) settings.volume = kDefaultVolume;
  repaired_.clear();
  if (!settingsRead) return false;
  if (platform::Platform* platform = context_.media().platform) platform->setVolume(settings.volume);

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
  repaired_ = repairEntries();
  return true;
}

std::string ScoreTable::repairEntries() {
  std::string fault;
  std::vector<std::unique_ptr<ScoreEntry>> kept, dropped;
  for (int k = 0; k < kRows; ++k) {
    const std::string row = "entry " + std::to_string(k + 1) + " ";
    if (const char* why = entryFault(*entries_[k])) {
      if (fault.empty()) fault = row + why;
      dropped.push_back(std::move(entries_[k]));
      continue;
    }
    if (fault.empty() && !kept.empty() && kept.back()->score < entries_[k]->score) fault = row + "is out of order";
    kept.push_back(std::move(entries_[k]));
  }
  // A dropped entry's row goes to the default table's lowest entries, so a
  // file of nothing but noise reads as the default table.
  const int emptied = static_cast<int>(dropped.size());
  for (int j = 0; j < emptied; ++j) {
    ScoreEntry& e = *dropped[j];
    e.unsent = 0;
    std::fill(std::begin(e.name), std::end(e.name), 0);
    std::memcpy(e.name, kDefaultName, sizeof kDefaultName);
    e.score = defaultScore(kRows - emptied + j);
    e.replay.clear();
    kept.push_back(std::move(dropped[j]));
  }
  // Best first; an equal score keeps the place the file gave it.
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a->score > b->score; });
  for (int k = 0; k < kRows; ++k) entries_[k] = std::move(kept[k]);
  return fault;
}

std::vector<uint8_t> ScoreTable::saveBytes(std::span<const uint8_t> oldFile) const {
  std::vector<uint8_t> image = encodeFile(currentSettings(), *this);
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
    warn("cannot save the high scores to " + filePath_.string() + ": " + why);
    return false;
  };
  if (!fileReady_) return failed("the file could not be opened at start");
  // The save replaces only a plain file that is there and open to writing,
  // as the load left it; one removed or locked meanwhile is left alone. Of
  // the old file no more is read than the table and the tail kept.
  const platform::SaveFileRead old = platform::readSaveFile(filePath_, kFileSize + kKeptTail, true);
  if (old.kind == platform::SaveFileRead::Kind::Missing) return failed("it is no longer there");
  if (old.kind != platform::SaveFileRead::Kind::Read) return failed(old.why);
  if (old.readError) return failed("the old file could not be read; it is kept");
  std::span<const uint8_t> oldFile = old.bytes;
  if (old.size > kFileSize + kKeptTail) {
    oldFile = oldFile.first(std::min(oldFile.size(), kFileSize));
    warn(filePath_.string() + " held " + std::to_string(old.size - kFileSize) +
         " bytes past the high scores, too many to keep: they are left out");
  }
  // The new contents replace the old file in one rename, so a crash or a
  // kill mid-save leaves the old file whole.
  if (const std::string why = platform::replaceSaveFile(filePath_, saveBytes(oldFile)); !why.empty()) {
    return failed(why + "; the old file is kept");
  }
  saveFailed_ = false;
  entriesChanged_ = false;
  writtenSettings_ = currentSettings();
  saveReplayLinks();
  return true;
}

ScoreEntry* ScoreTable::insert(const char16_t* name, uint32_t score) {
  if (score == 0 || name == nullptr || name[0] == 0) return nullptr;
  ScoreEntry& last = *entries_[kRows - 1];
  if (last.score >= score) return nullptr;
  entriesChanged_ = true;
  last.unsent = 1;
  // The entry that drops out takes its replay with it.
  if (!last.replay.empty()) shelf().remove(last.replay);
  last.replay.clear();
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
  if (!entry->replay.empty()) {
    // The replay carries the name the entry now has.
    const std::vector<uint8_t> kept = replayOf(*entry);
    const std::string old = entry->replay;
    entry->replay.clear();
    if (!kept.empty() && attachReplay(entry, kept) && entry->replay != old) shelf().remove(old);
  }
  return true;
}

bool ScoreTable::replaceScore(ScoreEntry* entry, uint32_t score) {
  if (!contains(entry) || score == 0 || score > kHighestScore) return false;
  if (entry->score == score) return true;
  entry->score = score;
  entriesChanged_ = true;
  int n = 0;
  while (entries_[n].get() != entry) ++n;
  // Up past every lower score, or down below every higher or equal one.
  for (; n > 0 && entries_[n - 1]->score < entries_[n]->score; --n) std::swap(entries_[n - 1], entries_[n]);
  for (; n + 1 < kRows && entries_[n + 1]->score >= entries_[n]->score; ++n) std::swap(entries_[n + 1], entries_[n]);
  for (int r = 0; r < kRows; ++r) prepareRow(r);
  return true;
}

bool ScoreTable::attachReplay(ScoreEntry* entry, std::span<const uint8_t> replay) {
  if (!contains(entry)) return false;
  std::size_t length = 0;
  while (length < 8 && entry->name[length] != 0) ++length;
  const std::vector<uint8_t> named = ReplayShelf::withName(replay, std::u16string_view(entry->name, length));
  std::string why = "it does not read as a replay, or the entry's name cannot go into it";
  const std::string file = named.empty() ? std::string() : shelf().store(named, why);
  if (file.empty()) {
    warn("the replay of the round that scored " + std::to_string(entry->score) + " is not kept: " + why);
    return false;
  }
  entry->replay = file;
  entriesChanged_ = true;
  return true;
}

std::vector<uint8_t> ScoreTable::replayOf(const ScoreEntry& entry) const {
  if (entry.replay.empty()) return {};
  return shelf().read(entry.replay);
}

std::vector<ReplayShelf::Link> ScoreTable::replayLinks() const {
  std::vector<ReplayShelf::Link> links;
  for (const auto& e : entries_) {
    if (e->replay.empty()) continue;
    std::size_t length = 0;
    while (length < 8 && e->name[length] != 0) ++length;
    links.push_back({std::u16string(e->name, length), e->score, e->replay});
  }
  return links;
}

void ScoreTable::loadReplayLinks() {
  for (auto& e : entries_) e->replay.clear();
  std::vector<std::string> lost;
  const std::vector<ReplayShelf::Link> links = shelf().readIndex(lost);
  for (const std::string& line : lost) warn(line);
  for (const ReplayShelf::Link& link : links) {
    for (auto& e : entries_) {
      std::size_t length = 0;
      while (length < 8 && e->name[length] != 0) ++length;
      if (!e->replay.empty() || e->score != link.score || std::u16string_view(e->name, length) != link.name) continue;
      e->replay = link.file;
      break;
    }
  }
  // A link that found no entry, or a line that was lost, is written out
  // at the next save.
  writtenLinks_ = links;
  linksStale_ = !lost.empty() || replayLinks() != links;
  if (linksStale_) entriesChanged_ = true;
}

void ScoreTable::saveReplayLinks() {
  std::vector<ReplayShelf::Link> links = replayLinks();
  if (!linksStale_ && links == writtenLinks_) return;
  if (const std::string why = shelf().writeIndex(links); !why.empty()) {
    warn("cannot keep the links to the replays in " + (context_.saveFolder() / ReplayShelf::kIndexName).string() +
         ": " + why);
    return;
  }
  writtenLinks_ = std::move(links);
  linksStale_ = false;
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
  const std::filesystem::path folder = context_.saveFolder();
  if (!folder.empty()) {
    // One line of at most eight name characters; anything else is not a
    // name this game wrote, and the login name stands in.
    const platform::SaveFileRead file = platform::readSaveFile(folder / kLastNameFile, 16);
    if (file.kind == platform::SaveFileRead::Kind::Read) {
      std::u16string name;
      for (std::size_t i = 0; i < file.bytes.size() && file.bytes[i] != '\n'; ++i) {
        name.push_back(static_cast<char16_t>(file.bytes[i]));
      }
      if (!name.empty() && name.size() <= 8 && std::all_of(name.begin(), name.end(), isNameCharacter)) lastName_ = name;
    }
  }
  platform::Platform* platform = context_.media().platform;
  if (lastName_.empty()) lastName_ = nameFromLogin(platform ? platform->loginName() : std::string());
}

void ScoreTable::setLastName(std::u16string_view name) {
  std::u16string kept;
  for (const char16_t c : name) {
    if (kept.size() < 8 && isNameCharacter(c)) kept.push_back(c);
  }
  if (kept.empty() || kept == lastName_) return;
  lastName_ = kept;
  const std::filesystem::path folder = context_.saveFolder();
  if (folder.empty()) return;
  std::vector<uint8_t> bytes(kept.begin(), kept.end());
  bytes.push_back('\n');
  if (const std::string why = platform::replaceSaveFile(folder / kLastNameFile, bytes); !why.empty()) {
    warn("cannot keep the player's name in " + (folder / kLastNameFile).string() + ": " + why);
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
