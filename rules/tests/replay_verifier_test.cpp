// The verifier: a recorded round, played again by the rules alone, comes to
// its own score at every difficulty, finished, lost or still in play; and
// every forgery is refused with its reason: claims changed with or without
// the checksum, taps the board could not have taken, pairs that do not
// connect, frames that go backwards, actions after the end, another seed or
// difficulty, a round played with its clock stopped (the board takes taps
// before a level's clock first runs, for a few frames only), a board updated faster
// than the game updates it, a time-out the round ignored.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "replay_fixture.h"
#include "rules/Crc32.h"
#include "rules/LittleEndian.h"
#include "rules/ReplayFile.h"
#include "rules/ReplayVerifier.h"

namespace {

using replayfixture::play;
using replayfixture::Played;
using replayfixture::Style;
using Kind = RoundAction::Kind;
using Result = ReplayFile::Result;

// One honest round to record: the seed and difficulty the round starts from, how the fixture's
// player plays it, and the result that both the recorded file and the verifier's replay must show.
struct Honest {
  const char* name;
  uint64_t seed;
  int32_t difficulty;
  Style style;
  Result result;
};

// The cases cover difficulties 0 to 2 and every result: finished, lost and still in play. The two
// cases with saveEvery repeat an earlier case's seed, difficulty and style, so the save-and-resume
// path inside play is checked on rounds known to verify without it.
const Honest kHonest[] = {
    {"easy, finished", 7, 0, {.pairEvery = 5, .hintEvery = 700}, Result::Finished},
    {"normal, finished through pauses and mistakes", 21, 1,
     {.pairEvery = 5, .hintEvery = 333, .pauseEvery = 700, .mistakes = true}, Result::Finished},
    {"hard, finished on a slow machine", 1, 2, {.pairEvery = 4, .unevenFrames = true}, Result::Finished},
    {"hard, stuck at the last level with no shuffle left", 13, 2, {.pairEvery = 4}, Result::Lost},
    {"easy, the time runs out", 99, 0, {.pairEvery = 600}, Result::Lost},
    {"hard, the time runs out on a slow machine", 4, 2, {.pairEvery = 300, .unevenFrames = true}, Result::Lost},
    {"normal, finished, saved and taken up from its file every 700 passes", 21, 1,
     {.pairEvery = 5, .hintEvery = 333, .pauseEvery = 700, .mistakes = true, .saveEvery = 700}, Result::Finished},
    {"easy, lost, saved every 500 passes", 99, 0, {.pairEvery = 600, .saveEvery = 500}, Result::Lost},
    {"normal, finished, the window left often, also as the board came back", 21, 1,
     {.pairEvery = 5, .pauseEvery = 300, .leaveWindow = true}, Result::Finished},
    {"normal, still in play", 8, 1, {.pairEvery = 9, .pauseEvery = 500, .stopAt = 5000}, Result::InPlay},
};

// Each case is played by the fixture, encoded, and verified from the bytes alone. The verifier's
// figures are then held against the round the fixture itself played.
TEST(ReplayVerifier, ARecordedRoundComesToItsOwnScore) {
  for (const Honest& h : kHonest) {
    SCOPED_TRACE(h.name);
    const Played played = play(h.seed, h.difficulty, h.style);
    ASSERT_EQ(played.file.result, h.result);
    const ReplayVerifier::Verdict verdict = ReplayVerifier::verify(played.bytes);
    ASSERT_TRUE(verdict.valid) << verdict.reason;
    EXPECT_EQ(verdict.outcome.result, h.result);
    // The verifier never sees the fixture's Round. Its score must equal what outcomeOf reads from
    // that live round, so replaying the steps reproduces every point.
    EXPECT_EQ(verdict.outcome.score, ReplayVerifier::outcomeOf(played.round).score);
    EXPECT_GT(verdict.outcome.score, 0);
    // Round::level counts from zero, so a round that ended on level index 2 claims 3 levels.
    EXPECT_EQ(verdict.outcome.levels, played.round.level + 1);
    EXPECT_EQ(verdict.difficulty, h.difficulty);
    EXPECT_EQ(verdict.frames, played.file.frames);
  }
}

// The round standing as it did just before step `index`.
Round roundBefore(const ReplayFile& file, std::size_t index) {
  // Replays the file straight through Round with none of the verifier's checks. It advances by
  // each step's frame gap, then applies the step. The difference is taken unsigned, so the steps
  // before index must never go backwards in frame. For example, with the round at frame 35 and the
  // next step at 40, it advances 5.
  Round round;
  round.start(file.seed, file.difficulty);
  for (std::size_t i = 0; i < index; ++i) {
    round.advance(static_cast<uint32_t>(file.steps[i].frame - round.frame));
    round.apply(file.steps[i].action);
  }
  // The target step's frame is reached but the step is not applied, so the caller sees the board
  // that step would act on.
  round.advance(static_cast<uint32_t>(file.steps[index].frame - round.frame));
  return round;
}

// Finds the first step at or after from that matches. On no match it records a non-fatal failure
// and returns the last index, so the forgery still yields bytes and the remaining cases still run.
std::size_t indexOf(const ReplayFile& file, const std::function<bool(const ReplayStep&)>& wanted, std::size_t from = 0) {
  for (std::size_t i = from; i < file.steps.size(); ++i) {
    if (wanted(file.steps[i])) return i;
  }
  ADD_FAILURE() << "no such step";
  return file.steps.size() - 1;
}

bool isTap(const ReplayStep& s) { return s.action.kind == Kind::Tap; }

// A forgery: the honest file's bytes changed, with the checksum left as it
// was (raw) or the file written again whole.
struct Forgery {
  const char* name;
  std::function<std::vector<uint8_t>(const Played&)> forge;
  // A piece of text the verifier's reason must contain. An empty string is found in any reason, so
  // those cases only require the file to be refused.
  const char* reason;
};

// Changes a copy of the honest file and encodes it whole again. The bytes stay well formed, so
// only the rules the verifier replays can refuse them.
std::vector<uint8_t> rewritten(const Played& played, const std::function<void(ReplayFile&)>& change) {
  ReplayFile file = played.file;
  change(file);
  return file.encode();
}

// Built once, on the first call, and shared by every later call. Each entry forges from whichever
// honest round it is given.
const std::vector<Forgery>& forgeries() {
  static const std::vector<Forgery> list = {
      {"the score changed, checksum as it was",
       [](const Played& p) {
         std::vector<uint8_t> b = p.bytes;
         // The four bytes at offset 21, which this case treats as the score, are overwritten in
         // place without encoding again, so the stored checksum no longer fits the bytes.
         littleendian::put32(b, 21, p.file.score + 5000);
         return b;
       },
       "checksum"},
      {"the name changed, checksum as it was",
       [](const Played& p) {
         ReplayFile named = p.file;
         named.name = "ANNA";
         std::vector<uint8_t> b = named.encode();
         // The file is encoded with one name, then one byte is changed after encoding, so the
         // checksum computed for the first name no longer matches.
         b[34] = 'E';
         return b;
       },
       "checksum"},
      {"the score changed, checksum made to fit",
       [](const Played& p) { return rewritten(p, [](ReplayFile& f) { f.score += 5000; }); }, "claims a score of"},
      {"a loss claimed as a finish",
       [](const Played& p) { return rewritten(p, [](ReplayFile& f) { f.result = Result::Finished; }); },
       "claims the round finished"},
      {"more levels claimed",
       [](const Played& p) { return rewritten(p, [](ReplayFile& f) { f.levels += 1; }); }, "levels"},
      {"an earlier end claimed",
       [](const Played& p) { return rewritten(p, [](ReplayFile& f) { f.frames -= 1; }); }, ""},
      {"a tap on an empty cell",
       [](const Played& p) {
         return rewritten(p, [](ReplayFile& f) {
           // The tap is taken from the second half of the steps. The empty cell is found on the
           // board as it stands in that tap's frame, so the forged tap is refused for what the
           // board held at that moment.
           const std::size_t i = indexOf(f, isTap, f.steps.size() / 2);
           const Round before = roundBefore(f, i);
           const std::optional<CellPos> empty = replayfixture::emptyCell(before);
           f.steps[i].action.column = empty->column;
           f.steps[i].action.row = empty->row;
         });
       },
       "is on an empty cell"},
      {"a tap outside the board",
       [](const Played& p) {
         return rewritten(p, [](ReplayFile& f) { f.steps[indexOf(f, isTap)].action.column = 12; });
       },
       "outside the board"},
      {"a pair that does not connect, taken",
       [](const Played& p) {
         return rewritten(p, [](ReplayFile& f) {
           // The second tap of a pair that left, moved to a tile of the
           // same kind that the first does not connect to.
           for (std::size_t leaves = f.steps.size() / 3; leaves < f.steps.size(); ++leaves) {
             if (!f.steps[leaves].pairLeft) continue;
             std::size_t second = leaves;
             while (!isTap(f.steps[second])) --second;
             Round before = roundBefore(f, second);
             // The second tap has not been applied yet, so the last cell of the selection is the
             // pair's first tile.
             const CellPos first = before.selection.back();
             const int32_t kind = before.board.at(first.column, first.row);
             for (int i = 0; i < BoardModel::kCellCount; ++i) {
               const CellPos c{i % BoardModel::kGridColumns, i / BoardModel::kGridColumns};
               if (c == first || !before.board.inside(c) || before.board.at(c.column, c.row) != kind) continue;
               // A partner that does connect would make an honest pair, so it is passed over.
               if (before.board.canConnect(first.column, first.row, c.column, c.row, false)) continue;
               f.steps[second].action.column = c.column;
               f.steps[second].action.row = c.row;
               return;
             }
           }
           ADD_FAILURE() << "no unconnected partner";
         });
       },
       "does not connect"},
      {"a pair taken where none waits",
       [](const Played& p) {
         return rewritten(p, [](ReplayFile& f) {
           // A countdown update said to take a pair.
           const std::size_t leaves = indexOf(f, [](const ReplayStep& s) { return s.pairLeft; });
           f.steps[leaves + 1].pairLeft = true;
         });
       },
       "takes a pair where none waits"},
      {"frames going backwards",
       [](const Played& p) {
         return rewritten(p, [](ReplayFile& f) {
           const std::size_t i = indexOf(f, isTap, f.steps.size() / 2);
           // A tap from the middle is dated 3 frames before the step ahead of it.
           f.steps[i].frame = f.steps[i - 1].frame - 3;
         });
       },
       "frames go backwards"},
      {"an action after the round ended",
       [](const Played& p) {
         return rewritten(p, [](ReplayFile& f) {
           // The claimed length grows by 10 frames and a hint is appended at the new last frame,
           // after the step that ended the round.
           f.frames += 10;
           f.steps.push_back({f.frames, {Kind::Hint}});
         });
       },
       "after the round ended"},
      {"a tap after the round ended, in its last frame",
       [](const Played& p) {
         return rewritten(p, [](ReplayFile& f) {
           const std::size_t end = indexOf(f, [](const ReplayStep& s) {
             return s.action.kind == Kind::Lose || s.action.kind == Kind::Finish;
           });
           // The tap goes right after the first Lose or Finish, dated at the file's last frame. It
           // stays in frame order and is refused only for coming after the end.
           f.steps.insert(f.steps.begin() + static_cast<std::ptrdiff_t>(end) + 1, {f.frames, {Kind::Tap, 3, 3}});
         });
       },
       "after the round ended"},
      {"another seed",
       [](const Played& p) { return rewritten(p, [](ReplayFile& f) { f.seed ^= 1; }); }, ""},
      {"another difficulty",
       [](const Played& p) { return rewritten(p, [](ReplayFile& f) { f.difficulty = (f.difficulty + 1) % 3; }); },
       ""},
      {"a claim of 10^9 frames",
       [](const Played& p) { return rewritten(p, [](ReplayFile& f) { f.frames = 1000000000; }); },
       "more than the longest round"},
      {"a body over 64 KiB",
       [](const Played& p) {
         std::vector<uint8_t> b = p.bytes;
         // Padded to one byte past 64 KiB. Whatever the padding bytes are, the expected reason is
         // the size limit.
         b.resize(64 * 1024 + 1, 0x13);
         return b;
       },
       "more than the 65536"},
      {"played with the clock stopped",
       [](const Played& p) {
         return rewritten(p, [](ReplayFile& f) {
           // With every clock step gone, the clock never runs. The board takes taps only for a few
           // frames before a level's clock first starts, so the later taps are refused.
           std::erase_if(f.steps, [](const ReplayStep& s) {
             return s.action.kind == Kind::ClockOn || s.action.kind == Kind::ClockOff;
           });
         });
       },
       "while the board is out of play"},
      {"a tap with the clock stopped again soon after the deal, once it had run",
       [](const Played& p) {
         return rewritten(p, [](ReplayFile& f) {
           // The board may take taps before its level's clock first runs,
           // never once it has: the clock stopped a frame after it started
           // and a tile tapped the frame after that.
           const std::size_t on = indexOf(f, [](const ReplayStep& s) { return s.action.kind == Kind::ClockOn; });
           const uint64_t at = f.steps[on].frame;
           // The forgery needs the clock's first start early in the round. If it comes later, the
           // case is flagged rather than silently tested elsewhere.
           if (at + 2 > 64) ADD_FAILURE() << "the clock first runs at frame " << at;
           const ReplayStep tap = f.steps[indexOf(f, isTap)];
           std::size_t after = on + 1;
           while (after < f.steps.size() && f.steps[after].frame <= at + 1) ++after;
           const std::vector<ReplayStep> forged{{at + 1, {Kind::ClockOff}}, {at + 2, tap.action}};
           f.steps.insert(f.steps.begin() + static_cast<std::ptrdiff_t>(after), forged.begin(), forged.end());
         });
       },
       "while the board is out of play"},
      {"the clock started and stopped around the taps of one frame",
       [](const Played& p) {
         return rewritten(p, [](ReplayFile& f) {
           const std::size_t i = indexOf(f, [](const ReplayStep& s) { return s.action.kind == Kind::ClockOn; });
           const uint64_t at = f.steps[i].frame;
           // In the fixture every pass ends with PairTime and then ClockOn or ClockOff. A hint
           // placed after the first ClockOn, in the same frame, leaves that clock step no longer
           // last.
           f.steps.insert(f.steps.begin() + static_cast<std::ptrdiff_t>(i) + 1, {at, {Kind::Hint}});
         });
       },
       "is not the last thing of its frame"},
      {"three board updates in a frame",
       [](const Played& p) {
         return rewritten(p, [](ReplayFile& f) {
           const std::size_t leaves = indexOf(f, [](const ReplayStep& s) { return s.pairLeft; });
           const ReplayStep update{f.steps[leaves].frame, {Kind::StepBoard}, false};
           // Two copies of a plain update go right after the update that took the first pair. That
           // frame then carries four updates, and the third is the one refused.
           f.steps.insert(f.steps.begin() + static_cast<std::ptrdiff_t>(leaves) + 1, {update, update});
         });
       },
       "third update"},
      {"a loss with time left",
       [](const Played& p) {
         return rewritten(p, [](ReplayFile& f) {
           const std::size_t i = indexOf(f, isTap, f.steps.size() / 2);
           // A Lose is placed before a tap from the middle, at that tap's frame, while the round
           // still has time.
           f.steps.insert(f.steps.begin() + static_cast<std::ptrdiff_t>(i), {f.steps[i].frame, {Kind::Lose}});
         });
       },
       "comes with time left"},
      {"a level ended before it was cleared",
       [](const Played& p) {
         return rewritten(p, [](ReplayFile& f) {
           const std::size_t i = indexOf(f, isTap, f.steps.size() / 2);
           // An EndLevel is placed at a tap in the middle, while the board still holds tiles that
           // tap could take.
           f.steps.insert(f.steps.begin() + static_cast<std::ptrdiff_t>(i), {f.steps[i].frame, {Kind::EndLevel}});
         });
       },
       "cannot happen"},
      {"a pair's time given twice",
       [](const Played& p) {
         return rewritten(p, [](ReplayFile& f) {
           const std::size_t i = indexOf(f, [](const ReplayStep& s) { return s.action.kind == Kind::PairTime; });
           // The first PairTime is doubled within its own frame.
           f.steps.insert(f.steps.begin() + static_cast<std::ptrdiff_t>(i), f.steps[i]);
         });
       },
       "cannot happen"},
      {"a queue of taps no player could make",
       [](const Played& p) {
         return rewritten(p, [](ReplayFile& f) {
           // The first pair tapped again and again in its frame.
           const std::size_t i = indexOf(f, isTap);
           const ReplayStep a = f.steps[i];
           const ReplayStep b = f.steps[i + 1];
           std::vector<ReplayStep> more;
           for (int k = 0; k < 40; ++k) {
             more.push_back(a);
             more.push_back(b);
           }
           // The first tap and the step after it are repeated 40 times right behind them in the
           // same frame, which adds 80 taps.
           f.steps.insert(f.steps.begin() + static_cast<std::ptrdiff_t>(i) + 2, more.begin(), more.end());
         });
       },
       "more taps waiting"},
      {"a time-out the round went on after",
       [](const Played& p) {
         return rewritten(p, [](ReplayFile& f) {
           // Dropping every Lose and claiming InPlay hides the loss. Replaying the steps still
           // runs the time out, and the verifier must notice it.
           std::erase_if(f.steps, [](const ReplayStep& s) { return s.action.kind == Kind::Lose; });
           f.result = Result::InPlay;
         });
       },
       "the time ran out"},
  };
  return list;
}

// A recording saved as a file and taken up again from the file alone (the
// round played again from it) goes on as if it had never stopped: the same
// file, byte for byte, as the round recorded without a break. Saves fall
// in every kind of moment: the clock just set and not yet noted, a pair
// waiting, a level being counted, a pause.
TEST(ReplayVerifier, ARecordingTakenUpFromItsFileIsTheUnbrokenOne) {
  const struct {
    const char* name;
    uint64_t seed;
    int32_t difficulty;
    Style style;
  } cases[] = {
      {"easy, the first 2000 frames, saves every 7 passes", 7, 0,
       {.pairEvery = 5, .hintEvery = 700, .stopAt = 2000, .saveEvery = 7}},
      {"normal, pauses and mistakes, the first 2500 frames, saves every 3 passes", 21, 1,
       {.pairEvery = 5, .hintEvery = 333, .pauseEvery = 700, .mistakes = true, .stopAt = 2500, .saveEvery = 3}},
      {"hard, a slow machine, the first 1500 frames, saves every 2 passes", 1, 2,
       {.pairEvery = 4, .unevenFrames = true, .stopAt = 1500, .saveEvery = 2}},
      {"hard, finished, saves every 401 passes", 1, 2, {.pairEvery = 4, .saveEvery = 401}},
      {"easy, lost, saves every 311 passes", 99, 0, {.pairEvery = 600, .saveEvery = 311}},
  };
  // Each case is played twice: once without saves, and once saved, verified, and resumed from its
  // file at each save point. Inside play, a save that fails to decode or verify throws, which
  // fails the test.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Style unbroken = c.style;
    unbroken.saveEvery = 0;
    const Played once = play(c.seed, c.difficulty, unbroken);
    const Played saved = play(c.seed, c.difficulty, c.style);
    // Byte-for-byte equality means resuming rebuilt the round and the recorder exactly, so every
    // later step and frame matched.
    EXPECT_EQ(saved.bytes, once.bytes);
    const ReplayVerifier::Verdict verdict = ReplayVerifier::verify(saved.bytes);
    EXPECT_TRUE(verdict.valid) << verdict.reason;
    EXPECT_EQ(verdict.outcome.score, ReplayVerifier::outcomeOf(once.round).score);
  }
}

