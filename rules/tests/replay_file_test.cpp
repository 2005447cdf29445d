// The replay file: its checksum is the CRC-32 of zip and PNG; a recorded
// round comes back from its bytes action for action; a whole hard round is
// a few kilobytes; and the reader refuses every file that is not whole,
// each with its reason, whatever the bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "replay_fixture.h"
#include "rules/Crc32.h"
#include "rules/LittleEndian.h"
#include "rules/ReplayFile.h"

namespace {

using replayfixture::play;
using replayfixture::Style;

// Copies the text's characters as bytes, with no terminating zero, so the checksum sees exactly
// the characters and nothing more.
std::vector<uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Crc32, KnownValues) {
  // The nine digits give the usual check value of the CRC-32 used by zip and PNG; no bytes at all
  // give 0.
  EXPECT_EQ(crc32::of(bytesOf("123456789")), 0xCBF43926u);
  EXPECT_EQ(crc32::of({}), 0u);
  const std::vector<uint8_t> all = bytesOf("The quick brown fox jumps over the lazy dog");
  EXPECT_EQ(crc32::of(all), 0x414FA339u);
  // Continued in two pieces, the same.
  const std::span<const uint8_t> whole(all);
  // update goes on from a finished checksum: the first 10 bytes' value, fed the remaining bytes,
  // equals the checksum of the whole text, so a file can be summed in pieces.
  EXPECT_EQ(crc32::update(crc32::of(whole.first(10)), whole.subspan(10)), 0x414FA339u);
}

// The header's length and the checksum made to fit the bytes again.
void refit(std::vector<uint8_t>& b) {
  // The 32-bit little-endian field at byte 6 holds the file's total length and the last 4 bytes
  // hold the CRC-32 of all before them; a change that inserts bytes or edits the header must
  // rewrite both, or decode would refuse on length or checksum instead of on the field the case is
  // about.
  littleendian::put32(b, 6, static_cast<uint32_t>(b.size()));
  littleendian::put32(b, b.size() - 4, crc32::of(std::span<const uint8_t>(b).first(b.size() - 4)));
}

struct Recorded {
  const char* name;
  uint64_t seed;
  int32_t difficulty;
  Style style;
};

const Recorded kRecorded[] = {
    {"easy, quick", 7, 0, {.pairEvery = 5}},
    {"normal, hints, pauses, mistakes", 21, 1,
     {.pairEvery = 6, .hintEvery = 333, .pauseEvery = 900, .mistakes = true}},
    {"hard, uneven frames", 1, 2, {.pairEvery = 4, .unevenFrames = true}},
    {"hard, stopped in play", 5, 2, {.pairEvery = 7, .stopAt = 3000}},
    {"easy, the window left", 9, 0, {.pairEvery = 5, .pauseEvery = 400, .leaveWindow = true}},
};

TEST(ReplayFile, ARecordedRoundComesBackFromItsBytes) {
  for (const Recorded& r : kRecorded) {
    SCOPED_TRACE(r.name);
    // The fixture plays the round with the style's simulated player and returns the round, its
    // replay file and that file's encoded bytes.
    const replayfixture::Played played = play(r.seed, r.difficulty, r.style);
    // More than 100 steps, so the round trip covers a real run of actions, not a near-empty file.
    ASSERT_GT(played.file.steps.size(), 100u);
    // Only the round that leaves the window must hold an Away action, showing that this action is
    // recorded and comes back from the bytes.
    if (r.style.leaveWindow) {
      EXPECT_TRUE(std::any_of(played.file.steps.begin(), played.file.steps.end(),
                              [](const ReplayStep& s) { return s.action.kind == RoundAction::Kind::Away; }));
    }
    std::string reason;
    const std::optional<ReplayFile> back = ReplayFile::decode(played.bytes, reason);
    ASSERT_TRUE(back) << reason;
    EXPECT_EQ(back->seed, r.seed);
    EXPECT_EQ(back->difficulty, r.difficulty);
    EXPECT_EQ(back->score, played.file.score);
    EXPECT_EQ(back->frames, played.file.frames);
    EXPECT_EQ(back->result, played.file.result);
    ASSERT_EQ(back->steps.size(), played.file.steps.size());
    for (std::size_t i = 0; i < back->steps.size(); ++i) {
      ASSERT_EQ(back->steps[i], played.file.steps[i]) << "step " << i;
    }
    // Encoding the decoded file gives the very bytes it came from, so each file has one encoding.
    EXPECT_EQ(back->encode(), played.bytes);
  }
}

