// ScoreTable: the 100 best scores with their names, and the one owner of
// "ScoreList.sav", which also keeps the program's four settings (tile set,
// sound, music, volume). Read once when built at start-up; written whenever
// a score or a name enters it and when the settings change (at most once a
// second while they keep changing), and at program end only when something
// is still unwritten. It also keeps the name the player used last, the
// drawing caches and the scroll position of the high-score list; the online
// exchange reads and fills it. An entry can keep the replay of its round:
// the replays and the index that links them to the entries are the
// ReplayShelf's, beside the table's file, which keeps its layout.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/GameContext.h"
#include "media/Image.h"
#include "scores/ReplayShelf.h"
#include "scores/ScoreEntry.h"

class Canvas;

// A cell of the small letter font: (column, row), (-1, -1) = no glyph.
struct GlyphCell {
  int32_t column = -1;
  int32_t row = -1;
};

class ScoreTable {
 public:
  static constexpr int kRows = 100;
  static constexpr int kVisibleRows = 10;
  static constexpr int kLastTopRow = kRows - kVisibleRows;  // 90
  static constexpr std::size_t kFileSize = 2310;            // 10 bytes of settings, 100 entries of 23
  // Bytes past the table that a save carries over; a file longer than the
  // table and this is cut to the table, and that is said.
  static constexpr std::size_t kKeptTail = 64 * 1024;
  static constexpr uint32_t kHighestScore = 999999;         // six digits: the most a round can make
  static constexpr const char* kFileName = "ScoreList.sav";

  enum ScrollMode : int32_t { ScrollUp = 0, ScrollDown = 1, ScrollStop = 2 };

  // Default table, fonts 902 and 905, then "ScoreList.sav" (in the save
  // folder of `context`, whose settings it reads and writes) and the caches.
  explicit ScoreTable(GameContext& context);
  // Saves the file if anything is still unwritten; the records and
  // pictures go with the table.
  virtual ~ScoreTable();
  ScoreTable(const ScoreTable&) = delete;
  ScoreTable& operator=(const ScoreTable&) = delete;

  // Reads the settings and the entries; false when the file could not be
  // opened or its settings could not be read. Creates an empty file when
  // there is none, so that the save at program end has one to replace.
  // Only a plain file is read (through a link), never more of it than the
  // table and the tail a save keeps; anything else at the name is said
  // and left alone. A table that had to be put right is said, and the
  // file as it was is kept beside it as "ScoreList.sav.bad".
  bool load();
  // Replaces the file whole with the settings and the entries; through a
  // link, the link's target. Writes only when the load found or created
  // the file and it is still there, plain and open to writing.
  bool save();

  // The reading and writing of the file's bytes, which load() and save()
  // do around the file itself. loadBytes takes what reading the file gave:
  // at most its first 2310 bytes are used; `endsInError` when a read error,
  // not the file's end, cut them short. The settings and entries start
  // from their defaults, so a short file keeps the defaults' remainder;
  // false when the settings could not be read. The entries are then held
  // to what the game itself writes (see repaired()). saveBytes answers the
  // new file for the old one: the table's 2310 bytes, then whatever the
  // old file held beyond them, as the save never shortens the file.
  bool loadBytes(std::span<const uint8_t> file, bool endsInError = false);
  std::vector<uint8_t> saveBytes(std::span<const uint8_t> oldFile) const;
  // Why the entries last read were put right, or empty when they were
  // used as read: an entry with no name, a name of other characters than
  // the name entry's letters, or a score above 999,999 is dropped and the
  // default table's lowest entries fill its row; entries out of order are
  // sorted, best first, equal scores in the file's order.
  const std::string& repaired() const { return repaired_; }

  // Places a new score below every entry with a higher or equal score; the
  // last entry drops out. No change for score 0, an empty name, or a score
  // not above the last entry's. Answers the record that took the score
  // (it keeps its address while it moves in the table), or null.
  ScoreEntry* insert(const char16_t* name, uint32_t score);
  // Gives a record of the table a new name (at most 8 characters); false
  // when the record is no longer in the table or the name is empty.
  // The entry's replay takes the new name too.
  bool rename(ScoreEntry* entry, const char16_t* name);
  // A record of the table takes `score` (the server's count of its round)
  // and moves to its place: below every higher or equal score.
  bool replaceScore(ScoreEntry* entry, uint32_t score);
  // `entry` keeps `replay` (with the entry's name in its header) in the
  // replays folder; false, said, when it cannot be kept. The index follows
  // at the next save.
  bool attachReplay(ScoreEntry* entry, std::span<const uint8_t> replay);
  // The replay kept for `entry`; empty when it has none or it is gone.
  std::vector<uint8_t> replayOf(const ScoreEntry& entry) const;
  // The entries' links to their replays, in table order.
  std::vector<ReplayShelf::Link> replayLinks() const;
  ReplayShelf shelf() const { return ReplayShelf(context_.saveFolder()); }
  bool contains(const ScoreEntry* entry) const;