TEST(ReplayVerifier, RefusesEveryForgery) {
  // One honest round that is lost, one that is finished: each forgery is
  // tried on both.
  const Played lost = play(99, 0, {.pairEvery = 400, .hintEvery = 300, .mistakes = true});
  // The finished round is on hard with pauses and mistakes, so forgeries that need pauses, misses
  // or clock stops find them in its steps.
  const Played finished = play(1, 2, {.pairEvery = 5, .pauseEvery = 1500, .mistakes = true});
  ASSERT_EQ(lost.file.result, Result::Lost);
  ASSERT_EQ(finished.file.result, Result::Finished);
  for (const Played* honest : {&lost, &finished}) {
    SCOPED_TRACE(ReplayFile::resultName(honest->file.result));
    ASSERT_TRUE(ReplayVerifier::verify(honest->bytes).valid);
    for (const Forgery& forgery : forgeries()) {
      // The finished round already claims a finish, so changing the claim to Finished would leave
      // the bytes equal and trip the check below.
      if (honest == &finished && std::string(forgery.name).find("loss claimed") != std::string::npos) continue;
      // The finished round has no Lose step, so removing Lose steps there forges nothing about a
      // time-out.
      if (honest == &finished && std::string(forgery.name).find("time-out") != std::string::npos) continue;
      SCOPED_TRACE(forgery.name);
      const std::vector<uint8_t> bytes = forgery.forge(*honest);
      // The forgery must change the bytes, so a refusal is owed to the change and not to the
      // honest file.
      ASSERT_NE(bytes, honest->bytes);
      const ReplayVerifier::Verdict verdict = ReplayVerifier::verify(bytes);
      EXPECT_FALSE(verdict.valid) << "score " << verdict.outcome.score;
      EXPECT_FALSE(verdict.reason.empty());
      EXPECT_NE(verdict.reason.find(forgery.reason), std::string::npos) << verdict.reason;
      // A reason must fit on one line. Each one is printed next to its forgery's name.
      EXPECT_EQ(verdict.reason.find('\n'), std::string::npos);
      std::cout << "  " << forgery.name << ": " << verdict.reason << "\n";
    }
  }
}

TEST(ReplayVerifier, RefusesEveryCutOfARealReplaysFirst200Bytes) {
  const Played played = play(1, 2, {.pairEvery = 4});
  // Every prefix from 0 to 200 bytes, including the empty one, must be refused with a reason.
  // first(length) requires the recording to hold at least 200 bytes.
  for (std::size_t length = 0; length <= 200; ++length) {
    const ReplayVerifier::Verdict verdict =
        ReplayVerifier::verify(std::span<const uint8_t>(played.bytes).first(length));
    EXPECT_FALSE(verdict.valid) << length;
    EXPECT_FALSE(verdict.reason.empty()) << length;
  }
}

}  // namespace
