// The high-score table and its settings file: first start, short and odd
// files, the save's replacement of the file, insertion, the drawing caches
// and scrolling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "app/AppGameContext.h"
#include "scores/ScoreTable.h"
#include "save_file_kinds.h"
#include "score_test_support.h"

namespace {

using scoretest::ProgramFolder;

constexpr std::size_t kEntryAt = 10;
constexpr std::size_t kEntrySize = 23;

std::u16string nameOf(const ScoreEntry& e) {
  std::u16string s;
  for (int i = 0; i < 9 && e.name[i] != 0; ++i) s += e.name[i];
  return s;
}

std::u16string wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

uint32_t le32(const std::vector<uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

void put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Names only of the letters the name entry offers: "PAA", "PAB", ...
std::string fileName(int k) { return {'P', static_cast<char>('A' + k / 26), static_cast<char>('A' + k % 26)}; }

// A whole file: the settings, then entry k named fileName(k) with score
// 50000 - k, unsent on every odd entry.
std::vector<uint8_t> makeFile(int tileSet, uint8_t sound, uint8_t music, uint32_t volume) {
  std::vector<uint8_t> b(ScoreTable::kFileSize, 0);
  put32(b, 0, static_cast<uint32_t>(tileSet));
  b[4] = sound;
  b[5] = music;
  put32(b, 6, volume);
  for (int k = 0; k < 100; ++k) {
    std::size_t at = kEntryAt + kEntrySize * k;
    b[at] = k % 2;
    std::string name = fileName(k);
    for (std::size_t i = 0; i < name.size(); ++i) b[at + 1 + 2 * i] = static_cast<uint8_t>(name[i]);
    put32(b, at + 19, 50000 - k);
  }
  return b;
}

void expectDefaultEntry(const ScoreTable& table, int k) {
  SCOPED_TRACE("entry " + std::to_string(k));
  EXPECT_EQ(nameOf(table.entry(k)), u"VORNAX");
  EXPECT_EQ(table.entry(k).score, 10000u - 100u * k);
  EXPECT_EQ(table.entry(k).unsent, 0);
}

TEST(ScoreTableFile, FirstStartCreatesTheFileAndWritesDefaultsAtExit) {
  ProgramFolder home;
  {
    ScoreTable table(appContext());
    for (int k = 0; k < 100; ++k) expectDefaultEntry(table, k);
    EXPECT_EQ(table.lowestScore(), 100u);
    EXPECT_EQ(gTileSet, 0);
    EXPECT_TRUE(gSoundOn);
    EXPECT_TRUE(gMusicOn);
    EXPECT_EQ(gVolume, 0xffffu);
    EXPECT_EQ(home.platform().volumes, (std::vector<uint32_t>{0xffff, 0xffff}));
    // The load made an empty file for the save to fill.
    EXPECT_TRUE(std::filesystem::exists(home.scoreFile()));
    EXPECT_EQ(std::filesystem::file_size(home.scoreFile()), 0u);
  }
  std::vector<uint8_t> b = home.readScoreFile();
  ASSERT_EQ(b.size(), 2310u);
  EXPECT_EQ(le32(b, 0), 0u);
  EXPECT_EQ(b[4], 1);
  EXPECT_EQ(b[5], 1);
  EXPECT_EQ(le32(b, 6), 0xffffu);
  for (int k : {0, 1, 57, 99}) {
    std::size_t at = kEntryAt + kEntrySize * k;
    EXPECT_EQ(b[at], 0);
    const uint8_t expected[18] = {'V', 0, 'O', 0, 'R', 0, 'N', 0, 'A', 0, 'X', 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&b[at + 1], expected, 18), 0) << "entry " << k;
    EXPECT_EQ(le32(b, at + 19), 10000u - 100u * k);
  }
  EXPECT_FALSE(std::filesystem::exists(home.folder() / "ScoreList.sav.tmp"));
}

TEST(ScoreTableFile, SettingsAndEntriesRoundTrip) {
  ProgramFolder home;
  home.writeScoreFile(makeFile(4, 0, 7, 0x1234));
  {
    ScoreTable table(appContext());
    EXPECT_EQ(gTileSet, 4);
    EXPECT_FALSE(gSoundOn);
    EXPECT_TRUE(gMusicOn);  // any non-zero byte is on
    EXPECT_EQ(gVolume, 0x1234u);
    EXPECT_EQ(home.platform().volumes, (std::vector<uint32_t>{0xffff, 0x1234}));
    for (int k : {0, 1, 98, 99}) {
      SCOPED_TRACE(k);
      EXPECT_EQ(nameOf(table.entry(k)), wide(fileName(k)));
      EXPECT_EQ(table.entry(k).score, 50000u - k);
      EXPECT_EQ(table.entry(k).unsent, k % 2);
    }
    gTileSet = 2;
    gSoundOn = true;
    gMusicOn = false;
    gVolume = 777;
    table.insert(u"NEW", 60000);
  }
  ASSERT_EQ(home.readScoreFile().size(), 2310u);
  ScoreTable again(appContext());
  EXPECT_EQ(gTileSet, 2);
  EXPECT_TRUE(gSoundOn);
  EXPECT_FALSE(gMusicOn);
  EXPECT_EQ(gVolume, 777u);
  EXPECT_EQ(nameOf(again.entry(0)), u"NEW");
  EXPECT_EQ(again.entry(0).unsent, 1);
  EXPECT_EQ(again.entry(1).score, 50000u);
  EXPECT_EQ(nameOf(again.entry(99)), wide(fileName(98)));
}

TEST(ScoreTableFile, TenByteFileGivesSettingsAndKeepsDefaultEntries) {
  ProgramFolder home;
  std::vector<uint8_t> b = makeFile(3, 0, 1, 0x8000);
  b.resize(10);
  home.writeScoreFile(b);
  ScoreTable table(appContext());
  EXPECT_EQ(gTileSet, 3);
  EXPECT_FALSE(gSoundOn);
  EXPECT_TRUE(gMusicOn);
  EXPECT_EQ(gVolume, 0x8000u);
  EXPECT_EQ(home.platform().volumes.back(), 0x8000u);
  for (int k = 0; k < 100; ++k) expectDefaultEntry(table, k);
}

// A file that ends inside a field: the bytes that are there replace the
// field's low bytes, the rest keeps the default. An entry read in part
// whose score falls below the next default takes its place below it: the
// table stays in order.
TEST(ScoreTableFile, ShortFileOverlaysOnlyTheBytesItHolds) {
  struct Case {
    std::size_t length;
    uint32_t volume;        // expected gVolume
    int entry;              // the last entry the file reaches
    std::u16string name;    // its expected name
    uint32_t score;         // its expected score
    int row;                // where it stands in the table
  };
  std::size_t entry3 = kEntryAt + kEntrySize * 3;
  // The file's volume, 0x0001abcd, is out of range whole; its low half alone is not.
  const Case cases[] = {
      {8, 0x0000abcdu, 0, u"VORNAX", 10000, 0},  // low half from the file over the default 0x0000ffff
      {entry3 + 1 + 4, 0xffffu, 3, u"PARNAX", 9700, 3},       // two name units of "PAD"
      {entry3 + 1 + 18 + 1, 0xffffu, 3, u"PAD", 9700 - 9700 % 256 + (50000 - 3) % 256, 4},  // below 9600
      {entry3 + kEntrySize, 0xffffu, 3, u"PAD", 50000 - 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("length " + std::to_string(c.length));
    ProgramFolder home;
    std::vector<uint8_t> b = makeFile(1, 1, 1, 0x0001abcdu);
    b.resize(c.length);
    home.writeScoreFile(b);
    ScoreTable table(appContext());
    EXPECT_EQ(gVolume, c.volume);
    EXPECT_EQ(nameOf(table.entry(c.row)), c.name);
    EXPECT_EQ(table.entry(c.row).score, c.score);
    expectDefaultEntry(table, c.row + 1);
  }
}

// Settings out of their range (a damaged or hand-edited file) are brought
// into it as they are read: a tile set that names no set is the first one,
// a volume past full is full. The sound device, the settings panel and the
// file written at exit all see the same value.
TEST(ScoreTableFile, DamagedSettingsAreClampedOnLoad) {
  struct Case {
    uint32_t tileSetInFile;
    uint32_t volumeInFile;
    int tileSet;      // as loaded
    uint32_t volume;  // as loaded
  };
  const Case cases[] = {
      {5, 0xffff, 5, 0xffff},           {0, 0, 0, 0},           {3, 0x8000, 3, 0x8000},  // in range: as read
      {6, 0x10000, 0, 0xffff},          {0xffffffffu, 0xffffffffu, 0, 0xffff},          // -1 as a tile set
      {0x80000000u, 0x12345678u, 0, 0xffff}, {1000, 0x0001ffffu, 0, 0xffff},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("tile set " + std::to_string(c.tileSetInFile) + ", volume " + std::to_string(c.volumeInFile));
    ProgramFolder home;
    home.writeScoreFile(makeFile(static_cast<int>(c.tileSetInFile), 1, 1, c.volumeInFile));
    {
      ScoreTable table(appContext());
      EXPECT_EQ(gTileSet, c.tileSet);
      EXPECT_EQ(gVolume, c.volume);
      ASSERT_FALSE(home.platform().volumes.empty());
      EXPECT_EQ(home.platform().volumes.back(), c.volume);
      EXPECT_EQ(nameOf(table.entry(7)), wide(fileName(7)));  // the entries are read as ever
    }
    std::vector<uint8_t> b = home.readScoreFile();
    ASSERT_EQ(b.size(), 2310u);
    EXPECT_EQ(le32(b, 0), static_cast<uint32_t>(c.tileSet));
    EXPECT_EQ(le32(b, 6), c.volume);
  }
}

TEST(ScoreTableFile, NineUnitNameIsReadAsItsFirstEight) {
  ProgramFolder home;
  std::vector<uint8_t> b = makeFile(0, 1, 1, 0xffff);
  std::size_t at = kEntryAt + kEntrySize * 5 + 1;
  for (int i = 0; i < 9; ++i) {
    b[at + 2 * i] = static_cast<uint8_t>('A' + i);
    b[at + 2 * i + 1] = 0;
  }
  home.writeScoreFile(b);
  ScoreTable table(appContext());
  EXPECT_EQ(nameOf(table.entry(5)), u"ABCDEFGH");
  EXPECT_EQ(table.entry(5).name[8], 0);
  // The eight glyphs are cached, nothing runs past them.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(table.entry(5).nameGlyphs[i][0], 0) << i;
  EXPECT_EQ(table.entry(5).score, 50000u - 5);
  EXPECT_EQ(nameOf(table.entry(6)), wide(fileName(6)));
}

// The file name taken by something that cannot be read: the defaults stand,
// and the save at exit leaves it alone.
TEST(ScoreTableFile, UnreadableFileLeavesDefaultsAndIsNotWritten) {
  ProgramFolder home;
  std::filesystem::create_directory(home.scoreFile());
  {
    ScoreTable table(appContext());
    EXPECT_EQ(gVolume, 0xffffu);
    EXPECT_TRUE(gSoundOn);
    for (int k = 0; k < 100; k += 33) expectDefaultEntry(table, k);
    EXPECT_FALSE(table.save());
  }
  EXPECT_TRUE(std::filesystem::is_directory(home.scoreFile()));
}

// --- what stands where the file should be ---------------------------------

// A table the game can use: every name of one to eight of the name entry's
// letters, every score one a round can make, best first.
::testing::AssertionResult usable(const ScoreTable& table) {
  for (int k = 0; k < ScoreTable::kRows; ++k) {
    const ScoreEntry& e = table.entry(k);
    const std::u16string name = nameOf(e);
    if (name.empty() || name.size() > 8) return ::testing::AssertionFailure() << "entry " << k << ": no name";
    for (char16_t c : name) {
      if (!((c >= u'A' && c <= u'Z') || c == u'_' || c == u'.'))
        return ::testing::AssertionFailure() << "entry " << k << ": unit " << static_cast<int>(c) << " in the name";
    }
    if (e.score > 999999) return ::testing::AssertionFailure() << "entry " << k << ": score " << e.score;
    if (k > 0 && table.entry(k - 1).score < e.score)
      return ::testing::AssertionFailure() << "entry " << k << " above " << k - 1 << ": " << e.score;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult isDefaultTable(const ScoreTable& table) {
  for (int k = 0; k < ScoreTable::kRows; ++k) {
    const ScoreEntry& e = table.entry(k);
    if (nameOf(e) != u"VORNAX" || e.score != 10000u - 100u * k || e.unsent != 0)
      return ::testing::AssertionFailure() << "entry " << k << " is not the default one (score " << e.score << ")";
  }
  return ::testing::AssertionSuccess();
}

// How many of makeFile's entries (name and score) the table holds.
int entriesFromFile(const ScoreTable& table) {
  int found = 0;
  for (int k = 0; k < ScoreTable::kRows; ++k) {
    for (int f = 0; f < ScoreTable::kRows; ++f) {
      if (nameOf(table.entry(k)) == wide(fileName(f)) && table.entry(k).score == 50000u - f) {
        ++found;
        break;
      }
    }
  }
  return found;
}

std::vector<uint8_t> withName(int k, const std::u16string& name) {
  std::vector<uint8_t> b = makeFile(1, 1, 1, 0xffff);
  std::size_t at = kEntryAt + kEntrySize * k + 1;
  std::fill(b.begin() + at, b.begin() + at + 18, 0);
  for (std::size_t i = 0; i < name.size() && i < 9; ++i) {
    b[at + 2 * i] = static_cast<uint8_t>(name[i]);
    b[at + 2 * i + 1] = static_cast<uint8_t>(name[i] >> 8);
  }
  return b;
}

std::vector<uint8_t> withScore(int k, uint32_t score) {
  std::vector<uint8_t> b = makeFile(1, 1, 1, 0xffff);
  put32(b, kEntryAt + kEntrySize * k + 19, score);
  return b;
}

// Whatever stands at "ScoreList.sav", the start neither hangs nor reads
// without end, and the table in use is one the game could have made: a
// plain file (or a link's target) is read and replaced, links stay links
// and their targets get the new table, anything that is not a plain file
// is said once and left alone, and a damaged table is put right, said
// once, and kept as it was beside the file as "ScoreList.sav.bad".
TEST(ScoreTableFile, WhateverStandsWhereTheFileShouldBeTheTableInUseIsSound) {
  using savekinds::Kind;
  std::vector<uint8_t> whole = makeFile(2, 1, 0, 0x4000);
  std::vector<uint8_t> shortFile = makeFile(2, 1, 0, 0x4000);
  shortFile.resize(kEntryAt + kEntrySize * 3);
  std::vector<uint8_t> outOfOrder = makeFile(1, 1, 1, 0xffff);  // entries 10 and 11 change places
  std::swap_ranges(outOfOrder.begin() + kEntryAt + kEntrySize * 10, outOfOrder.begin() + kEntryAt + kEntrySize * 11,
                   outOfOrder.begin() + kEntryAt + kEntrySize * 11);
  std::vector<uint8_t> twoBadScores = withScore(0, 1000000);
  put32(twoBadScores, kEntryAt + kEntrySize * 50 + 19, 0xffffffffu);
  struct Case {
    const char* name;
    Kind kind;
    std::vector<uint8_t> bytes;  // of a plain file or a link's target
    int fromFile;                // makeFile's entries in the table; 0: the default table
    const char* said;            // part of the one line said at start; "": nothing is said
    bool bad;                    // the file as it was is kept as ".bad" beside it
    bool written;                // the save puts the table where the bytes were
  };
  const std::vector<Case> cases = {
      {"whole", Kind::Plain, whole, 100, "", false, true},
      {"none", Kind::Missing, {}, 0, "", false, true},
      {"empty", Kind::Plain, {}, 0, "", false, true},
      {"short", Kind::Plain, shortFile, 3, "", false, true},
      {"whole", Kind::LinkToPlain, whole, 100, "", false, true},
      {"none yet", Kind::LinkToNowhere, {}, 0, "", false, true},
      {"endless zeros", Kind::LinkToZero, {}, 0, "not a plain file", false, false},
      {"nobody writing", Kind::Pipe, {}, 0, "not a plain file", false, false},
      {"a folder", Kind::Folder, {}, 0, "not a plain file", false, false},
      {"a whole table first", Kind::HugeSparse, whole, 100, "", false, true},
      {"random bytes", Kind::Plain, savekinds::randomBytes(ScoreTable::kFileSize, 19), 0, "ScoreList.sav.bad", true,
       true},
      {"a name of small letters", Kind::Plain, withName(7, u"bob"), 99, "ScoreList.sav.bad", true, true},
      {"a name of digits", Kind::Plain, withName(8, u"1234"), 99, "ScoreList.sav.bad", true, true},
      {"a name with no letter", Kind::Plain, withName(9, u""), 99, "ScoreList.sav.bad", true, true},
      {"scores no round makes", Kind::Plain, twoBadScores, 98, "ScoreList.sav.bad", true, true},
      {"scores out of order", Kind::Plain, outOfOrder, 100, "ScoreList.sav.bad", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(savekinds::kindName(c.kind)) + ": " + c.name);
    ProgramFolder home;
    savekinds::Scratch elsewhere;
    const std::filesystem::path file = home.scoreFile();
    savekinds::make(c.kind, file, c.bytes, elsewhere.path());
    // A start and an exit, away from this process: no hang, no read without end.
    const ::testing::AssertionResult survived = savekinds::withinLimits([] { ScoreTable table(appContext()); });
    EXPECT_TRUE(survived);
    if (!survived) continue;
    savekinds::make(c.kind, file, c.bytes, elsewhere.path());
    const std::filesystem::path holder = savekinds::holder(c.kind, file, elsewhere.path());
    std::vector<std::pair<std::u16string, uint32_t>> used;
    {
      ScoreTable table(appContext());
      EXPECT_TRUE(usable(table));
      EXPECT_EQ(entriesFromFile(table), c.fromFile);
      if (c.fromFile == 0) {
        EXPECT_TRUE(isDefaultTable(table));
      }
      const std::vector<std::string>& said = home.platform().warnings;
      if (*c.said == 0) {
        EXPECT_TRUE(said.empty()) << said.front();
      } else {
        EXPECT_EQ(said.size(), 1u);
        for (const std::string& line : said) EXPECT_NE(line.find(c.said), std::string::npos) << line;
      }
      // A round's score enters the table, so the exit has something to write.
      EXPECT_NE(table.insert(u"NEWCOMER", 999999), nullptr);
      for (int k = 0; k < 100; ++k) used.emplace_back(nameOf(table.entry(k)), table.entry(k).score);
      home.platform().warnings.clear();
    }
    const std::vector<std::string> atExit = home.platform().warnings;
    home.platform().warnings.clear();
    std::filesystem::path bad = holder;
    bad += ".bad";
    EXPECT_EQ(std::filesystem::exists(bad), c.bad);
    if (c.bad) {
      EXPECT_EQ(savekinds::readAll(bad), c.bytes) << "kept as it was";
    }
    if (savekinds::isLink(c.kind)) {
      EXPECT_TRUE(std::filesystem::is_symlink(file)) << "the link stays a link";
      std::error_code notALink;
      EXPECT_EQ(std::filesystem::read_symlink(file, notALink), holder);
    }
    EXPECT_TRUE(savekinds::noTemporaries(home.folder()));
    EXPECT_TRUE(savekinds::noTemporaries(elsewhere.path()));
    if (c.kind == Kind::Pipe) {
      EXPECT_TRUE(savekinds::isPipe(file));
    }
    if (c.kind == Kind::Folder) {
      EXPECT_TRUE(std::filesystem::is_directory(file));
    }
    if (!c.written) {
      EXPECT_EQ(atExit.size(), 1u) << "the save says why it did not write";
      continue;
    }
    // Only the table's bytes of a huge file are kept, and that is said.
    EXPECT_EQ(atExit.size(), c.kind == Kind::HugeSparse ? 1u : 0u);
    // The table in use is what the save wrote, and it reads back as it was.
    EXPECT_EQ(savekinds::readAll(holder).size(), ScoreTable::kFileSize);
    ScoreTable again(appContext());
    EXPECT_TRUE(home.platform().warnings.empty()) << home.platform().warnings.front();
    for (int k = 0; k < 100; ++k) {
      EXPECT_EQ(nameOf(again.entry(k)), used[k].first) << k;
      EXPECT_EQ(again.entry(k).score, used[k].second) << k;
    }
  }
}

TEST(ScoreTableFile, SaveDoesNotRecreateAFileRemovedMeanwhile) {
  ProgramFolder home;
  {
    ScoreTable table(appContext());
    std::filesystem::remove(home.scoreFile());
    EXPECT_FALSE(table.save());
  }
  EXPECT_FALSE(std::filesystem::exists(home.scoreFile()));
}

TEST(ScoreTableFile, NoProgramFolderMeansNoFile) {
  ProgramFolder home;
  platform::Platform* saved = gInstance;
  gInstance = nullptr;
  auto before = std::filesystem::current_path();
  {
    ScoreTable table(appContext());
    expectDefaultEntry(table, 0);
    EXPECT_TRUE(table.filePath().empty());
    EXPECT_FALSE(table.save());
  }
  gInstance = saved;
  EXPECT_FALSE(std::filesystem::exists(before / "ScoreList.sav"));
}

TEST(ScoreTableFile, SaveKeepsWhatALongerFileHoldsBeyondTheTable) {
  ProgramFolder home;
  std::vector<uint8_t> b = makeFile(1, 1, 0, 42);
  b.insert(b.end(), {'t', 'a', 'i', 'l'});
  home.writeScoreFile(b);
  {
    ScoreTable table(appContext());
    table.insert(u"TOP", 99999);
  }
  std::vector<uint8_t> after = home.readScoreFile();
  ASSERT_EQ(after.size(), 2314u);
  EXPECT_EQ(std::string(after.end() - 4, after.end()), "tail");
  EXPECT_EQ(after[kEntryAt + 1], 'T');
}

// One table reading file after file from memory, as the fuzzer does, reads
// each exactly as a fresh table reads it from the disk: nothing of an
// earlier file shows through a shorter one. And the bytes it would write
// are those the save puts on the disk.
TEST(ScoreTableBytes, ReadingFromMemoryMatchesAFreshTableReadingTheFile) {
  std::vector<uint8_t> withTail = makeFile(2, 0, 1, 0x1234);
  withTail.insert(withTail.end(), {'t', 'a', 'i', 'l'});
  std::vector<uint8_t> cut = makeFile(3, 1, 0, 77);
  cut.resize(kEntryAt + kEntrySize * 3 + 7);
  std::vector<uint8_t> settingsOnly = makeFile(4, 1, 1, 5);
  settingsOnly.resize(10);
  const std::vector<std::vector<uint8_t>> files = {makeFile(1, 1, 1, 0xffff), cut, withTail, settingsOnly, {}, cut};

  platform::Platform* saved = gInstance;
  gInstance = nullptr;  // no program folder: this table never touches the disk
  ScoreTable reused(appContext());
  gInstance = saved;
  for (std::size_t n = 0; n < files.size(); ++n) {
    SCOPED_TRACE("file " + std::to_string(n) + " of " + std::to_string(files[n].size()) + " bytes");
    ProgramFolder home;
    home.writeScoreFile(files[n]);
    std::vector<uint8_t> expectedFile;
    int tileSet = 0;
    uint32_t volume = 0;
    bool sound = false, music = false;
    std::vector<std::pair<std::u16string, uint32_t>> expected;
    {
      ScoreTable fresh(appContext());
      tileSet = gTileSet, volume = gVolume, sound = gSoundOn, music = gMusicOn;
      for (int k = 0; k < ScoreTable::kRows; ++k) expected.emplace_back(nameOf(fresh.entry(k)), fresh.entry(k).score);
    }
    // What the save at the end of the fresh table's life wrote.
    expectedFile = home.readScoreFile();

    EXPECT_TRUE(reused.loadBytes(files[n]) || files[n].size() < 10);
    EXPECT_EQ(gTileSet, tileSet);
    EXPECT_EQ(gVolume, volume);
    EXPECT_EQ(gSoundOn, sound);
    EXPECT_EQ(gMusicOn, music);
    for (int k = 0; k < ScoreTable::kRows; ++k) {
      EXPECT_EQ(nameOf(reused.entry(k)), expected[k].first) << "entry " << k;
      EXPECT_EQ(reused.entry(k).score, expected[k].second) << "entry " << k;
    }
    EXPECT_EQ(reused.saveBytes(files[n]), expectedFile);
  }
}

// The new contents are written beside the old file and renamed over it: when
// they cannot be written, the old file stays whole, byte for byte.
TEST(ScoreTableFile, FailedSaveLeavesTheOldFileWhole) {
  ProgramFolder home;
  std::vector<uint8_t> original = makeFile(5, 1, 1, 9);
  home.writeScoreFile(original);
  {
    ScoreTable table(appContext());
    table.insert(u"LOST", 70000);
    std::filesystem::create_directory(home.folder() / "ScoreList.sav.tmp");  // the temporary cannot be made
    EXPECT_FALSE(table.save());
    EXPECT_EQ(home.readScoreFile(), original);
    std::filesystem::remove(home.folder() / "ScoreList.sav.tmp");
    EXPECT_TRUE(table.save());
  }
  std::vector<uint8_t> saved = home.readScoreFile();
  ASSERT_EQ(saved.size(), 2310u);
  EXPECT_EQ(saved[kEntryAt + 1], 'L');
}

TEST(ScoreTableFile, LeftoverTemporaryFromAKilledSaveIsReplaced) {
  ProgramFolder home;
  home.writeScoreFile(makeFile(1, 1, 1, 5));
  {
    std::ofstream stale(home.folder() / "ScoreList.sav.tmp", std::ios::binary);
    stale << std::string(5000, 'x');
  }
  {
    ScoreTable table(appContext());
    EXPECT_EQ(gVolume, 5u);  // the stale temporary is never read
    EXPECT_TRUE(table.save());
  }
  EXPECT_EQ(home.readScoreFile().size(), 2310u);
  EXPECT_FALSE(std::filesystem::exists(home.folder() / "ScoreList.sav.tmp"));
}

// Whatever a killed save's temporary file turned into, the next save goes
// through: a named pipe in its place does not hang it, and a link in its
// place does not write through to the file the link names.
TEST(ScoreTableFile, ALeftoverTemporaryOfAnyKindIsReplaced) {
  using savekinds::Kind;
  const std::vector<uint8_t> precious = {'k', 'e', 'e', 'p'};
  for (Kind kind : {Kind::Plain, Kind::Pipe, Kind::LinkToPlain, Kind::LinkToNowhere}) {
    SCOPED_TRACE(savekinds::kindName(kind));
    ProgramFolder home;
    savekinds::Scratch elsewhere;
    const std::filesystem::path temporary = home.folder() / "ScoreList.sav.tmp";
    home.writeScoreFile(makeFile(1, 1, 1, 5));
    savekinds::make(kind, temporary, precious, elsewhere.path());
    const ::testing::AssertionResult survived = savekinds::withinLimits([] { ScoreTable table(appContext()); });
    EXPECT_TRUE(survived);
    if (!survived) continue;
    home.writeScoreFile(makeFile(1, 1, 1, 5));
    savekinds::make(kind, temporary, precious, elsewhere.path());
    {
      ScoreTable table(appContext());
      table.insert(u"NEW", 60000);
      EXPECT_TRUE(table.save());
    }
    EXPECT_FALSE(std::filesystem::is_symlink(home.scoreFile()));
    const std::vector<uint8_t> saved = home.readScoreFile();
    EXPECT_EQ(saved.size(), 2310u);
    EXPECT_EQ(saved.size() > kEntryAt + 1 ? saved[kEntryAt + 1] : 0, 'N');
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temporary)));
    if (kind == Kind::LinkToPlain) {
      EXPECT_EQ(savekinds::readAll(savekinds::linkTarget(elsewhere.path())), precious);
    }
    if (kind == Kind::LinkToNowhere) {
      EXPECT_FALSE(std::filesystem::exists(savekinds::linkTarget(elsewhere.path())));
    }
  }
}

// --- insertion ------------------------------------------------------------

struct InsertCase {
  const char* what;
  std::u16string name;
  uint32_t score;
  int expectedRow;  // -1: nothing changes
};

class ScoreTableInsert : public ::testing::TestWithParam<InsertCase> {};

TEST_P(ScoreTableInsert, PlacesTheScoreOrLeavesTheTable) {
  const InsertCase& c = GetParam();
  ProgramFolder home;
  ScoreTable table(appContext());
  const ScoreEntry* before[100];
  for (int k = 0; k < 100; ++k) before[k] = &table.entry(k);
  table.insert(c.name.c_str(), c.score);
  if (c.expectedRow < 0) {
    for (int k = 0; k < 100; ++k) {
      EXPECT_EQ(&table.entry(k), before[k]);
      expectDefaultEntry(table, k);
    }
    return;
  }
  const ScoreEntry& added = table.entry(c.expectedRow);
  EXPECT_EQ(nameOf(added), c.name.substr(0, 8));
  EXPECT_EQ(added.score, c.score);
  EXPECT_EQ(added.unsent, 1);
  // The record of the old last entry carries the newcomer; everything from
  // the new row down moved one place, the old last score is gone.
  EXPECT_EQ(&added, before[99]);
  for (int k = 0; k < c.expectedRow; ++k) EXPECT_EQ(&table.entry(k), before[k]);
  for (int k = c.expectedRow + 1; k < 100; ++k) EXPECT_EQ(&table.entry(k), before[k - 1]);
  for (int k = 0; k + 1 < 100; ++k) EXPECT_GE(table.entry(k).score, table.entry(k + 1).score);
  EXPECT_EQ(table.lowestScore(), c.expectedRow == 99 ? c.score : 200u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScoreTableInsert,
    ::testing::Values(InsertCase{"equal to the last", u"ABC", 100, -1},
                      InsertCase{"just above the last", u"ABC", 101, 99},
                      InsertCase{"equal to an entry goes below it", u"EQUAL", 5000, 51},
                      InsertCase{"above the top", u"BEST", 20000, 0},
                      InsertCase{"score zero", u"ZERO", 0, -1},
                      InsertCase{"empty name", u"", 20000, -1},
                      InsertCase{"long name is cut to eight", u"ABCDEFGHIJK", 5050, 50}),
    [](const auto& info) {
      std::string s = info.param.what;
      for (char& ch : s) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return s;
    });

TEST(ScoreTableInsertMore, ScoreZeroAndEmptyNameChangeNothingEvenAboveLowScores) {
  ProgramFolder home;
  ScoreTable table(appContext());
  table.entry(99).score = 0;  // a table whose last score is below anything
  table.insert(u"", 50);
  table.insert(u"ZED", 0);
  table.insert(nullptr, 50);
  EXPECT_EQ(table.entry(99).score, 0u);
  EXPECT_EQ(nameOf(table.entry(99)), u"VORNAX");
}

TEST(ScoreTableInsertMore, EqualScoresKeepTheirArrivalOrder) {
  ProgramFolder home;
  ScoreTable table(appContext());
  table.insert(u"FIRST", 7777);
  table.insert(u"SECOND", 7777);
  table.insert(u"THIRD", 7777);
  EXPECT_EQ(nameOf(table.entry(23)), u"FIRST");
  EXPECT_EQ(nameOf(table.entry(24)), u"SECOND");
  EXPECT_EQ(nameOf(table.entry(25)), u"THIRD");
  EXPECT_EQ(table.entry(22).score, 7800u);
  EXPECT_EQ(table.entry(26).score, 7700u);
}

// The record takes its caches along; the row numbers stay with the rows.
TEST(ScoreTableInsertMore, CachesTravelWithTheRecordAndRankDigitsStay) {
  ProgramFolder home;
  ScoreTable table(appContext());
  table.insert(u"ZZ", 15000);
  const ScoreEntry& top = table.entry(0);
  EXPECT_EQ(top.nameGlyphs[0][0], 2);
  EXPECT_EQ(top.nameGlyphs[0][1], 4);
  EXPECT_EQ(top.nameGlyphs[2][0], -1);
  const int32_t digits[6] = {-1, 1, 5, 0, 0, 0};
  for (int p = 0; p < 6; ++p) EXPECT_EQ(top.scoreDigits[p], digits[p]) << p;
  // Entry 1 is the old best and still shows 10000.
  EXPECT_EQ(table.entry(1).scoreDigits[1], 1);
  EXPECT_EQ(table.entry(1).scoreDigits[2], 0);
  EXPECT_EQ(table.rankDigit(0, 2), 1);
  EXPECT_EQ(table.rankDigit(1, 2), 2);
}

// --- drawing caches -------------------------------------------------------

TEST(ScoreTableCaches, RowNumbersBlankTheirLeadingZeros) {
  ProgramFolder home;
  ScoreTable table(appContext());
  struct Case { int row; int32_t digits[3]; };
  const Case cases[] = {{0, {-1, -1, 1}}, {6, {-1, -1, 7}}, {9, {-1, 1, 0}}, {19, {-1, 2, 0}},
                        {98, {-1, 9, 9}}, {99, {1, 0, 0}}};
  for (const Case& c : cases) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(table.rankDigit(c.row, i), c.digits[i]) << "row " << c.row << " cell " << i;
  }
}

TEST(ScoreTableCaches, ScoreDigitsFromTheUnitsUp) {
  ProgramFolder home;
  ScoreTable table(appContext());
  struct Case { uint32_t score; int32_t digits[6]; };
  const Case cases[] = {
      {0, {-1, -1, -1, -1, -1, -1}},
      {5, {-1, -1, -1, -1, -1, 5}},
      {100, {-1, -1, -1, 1, 0, 0}},
      {10000, {-1, 1, 0, 0, 0, 0}},
      {123456, {1, 2, 3, 4, 5, 6}},
      {999999, {9, 9, 9, 9, 9, 9}},
      // a million or more, only from the server: the last six digits, in full
      {1000005, {0, 0, 0, 0, 0, 5}},
      {4294967295u, {9, 6, 7, 2, 9, 5}},
  };
  for (const Case& c : cases) {
    table.entry(40).score = c.score;
    for (int p = 0; p < 6; ++p) table.entry(40).scoreDigits[p] = 42;  // stale content must go
    table.prepareRow(40);
    for (int p = 0; p < 6; ++p) EXPECT_EQ(table.entry(40).scoreDigits[p], c.digits[p]) << c.score << " place " << p;
  }
  // The default last row: 100.
  EXPECT_EQ(table.entry(99).scoreDigits[3], 1);
}

TEST(ScoreTableCaches, GlyphCellsOfTheLetterFont) {
  struct Case { char16_t c; int32_t column, row; };
  const Case cases[] = {{u'A', 0, 9}, {u'J', 0, 0}, {u'K', 1, 9}, {u'T', 1, 0}, {u'U', 2, 9}, {u'Z', 2, 4},
                        {u'_', 2, 3}, {u'.', 2, 2}, {u'a', -1, -1}, {u'0', -1, -1}, {u' ', -1, -1},
                        {u'@', -1, -1}, {u'[', -1, -1}, {u'\u00C4', -1, -1}};
  for (const Case& c : cases) {
    GlyphCell cell = ScoreTable::glyphCell(c.c);
    EXPECT_EQ(cell.column, c.column) << static_cast<int>(c.c);
    EXPECT_EQ(cell.row, c.row) << static_cast<int>(c.c);
  }
}

TEST(ScoreTableCaches, NameGlyphsStopAtTheZeroUnitAndSkipNothingElse) {
  ProgramFolder home;
  ScoreTable table(appContext());
  const char16_t name[9] = {u'A', u'b', u' ', u'_', u'.', 0, u'Z', u'Z', 0};
  std::memcpy(table.entry(7).name, name, sizeof name);
  table.prepareRow(7);
  const int32_t expected[8][2] = {{0, 9}, {-1, -1}, {-1, -1}, {2, 3}, {2, 2}, {-1, -1}, {-1, -1}, {-1, -1}};
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(table.entry(7).nameGlyphs[k][0], expected[k][0]) << k;
    EXPECT_EQ(table.entry(7).nameGlyphs[k][1], expected[k][1]) << k;
  }
}

