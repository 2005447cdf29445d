// ReplayShelf: the table's replays and their index; see ReplayShelf.h.
#include "scores/ReplayShelf.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "platform/SaveFile.h"
#include "rules/ReplayFile.h"

namespace {

// The shelf's file names end in this suffix; with 16 seed digits, a dash and 8 checksum digits a
// name is 32 characters long.
constexpr std::string_view kSuffix = ".replay";

// Only lower-case digits count, matching what hex writes, so a name typed with capitals is not one
// of the shelf's.
bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Writes the low `digits` nibbles of `value`, most significant first, padded with zeros; higher
// bits are dropped. For example, hex(0x2a, 4) gives "002a".
std::string hex(uint64_t value, int digits) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = kDigits[value & 15];
  return text;
}

bool isNameCharacter(char16_t c) { return (c >= u'A' && c <= u'Z') || c == u'_' || c == u'.'; }

// One line of the index: "SCORE NAME FILE".
std::optional<ReplayShelf::Link> readLine(std::string_view line) {
  // The line is cut at its first two spaces, so a name can hold no space and the file name takes
  // the rest of the line.
  const std::size_t first = line.find(' ');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = line.find(' ', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const std::string_view score = line.substr(0, first);
  const std::string_view name = line.substr(first + 1, second - first - 1);
  const std::string_view file = line.substr(second + 1);
  // One to six digits with no leading zero, so scores run up to 999999; "078886" is refused here,
  // and "0" passes only to be refused below.
  if (score.empty() || score.size() > 6 || (score.size() > 1 && score[0] == '0')) return std::nullopt;
  ReplayShelf::Link link;
  for (char c : score) {
    if (c < '0' || c > '9') return std::nullopt;
    link.score = link.score * 10 + static_cast<uint32_t>(c - '0');
  }
  // Each byte of the name must be an upper-case letter, '_' or '.', the same set withName accepts.
  if (name.empty() || name.size() > 8) return std::nullopt;
  for (char c : name) {
    if (!isNameCharacter(static_cast<char16_t>(c))) return std::nullopt;
    link.name.push_back(static_cast<char16_t>(c));
  }
  if (link.score == 0 || !ReplayShelf::isShelfName(file)) return std::nullopt;
  link.file = std::string(file);
  return link;
}

}  // namespace

bool ReplayShelf::isShelfName(std::string_view file) {
  // The loop covers the 25 characters before ".replay", skipping the dash at index 16.
  if (file.size() != 16 + 1 + 8 + kSuffix.size() || !file.ends_with(kSuffix) || file[16] != '-') return false;
  for (std::size_t i = 0; i < 25; ++i) {
    if (i != 16 && !isLowerHex(file[i])) return false;
  }
  return true;
}

std::vector<ReplayShelf::Link> ReplayShelf::readIndex(std::vector<std::string>& lost) const {
  std::vector<Link> links;
  if (folder_.empty()) return links;
  const std::filesystem::path index = folder_ / kIndexName;
  // At most kIndexLimit bytes are read. A file that is not plain, or that fails to read, loses
  // every link, and one line says so.
  const platform::SaveFileRead file = platform::readSaveFile(index, kIndexLimit);
  if (file.kind == platform::SaveFileRead::Kind::Missing) return links;
  if (file.kind != platform::SaveFileRead::Kind::Read) {
    lost.push_back(index.string() + ": " + file.why + "; the table's entries have no replays");
    return links;
  }
  const std::string_view text(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
  std::size_t at = 0;
  int number = 0;
  // Line numbers count from 1 and include lines that are refused, so a warning names the line as
  // it stands in the file.
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    // A last line without its end was cut short: it is not taken.
    if (end == std::string_view::npos) {
      lost.push_back(index.string() + ": its last line is cut short; that entry loses its replay");
      break;
    }
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++number;
    const std::optional<Link> link = readLine(line);
    if (!link) {
      lost.push_back(index.string() + ": line " + std::to_string(number) + " cannot be read; that entry loses its replay");
      continue;
    }
    // A link is kept only when its replay reads and decodes whole.
    if (read(link->file).empty()) {
      lost.push_back((folder() / link->file).string() + " is missing or damaged; its entry loses its replay");
      continue;
    }
    links.push_back(*link);
  }
  return links;
}