// A file of the first format (before the window left was kept) is read as
// it is, and written again in the newest.
TEST(ReplayFile, AFileOfTheFirstFormatIsStillRead) {
  const replayfixture::Played played = play(7, 0, {.pairEvery = 5, .pauseEvery = 400});
  // This round pauses but never leaves the window, so it has no Away action and its bytes are also
  // a whole file of the first format once byte 4 says 1 and refit makes the length and checksum
  // fit.
  std::vector<uint8_t> old = played.bytes;
  old[4] = 1;
  refit(old);
  std::string reason;
  const std::optional<ReplayFile> back = ReplayFile::decode(old, reason);
  ASSERT_TRUE(back) << reason;
  EXPECT_EQ(back->formatVersion, 1);
  EXPECT_EQ(back->steps, played.file.steps);
  // encode writes the newest format, so the old file comes out as the bytes first recorded.
  EXPECT_EQ(back->encode(), played.bytes);
}

TEST(ReplayFile, AWholeHardRoundIsAFewKilobytes) {
  const replayfixture::Played played = play(1, 2, {.pairEvery = 5, .hintEvery = 500, .mistakes = true});
  ASSERT_EQ(played.round.state, Round::State::Finished);
  ASSERT_EQ(played.round.level, Round::kLevelCount - 1);
  // The printed count and size are for information; the bound below is the check.
  std::cout << "a finished hard round: " << played.file.steps.size() << " actions in " << played.bytes.size()
            << " bytes\n";
  EXPECT_LT(played.bytes.size(), 8u * 1024);
}

TEST(ReplayFile, TheNameTravelsWithTheFile) {
  replayfixture::Played played = play(3, 0, {.stopAt = 500});
  played.file.name = "ANNA_B.";
  std::string reason;
  const std::optional<ReplayFile> back = ReplayFile::decode(played.file.encode(), reason);
  ASSERT_TRUE(back) << reason;
  EXPECT_EQ(back->name, "ANNA_B.");
}

// A file changed in one place, with its checksum made to fit again unless
// the case is about the checksum.
struct Malformed {
  const char* name;
  void (*change)(std::vector<uint8_t>&);
  // The test looks for this text inside decode's reason, so the reason may say more around it.
  const char* reason;  // a part of the one-line reason
};