  // Whether the settings or the entries differ from what was last written
  // (or read); the settings are compared with the globals themselves, so
  // every change counts, whoever made it.
  bool pending() const;
  void markEntriesChanged() { entriesChanged_ = true; }
  // Changed settings wait for their spaced write (not after a save that
  // failed with these very settings).
  bool settingsWriteDue() const;
  // Called once a game frame: writes changed settings, at most once a
  // second while they keep changing (a knob being dragged). `now` in ms.
  void saveSettingsWhenDue(uint32_t now);
  // Writes the file now if anything is unwritten.
  bool saveIfPending();

  // The name the player used last for a score ("PlayerName.sav" beside the
  // table); the first time, the login name cut to the letters a name can
  // hold, or "PLAYER".
  const std::u16string& lastName() const { return lastName_; }
  void setLastName(std::u16string_view name);
  static std::u16string nameFromLogin(std::string_view login);
  uint32_t lowestScore() const { return entries_[kRows - 1]->score; }

  // Drawing caches: the row number's digits, the entry's glyph cells and
  // score digits. Rows outside 0..99 are ignored.
  void prepareRow(int row);
  // Every row, and the list back to its first row.
  void prepareAllRows();
  static GlyphCell glyphCell(char16_t character);

  // One frame of scrolling in the current mode.
  void scrollStep();
  // The ten visible rows, from the caches only.
  void drawRows(Canvas& canvas) const;

  ScoreEntry& entry(int index) { return *entries_[index]; }
  const ScoreEntry& entry(int index) const { return *entries_[index]; }
  int32_t rankDigit(int row, int cell) const { return rankDigits_[row][cell]; }
  ScrollMode scrollMode() const { return scrollMode_; }
  void setScrollMode(ScrollMode mode) { scrollMode_ = mode; }
  int topRow() const { return topRow_; }
  const std::filesystem::path& filePath() const { return filePath_; }

 private:
  void rebuildFilePath();
  // Settings and entries as on a first start.
  void setDefaults();
  // The four settings as they stand now, packed for comparing and writing.
  std::array<uint32_t, 4> currentSettings() const;
  void loadLastName();
  // Says `line` on the platform's error stream, if there is a platform.
  void warn(const std::string& line) const;
  // Holds the entries as read to what the game writes; why, or empty.
  std::string repairEntries();
  // The index's links onto the entries they name (each to the first entry
  // of that name and score without one); / the index replaced when the
  // links changed since it was read or written.
  void loadReplayLinks();
  void saveReplayLinks();

  GameContext& context_;                                    // the settings, the save folder, the platform
  std::filesystem::path filePath_;                          // program folder + "ScoreList.sav"
  std::array<std::unique_ptr<ScoreEntry>, kRows> entries_;  // index 0 = best; moved by pointer
  int32_t rankDigits_[kRows][3];                            // per row position: hundreds, tens, units, -1 = blank
  ScrollMode scrollMode_ = ScrollStop;
  int32_t topRow_ = 0;                                      // first row shown, 0..90
  Image smallDigits_;                                       // picture 905: digits 0..9, cells 8 x 5
  Image smallLetters_;                                      // picture 902: A..Z, "_", ".", cells 9 x 10
  bool fileReady_ = false;                                  // the load found or created the file
  bool entriesChanged_ = false;                             // entries differ from the file
  std::array<uint32_t, 4> writtenSettings_{};               // the settings as last read or written
  std::array<uint32_t, 4> failedSettings_{};                // the settings of a save that failed: not retried
  bool saveFailed_ = false;                                 // the last save failed (retried on the next change)
  uint32_t lastSettingsSave_ = 0;                           // tick of the last settings write
  bool settingsSaved_ = false;                              // lastSettingsSave_ holds a tick
  std::u16string lastName_;                                 // the name used last for a score
  std::vector<ReplayShelf::Link> writtenLinks_;             // the replay index as last read or written
  bool linksStale_ = false;                                 // the index on the disk is not writtenLinks_
  std::string repaired_;                                    // why the last read entries were put right
};