TEST(ScoreTableCaches, RowsOutsideTheTableAreIgnored) {
  ProgramFolder home;
  ScoreTable table(appContext());
  table.entry(0).score = 1;
  table.prepareRow(-1);
  table.prepareRow(100);
  EXPECT_EQ(table.entry(0).scoreDigits[1], 1);  // still the 10000 from construction
}

// --- scrolling -------------------------------------------------------------

TEST(ScoreTableScroll, RunsToEitherEndAndStopsByItself) {
  ProgramFolder home;
  ScoreTable table(appContext());
  EXPECT_EQ(table.scrollMode(), ScoreTable::ScrollStop);
  EXPECT_EQ(table.topRow(), 0);
  table.setScrollMode(ScoreTable::ScrollDown);
  for (int i = 0; i < 90; ++i) table.scrollStep();
  EXPECT_EQ(table.topRow(), 90);
  EXPECT_EQ(table.scrollMode(), ScoreTable::ScrollDown);
  table.scrollStep();
  EXPECT_EQ(table.topRow(), 90);
  EXPECT_EQ(table.scrollMode(), ScoreTable::ScrollStop);
  table.scrollStep();
  EXPECT_EQ(table.topRow(), 90);

  table.setScrollMode(ScoreTable::ScrollUp);
  for (int i = 0; i < 5; ++i) table.scrollStep();
  EXPECT_EQ(table.topRow(), 85);
  table.prepareAllRows();
  EXPECT_EQ(table.topRow(), 0);
  table.scrollStep();
  EXPECT_EQ(table.topRow(), 0);
  EXPECT_EQ(table.scrollMode(), ScoreTable::ScrollStop);
}

}  // namespace
