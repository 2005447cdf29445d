// ReplayShelf: the replays of the high-score table's rounds, kept in the
// save folder's "replays/", one file each, and the index beside
// ScoreList.sav ("ScoreList.replays") that links a table entry to its
// replay: a line "SCORE NAME FILE" per linked entry, in table order. The
// table's own file keeps its layout; the links live only here. Everything
// is read and replaced as the saves are (plain files only, never more than
// a replay can hold, replaced whole). A line of the index that cannot be
// read, or that names a replay that is missing or damaged, loses its link
// and nothing else.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ReplayShelf {
 public:
  static constexpr const char* kFolderName = "replays";
  static constexpr const char* kIndexName = "ScoreList.replays";
  // The index never holds more than a line for each of the 100 entries.
  static constexpr std::size_t kIndexLimit = 100 * 64;

  struct Link {
    std::u16string name;
    uint32_t score = 0;
    std::string file;  // in the replays folder

    friend bool operator==(const Link&, const Link&) = default;
  };

  // `saveFolder`: where ScoreList.sav lives; empty: nowhere, nothing kept.
  explicit ReplayShelf(std::filesystem::path saveFolder) : folder_(std::move(saveFolder)) {}

  // The links of the index whose replays are there and read whole; each
  // one lost is said in `lost`, one line each.
  std::vector<Link> readIndex(std::vector<std::string>& lost) const;
  // Replaces the index with `links`. Empty, or why not.
  std::string writeIndex(const std::vector<Link>& links) const;
  // Keeps `replay` in the replays folder under a name of its own (the
  // round's seed and the file's checksum); answers the name, or empty with
  // `why` set.
  std::string store(std::span<const uint8_t> replay, std::string& why) const;
  // The replay `file` as it is kept; empty when it is missing, is not a
  // plain file, or does not read as a replay.
  std::vector<uint8_t> read(const std::string& file) const;
  // The replay `file` no longer kept (only a name the shelf gives).
  void remove(const std::string& file) const;
  // `replay` with `name` in its header; empty when `replay` does not read
  // or the name is not one a replay can carry.
  static std::vector<uint8_t> withName(std::span<const uint8_t> replay, std::u16string_view name);
  // A name the shelf gives its files: 16 hex digits, "-", 8 hex digits, ".replay".
  static bool isShelfName(std::string_view file);

  std::filesystem::path folder() const { return folder_.empty() ? folder_ : folder_ / kFolderName; }

 private:
  std::filesystem::path folder_;
};
