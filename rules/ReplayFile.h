// ReplayFile: a round as a file — who played it, from which seed at which
// difficulty, what it claims to have come to, and every action that changed
// the round, each at its game frame. The whole file is a few kilobytes for
// eleven levels: an action is one byte of kind and frame step (taps add the
// cell, long steps a varint), the board's countdown after a pair is a run,
// and a run of the same action is counted. The last four bytes are the
// CRC-32 of all before them.
//
// Layout (numbers little-endian):
//   0  "KRPL"            10 seed (8)          25 frames claimed (8)
//   4  format version    18 difficulty        33 name length (0..8)
//   5  rules version     19 result claimed    34 name, then the actions
//   6  file length (4)   20 levels claimed    ... CRC-32 (4)
//                        21 score claimed (4)
// An action: a byte whose low four bits are its kind and high four bits the
// frames since the action before (15: the step minus 15 follows as a
// varint), then: a tap, its cell (column * 16 + row); a run of board
// updates or a repeat, their count (varint, 1..255); from format 2 on, an
// action of the view (kind 15: the window left, ...), a byte naming it.
//
// The reader refuses whatever is not such a file with one line saying why;
// it trusts no count or length in the bytes and never reads past them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "rules/RoundAction.h"

// One action of a recorded round.
struct ReplayStep {
  uint64_t frame = 0;  // the round's game frame when it came
  RoundAction action;
  bool pairLeft = false;  // a board update that took a pair off the board

  friend bool operator==(const ReplayStep&, const ReplayStep&) = default;
};

class ReplayFile {
 public:
  enum class Result : uint8_t {
    InPlay,    // the round had not ended when the file was written
    Finished,  // the last level was cleared
    Lost,      // the time ran out, or a stuck board had no shuffle left
  };

  // Version 2 added the player leaving the window; version 1 files, which
  // never hold it, are read as they are.
  static constexpr uint8_t kFormatVersion = 2;
  static constexpr uint8_t kOldestFormatVersion = 1;
  // The rules a replay was played under: raised whenever a change of the
  // rules would make an old replay come to another round.
  static constexpr uint8_t kRulesVersion = 1;
  static constexpr std::size_t kHeaderSize = 34;  // before the name
  static constexpr std::size_t kMaxBytes = 64 * 1024;
  static constexpr std::size_t kMaxNameLength = 8;
  static constexpr std::size_t kMaxSteps = 1 << 17;
  static constexpr uint32_t kMaxRun = 255;  // the longest run one action stands for
  // The longest round there can be: eleven levels whose bars each run down
  // from full and get five units back for each of at most 56 pairs, at the
  // longest unit (82 frames); and a week of frames with the round standing
  // (paused, a panel open, the window left).
  static constexpr uint64_t kMaxPlayFrames = 11ull * (142 + 5 * 56 + 1) * 82;
  static constexpr uint64_t kMaxStandFrames = 7ull * 24 * 3600 * 1000 / 11;
  static constexpr uint64_t kMaxFrames = kMaxPlayFrames + kMaxStandFrames;

  uint8_t formatVersion = kFormatVersion;  // as read; a file is always written in the newest
  uint8_t rulesVersion = kRulesVersion;
  uint64_t seed = 0;
  int32_t difficulty = 0;
  // What the recorder saw the round come to; the verifier checks all of it.
  Result result = Result::InPlay;
  int32_t levels = 1;   // levels reached, 1..11
  uint32_t score = 0;   // the final score (a finished round's with its time counted in)
  uint64_t frames = 0;  // the round's frame when it ended, or when the file was written
  std::string name;     // the player's name once entered, else empty
  std::vector<ReplayStep> steps;

  // The file's bytes. Steps are taken as the recorder notes them: a clock
  // step that changes nothing is left out, a cell outside 16 x 16 is cut.
  std::vector<uint8_t> encode() const;
  // The file in `bytes`, or nothing with `reason` set to one line.
  static std::optional<ReplayFile> decode(std::span<const uint8_t> bytes, std::string& reason);
  // The same in two parts, for a reader that takes the actions as they come
  // rather than all at once: the header (no steps) ...
  static std::optional<ReplayFile> decodeHeader(std::span<const uint8_t> bytes, std::string& reason);
  // ... then each action of the file whose header that was, handed to
  // `take` in order; false, with `reason` set, when the bytes are not
  // actions or when `take` answers false (it sets `reason` itself).
  template <class Take>
  static bool forEachStep(std::span<const uint8_t> bytes, const ReplayFile& header, Take&& take, std::string& reason);

  static std::string_view resultName(Result result);

 private:
  class StepReader;
  static bool readSteps(std::span<const uint8_t> bytes, const ReplayFile& header,
                        bool (*take)(void* context, const ReplayStep& step, std::string& reason), void* context,
                        std::string& reason);

 public:
  // Names are up to 8 of "A"-"Z", "_" and ".", as the name entry offers.
  static bool isValidName(std::string_view name);
};

template <class Take>
bool ReplayFile::forEachStep(std::span<const uint8_t> bytes, const ReplayFile& header, Take&& take,
                             std::string& reason) {
  using Callable = std::remove_reference_t<Take>;
  return readSteps(
      bytes, header,
      [](void* context, const ReplayStep& step, std::string& why) { return (*static_cast<Callable*>(context))(step, why); },
      &take, reason);
}
