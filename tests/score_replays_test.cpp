// The table's replays: an entry that made the table keeps its round's
// replay (with the entry's name in it) across a restart, through a new
// name and out of the table again; damaged index lines and replay files
// lose only their own link, never a score; ScoreList.sav keeps its layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/AppGameContext.h"
#include "rules/ReplayFile.h"
#include "rules/ReplayVerifier.h"
#include "rules/tests/replay_fixture.h"
#include "scores/ReplayShelf.h"
#include "scores/ScoreTable.h"
#include "score_test_support.h"

namespace {

using scoretest::ProgramFolder;
namespace fs = std::filesystem;

std::u16string nameOf(const ScoreEntry& e) {
  std::u16string s;
  for (int i = 0; i < 9 && e.name[i] != 0; ++i) s += e.name[i];
  return s;
}

std::vector<uint8_t> readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A round played to its end by the rules, recorded: its replay has no name yet.
struct Recorded {
  std::vector<uint8_t> bytes;
  uint32_t score = 0;
};

Recorded recordedRound(uint64_t seed, int32_t difficulty) {
  const replayfixture::Played played = replayfixture::play(seed, difficulty, {.pairEvery = 5});
  return {played.bytes, played.file.score};
}

std::optional<ReplayFile> decoded(const std::vector<uint8_t>& bytes) {
  std::string why;
  return ReplayFile::decode(bytes, why);
}

ScoreEntry* find(ScoreTable& table, const std::u16string& name) {
  for (int k = 0; k < ScoreTable::kRows; ++k) {
    if (nameOf(table.entry(k)) == name) return &table.entry(k);
  }
  return nullptr;
}

class TableReplays : public ::testing::Test {
 public:
  // Two rounds in the table, ANNA's above BORIS's, each with its replay,
  // written to the disk.
  void enterTwo() {
    ScoreTable table(appContext());
    ASSERT_TRUE(table.load());
    ScoreEntry* anna = table.insert(u"ANNA", anna_.score);
    ASSERT_NE(anna, nullptr);
    ASSERT_TRUE(table.attachReplay(anna, anna_.bytes));
    ScoreEntry* boris = table.insert(u"BORIS", boris_.score);
    ASSERT_NE(boris, nullptr);
    ASSERT_TRUE(table.attachReplay(boris, boris_.bytes));
    ASSERT_TRUE(table.save());
    annaFile_ = anna->replay;
    borisFile_ = boris->replay;
  }
  fs::path replays() const { return home.folder() / ReplayShelf::kFolderName; }
  fs::path index() const { return home.folder() / ReplayShelf::kIndexName; }

  ProgramFolder home;
  Recorded anna_ = recordedRound(7, 0);
  Recorded boris_ = recordedRound(21, 1);
  std::string annaFile_, borisFile_;
};

TEST_F(TableReplays, AnEntryKeepsItsReplayAcrossARestart) {
  enterTwo();
  EXPECT_EQ(home.readScoreFile().size(), ScoreTable::kFileSize);

  ScoreTable again(appContext());
  ASSERT_TRUE(again.load());
  for (const auto& [name, recorded] : {std::pair{u"ANNA", anna_}, std::pair{u"BORIS", boris_}}) {
    SCOPED_TRACE(recorded.score);
    ScoreEntry* entry = find(again, name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->score, recorded.score);
    const std::vector<uint8_t> kept = again.replayOf(*entry);
    ASSERT_FALSE(kept.empty());
    // The replay carries the entry's name and still plays to its score.
    const std::optional<ReplayFile> file = decoded(kept);
    ASSERT_TRUE(file);
    EXPECT_EQ(std::u16string(file->name.begin(), file->name.end()), name);
    const ReplayVerifier::Verdict verdict = ReplayVerifier::verify(kept);
    EXPECT_TRUE(verdict.valid) << verdict.reason;
    EXPECT_EQ(static_cast<uint32_t>(verdict.outcome.score), entry->score);
  }
  EXPECT_TRUE(home.platform().warnings.empty());
}

// The name entry's name goes into the replay too; the old file goes.
TEST_F(TableReplays, ARenamedEntrysReplayCarriesTheNewName) {
  enterTwo();
  ScoreTable table(appContext());
  ASSERT_TRUE(table.load());
  ScoreEntry* anna = find(table, u"ANNA");
  ASSERT_NE(anna, nullptr);
  ASSERT_TRUE(table.rename(anna, u"ANNIKA"));
  ASSERT_TRUE(table.save());
  EXPECT_FALSE(fs::exists(replays() / annaFile_));

  ScoreTable again(appContext());
  ASSERT_TRUE(again.load());
  ScoreEntry* annika = find(again, u"ANNIKA");
  ASSERT_NE(annika, nullptr);
  const std::optional<ReplayFile> file = decoded(again.replayOf(*annika));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->name, "ANNIKA");
}