// The mark, later-format and byte-more cases skip refit, yet their expected reason names that
// field and not the checksum that no longer fits.
const Malformed kMalformed[] = {
    {"another mark", [](auto& b) { b[0] = 'X'; }, "no replay"},
    {"a later format", [](auto& b) { b[4] = 3; }, "format version 3"},
    {"format 0", [](auto& b) { b[4] = 0; refit(b); }, "format version 0"},
    {"a bit flipped in an action", [](auto& b) { b[b.size() / 2] ^= 4; }, "checksum"},
    {"the checksum changed", [](auto& b) { b.back() ^= 1; }, "checksum"},
    {"a byte more", [](auto& b) { b.push_back(0); }, "where its header says"},
    {"the length says more", [](auto& b) { littleendian::put32(b, 6, static_cast<uint32_t>(b.size() + 1)); },
     "cut short"},
    {"other rules", [](auto& b) { b[5] = 9; refit(b); }, "rules version 9"},
    {"difficulty 3", [](auto& b) { b[18] = 3; refit(b); }, "difficulty 3"},
    {"an unknown result", [](auto& b) { b[19] = 7; refit(b); }, "result 7"},
    {"twelve levels", [](auto& b) { b[20] = 12; refit(b); }, "12 levels"},
    {"no level", [](auto& b) { b[20] = 0; refit(b); }, "0 levels"},
    {"a name longer than the file", [](auto& b) { b[33] = 200; refit(b); }, "name of 200"},
    {"a name of nine", [](auto& b) { b[33] = 9; refit(b); }, "name of 9"},
    {"a name in lower case",
     [](auto& b) {
       // Byte 33 is the name's length and the name's bytes start at 34; one lower-case letter is
       // enough to be refused.
       b[33] = 1;
       b.insert(b.begin() + 34, 'a');
       refit(b);
     },
     "name holds"},
    {"the window left in a file of format 1, which has no such action",
     [](auto& b) {
       b[4] = 1;
       // Inserting 4 bytes before the end puts the bytes after the last action and ahead of the
       // checksum, where one more action would be read.
       b.insert(b.end() - 4, 0x0f);
       refit(b);
     },
     "unknown kind 15"},
    {"an action of the view of a kind not known",
     [](auto& b) {
       b.insert(b.end() - 4, {0x0f, 0x07});
       refit(b);
     },
     "of the view of unknown kind 7"},
    {"an action of the view without its kind",
     [](auto& b) {
       b.insert(b.end() - 4, 0x0f);
       refit(b);
     },
     "without its kind"},
    {"a tap without its cell",
     [](auto& b) {
       b.insert(b.end() - 4, 0x00);
       refit(b);
     },
     "without its cell"},
    {"a repeat of nothing",
     [](auto& b) {
       // At byte 34 the repeat comes ahead of the recorded actions, with no action before it to
       // repeat.
       b.insert(b.begin() + 34, {0x0e, 0x03});
       refit(b);
     },
     "repeat follows no action"},
    {"a run of 256 updates",
     [](auto& b) {
       // Together with the case below, a run must count at least one update and fewer than 256.
       b.insert(b.end() - 4, {0x01, 0x80, 0x02});
       refit(b);
     },
     "a run of 256"},
    {"a run of none",
     [](auto& b) {
       b.insert(b.end() - 4, {0x01, 0x00});
       refit(b);
     },
     "a run of 0"},
    {"a number of eleven bytes",
     [](auto& b) {
       const std::vector<uint8_t> tail = {0xf3, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00};
       b.insert(b.end() - 4, tail.begin(), tail.end());
       refit(b);
     },
     "number too"},
    {"a step past the last frame",
     [](auto& b) {
       b.insert(b.end() - 4, {0xf3, 0xff, 0xff, 0x03});
       refit(b);
     },
     "after the round's last frame"},
};

TEST(ReplayFile, RefusesWhatIsNotAWholeReplay) {
  // Stopping at frame 800 keeps the file short; every case starts from a fresh copy of its bytes,
  // so the changes never add up.
  const replayfixture::Played played = play(11, 1, {.pairEvery = 5, .stopAt = 800});
  for (const Malformed& m : kMalformed) {
    SCOPED_TRACE(m.name);
    std::vector<uint8_t> bytes = played.bytes;
    m.change(bytes);
    std::string reason;
    EXPECT_FALSE(ReplayFile::decode(bytes, reason));
    EXPECT_NE(reason.find(m.reason), std::string::npos) << reason;
    // The reason must fit on one line.
    EXPECT_EQ(reason.find('\n'), std::string::npos);
  }
}

TEST(ReplayFile, RefusesEveryCutOfItsFirst200Bytes) {
  const replayfixture::Played played = play(17, 2, {.pairEvery = 5, .stopAt = 3000});
  ASSERT_GT(played.bytes.size(), 200u);
  // The file is longer than 200 bytes, so each of these lengths, 0 included, is a file cut short,
  // and each must be refused with some reason.
  for (std::size_t length = 0; length <= 200; ++length) {
    std::string reason;
    EXPECT_FALSE(ReplayFile::decode(std::span<const uint8_t>(played.bytes).first(length), reason)) << length;
    EXPECT_FALSE(reason.empty()) << length;
  }
}

}  // namespace