std::string ReplayShelf::writeIndex(const std::vector<Link>& links) const {
  if (folder_.empty()) return "there is no folder to save it in";
  std::vector<uint8_t> bytes;
  for (const Link& link : links) {
    // Names read by readLine are plain ASCII, so each unit fits in one byte of the line.
    const std::string line = std::to_string(link.score) + " " + std::string(link.name.begin(), link.name.end()) + " " +
                             link.file + "\n";
    bytes.insert(bytes.end(), line.begin(), line.end());
  }
  return platform::replaceSaveFile(folder_ / kIndexName, bytes);
}

std::string ReplayShelf::store(std::span<const uint8_t> replay, std::string& why) const {
  if (folder_.empty()) {
    why = "there is no folder to save it in";
    return {};
  }
  std::string reason;
  const std::optional<ReplayFile> header = ReplayFile::decodeHeader(replay, reason);
  if (!header || replay.size() < 4) {
    why = "it is not a replay: " + reason;
    return {};
  }
  // The last four bytes of the replay, read little-endian, give the checksum. The same replay
  // stored twice therefore gets the same name and replaces its earlier file.
  const auto crcAt = replay.end() - 4;
  const uint32_t crc = static_cast<uint32_t>(crcAt[0]) | static_cast<uint32_t>(crcAt[1]) << 8 |
                       static_cast<uint32_t>(crcAt[2]) << 16 | static_cast<uint32_t>(crcAt[3]) << 24;
  const std::string name = hex(header->seed, 16) + "-" + hex(crc, 8) + std::string(kSuffix);
  std::error_code error;
  // A folder that already exists is not an error here.
  std::filesystem::create_directories(folder(), error);
  if (error) {
    why = "cannot make " + folder().string() + ": " + error.message();
    return {};
  }
  if (std::string failed = platform::replaceSaveFile(folder() / name, replay); !failed.empty()) {
    why = std::move(failed);
    return {};
  }
  return name;
}

std::vector<uint8_t> ReplayShelf::read(const std::string& file) const {
  if (folder_.empty() || !isShelfName(file)) return {};
  // Reading one byte past kMaxBytes lets a file that is too large show up in kept.size and be
  // refused rather than taken cut short.
  platform::SaveFileRead kept = platform::readSaveFile(folder() / file, ReplayFile::kMaxBytes + 1);
  if (kept.kind != platform::SaveFileRead::Kind::Read || kept.readError || kept.size > ReplayFile::kMaxBytes) return {};
  std::string why;
  if (!ReplayFile::decode(kept.bytes, why)) return {};
  // The bytes are returned as they were read, not re-encoded.
  return std::move(kept.bytes);
}

void ReplayShelf::remove(const std::string& file) const {
  // Only names of the shelf's shape are removed, so a name carrying a path never reaches a file
  // outside the replays folder.
  if (folder_.empty() || !isShelfName(file)) return;
  std::error_code ignored;
  // A failed removal is ignored; a file already gone needs no work.
  std::filesystem::remove(folder() / file, ignored);
}

// Every character must be a name character before it is narrowed to ASCII. The replay is then
// decoded, given the name and encoded again.
std::vector<uint8_t> ReplayShelf::withName(std::span<const uint8_t> replay, std::u16string_view name) {
  std::string ascii;
  for (char16_t c : name) {
    if (!isNameCharacter(c)) return {};
    ascii.push_back(static_cast<char>(c));
  }
  if (!ReplayFile::isValidName(ascii)) return {};
  std::string why;
  std::optional<ReplayFile> file = ReplayFile::decode(replay, why);
  if (!file) return {};
  file->name = ascii;
  return file->encode();
}