// An entry pushed out of the table by a better score takes its replay
// with it; the others keep theirs.
TEST_F(TableReplays, AnEntryThatLeavesTheTableTakesItsReplay) {
  ScoreTable table(appContext());
  ASSERT_TRUE(table.load());
  const Recorded low = recordedRound(99, 0);
  ASSERT_GT(low.score, table.lowestScore());
  ScoreEntry* entry = table.insert(u"LOW", low.score);
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(table.attachReplay(entry, low.bytes));
  const std::string file = entry->replay;
  ASSERT_TRUE(fs::exists(replays() / file));
  for (uint32_t i = 1; i <= 100; ++i) ASSERT_NE(table.insert(u"TOP", low.score + i), nullptr);
  EXPECT_FALSE(table.contains(entry) && nameOf(*entry) == u"LOW");
  EXPECT_FALSE(fs::exists(replays() / file));
}

// Each kind of damage loses the links it touches and nothing else: every
// score stays as it was, the other entry keeps its replay, and what was
// lost is said.
TEST_F(TableReplays, DamageLosesOnlyTheLink) {
  struct Case {
    const char* name;
    std::function<void(TableReplays&)> damage;
    bool annaKept;
    bool borisKept;
    bool said;
    bool indexStaysBad = false;  // the index cannot be replaced and goes on being said
  };
  const auto rewriteIndex = [](TableReplays& t, const std::function<std::string(std::string)>& change) {
    const std::vector<uint8_t> bytes = readAll(t.index());
    writeAll(t.index(), [&] {
      const std::string text = change(std::string(bytes.begin(), bytes.end()));
      return std::vector<uint8_t>(text.begin(), text.end());
    }());
  };
  const std::vector<Case> cases = {
      {"the index is gone", [](TableReplays& t) { fs::remove(t.index()); }, false, false, false},
      {"the index is a folder",
       [](TableReplays& t) {
         fs::remove(t.index());
         fs::create_directory(t.index());
       },
       false, false, true, true},
      // The lines go in table order: the higher score's is the first.
      {"the first line is noise",
       [&](TableReplays& t) {
         rewriteIndex(t, [](std::string text) {
           text.replace(0, text.find('\n'), "12x ANNA ../../etc/passwd");
           return text;
         });
       },
       anna_.score < boris_.score, boris_.score < anna_.score, true},
      {"the index ends in the middle of its last line",
       [&](TableReplays& t) { rewriteIndex(t, [](std::string text) { return text.substr(0, text.size() - 5); }); },
       anna_.score > boris_.score, boris_.score > anna_.score, true},
      {"ANNA's replay is gone", [](TableReplays& t) { fs::remove(t.replays() / t.annaFile_); }, false, true, true},
      {"a byte of BORIS's replay is changed",
       [](TableReplays& t) {
         std::vector<uint8_t> bytes = readAll(t.replays() / t.borisFile_);
         bytes[bytes.size() / 2] ^= 0x10;
         writeAll(t.replays() / t.borisFile_, bytes);
       },
       true, false, true},
      {"ANNA's replay is cut short",
       [](TableReplays& t) {
         const std::vector<uint8_t> bytes = readAll(t.replays() / t.annaFile_);
         writeAll(t.replays() / t.annaFile_, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 40));
       },
       false, true, true},
      {"BORIS's replay is a folder",
       [](TableReplays& t) {
         fs::remove(t.replays() / t.borisFile_);
         fs::create_directory(t.replays() / t.borisFile_);
       },
       true, false, true},
      {"the replays folder is gone", [](TableReplays& t) { fs::remove_all(t.replays()); }, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(replays());
    fs::remove_all(index());
    fs::remove(home.scoreFile());
    enterTwo();
    const std::vector<uint8_t> scores = home.readScoreFile();
    c.damage(*this);
    home.platform().warnings.clear();

    ScoreTable table(appContext());
    ASSERT_TRUE(table.load());
    EXPECT_EQ(home.readScoreFile(), scores);
    ScoreEntry* anna = find(table, u"ANNA");
    ScoreEntry* boris = find(table, u"BORIS");
    ASSERT_NE(anna, nullptr);
    ASSERT_NE(boris, nullptr);
    EXPECT_EQ(anna->score, anna_.score);
    EXPECT_EQ(boris->score, boris_.score);
    EXPECT_EQ(!table.replayOf(*anna).empty(), c.annaKept);
    EXPECT_EQ(!table.replayOf(*boris).empty(), c.borisKept);
    EXPECT_EQ(!home.platform().warnings.empty(), c.said);
    // The next save writes the index as the table now stands, and the
    // table keeps its layout.
    ASSERT_TRUE(table.save());
    EXPECT_EQ(home.readScoreFile().size(), ScoreTable::kFileSize);
    home.platform().warnings.clear();
    ScoreTable again(appContext());
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.replayLinks(), table.replayLinks());
    EXPECT_EQ(home.platform().warnings.empty(), !c.indexStaysBad);
  }
}

}  // namespace
