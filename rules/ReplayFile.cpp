// ReplayFile: see ReplayFile.h.
#include "rules/ReplayFile.h"

#include <array>
#include <algorithm>

#include "rules/Crc32.h"
#include "rules/LittleEndian.h"

namespace {

using Kind = RoundAction::Kind;

// Offsets into the header laid out in ReplayFile.h; the name's bytes start at kHeaderSize (34),
// right after the name-length byte at kNameAt.
constexpr std::array<uint8_t, 4> kMark = {'K', 'R', 'P', 'L'};
constexpr std::size_t kLengthAt = 6;
constexpr std::size_t kSeedAt = 10;
constexpr std::size_t kDifficultyAt = 18;
constexpr std::size_t kResultAt = 19;
constexpr std::size_t kLevelsAt = 20;
constexpr std::size_t kScoreAt = 21;
constexpr std::size_t kFramesAt = 25;
constexpr std::size_t kNameAt = 33;
constexpr std::size_t kCrcSize = 4;

// The kinds of action in the file.
enum Code : uint8_t {
  // Each code fills the low four bits of an action's first byte, so it must stay below 16; the
  // high four bits hold the frame step.
  kTap = 0,
  kUpdates = 1,     // a run of board updates that took no pair
  kPairLeaves = 2,  // a board update that took a pair
  kLetGo = 3,
  kHint = 4,
  kShuffle = 5,
  kReshuffle = 6,
  kClock = 7,  // the clock starts if it stood, stops if it ran
  kPairTime = 8,
  kEndLevel = 9,
  kBonusUnit = 10,
  kNextLevel = 11,
  kFinish = 12,
  kLose = 13,
  // A repeat's byte always has a zero frame step, and the reader refuses any other; each copy
  // reuses the step of the plain action it repeats.
  kRepeat = 14,  // the action before, again, each after the same frame step
  kView = 15,    // format 2 on: what the player did to the view, one byte of which follows
};

// Format 2's actions of the view: they change nothing of the round, but a
// round shown again must show them where they came.
enum ViewCode : uint8_t {
  kViewAway = 0,  // the window left
};
// A step nibble of 15 means the step is 15 plus a varint that follows, while 0..14 fit in the
// nibble itself; a step of 20 is nibble 15 then varint 5.
constexpr uint8_t kLongStep = 15;

// The actions that carry nothing but their kind, for repeats: codes
// kLetGo..kLose (the clock aside), in this order.
constexpr Kind kPlainKinds[] = {Kind::LetGo,    Kind::Hint,      Kind::Shuffle,   Kind::Reshuffle, Kind::ClockOn,
                                Kind::PairTime, Kind::EndLevel,  Kind::BonusUnit, Kind::NextLevel, Kind::Finish,
                                Kind::Lose};

// A plain code indexes kPlainKinds at code - kLetGo; ClockOn sits in kClock's slot only to keep
// that indexing aligned, and kClock is left out because it toggles rather than names a state.
constexpr bool isPlain(uint8_t code) { return code >= kLetGo && code <= kLose && code != kClock; }

// A board update is kPairLeaves or kUpdates by whether it took a pair, and both clock kinds share
// kClock.
uint8_t codeOf(const ReplayStep& step) {
  switch (step.action.kind) {
    case Kind::Tap: return kTap;
    case Kind::StepBoard: return step.pairLeft ? kPairLeaves : kUpdates;
    case Kind::ClockOn:
    case Kind::ClockOff: return kClock;
    default: break;
  }
  if (step.action.kind == Kind::Away) return kView;
  for (std::size_t i = 0; i < std::size(kPlainKinds); ++i) {
    if (kPlainKinds[i] == step.action.kind) return static_cast<uint8_t>(kLetGo + i);
  }
  return kLetGo;  // every kind is named above
}

// Base-128, low seven bits first, the top bit set on every byte but the last; 300 becomes 0xAC
// then 0x02.
void putVarint(std::vector<uint8_t>& out, uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<uint8_t>(value));
}

// The board's updates come two a frame at most: where the next one of a run
// falls, given how many the frame it follows already had.
struct BoardPace {
  uint64_t frame = 0;
  int count = 0;  // updates at `frame` so far
  void note(uint64_t at) {
    if (at != frame) {
      frame = at;
      count = 0;
    }
    ++count;
  }
  // After two updates at frame 10 the next in a run is at 11, after one it is still at 10; encoder
  // and reader each keep a pace fed with every board update, so runs need no frames stored.
  uint64_t nextInRun() const { return count >= 2 ? frame + 1 : frame; }
};

}  // namespace

// Reads the actions of a file, refusing with a reason whatever is not one,
// and hands each to the taker.
class ReplayFile::StepReader {
 public:
  using Take = bool (*)(void* context, const ReplayStep& step, std::string& reason);
  // take is called with context for each decoded step; if it answers false, reading stops with the
  // reason it set.
  StepReader(std::span<const uint8_t> bytes, uint8_t formatVersion, uint64_t lastFrame, Take take, void* context)
      : in_(bytes), formatVersion_(formatVersion), lastFrame_(lastFrame), take_(take), context_(context) {}

  // frame_ is the running game frame; true only when every byte was consumed as whole actions.
  bool read(std::string& reason) {
    while (at_ < in_.size()) {
      const std::size_t start = at_;
      const uint8_t head = in_[at_++];
      const uint8_t code = head & 15;
      uint64_t delta = head >> 4;
      if (delta == kLongStep) {
        uint64_t more = 0;
        if (!varint(more, reason)) return false;
        delta = kLongStep + more;
        if (delta < more) return fail(reason, "frames go backwards", start);
      }
      // A repeat is handled before advance and before lastPlain_ is cleared, so repeats may follow
      // repeats of the same action.
      if (code == kRepeat) {
        if (delta != 0) return fail(reason, "a repeat with a frame step of its own", start);
        uint64_t count = 0;
        if (!count1to255(count, reason, start)) return false;
        if (!lastPlain_) return fail(reason, "a repeat follows no action it can repeat", start);
        for (uint64_t i = 0; i < count; ++i) {
          // Each copy advances by the repeated action's own step, as the encoder groups only steps
          // spaced by that amount.
          if (!push(lastPlain_->action, lastPlainStep_, false, reason, start)) return false;
        }
        continue;
      }
      if (!advance(delta, reason, start)) return false;
      // Any action but a repeat ends what a repeat may repeat, so a repeat after a tap, clock,
      // view or board update is refused.
      lastPlain_.reset();
      switch (code) {
        case kTap: {
          if (at_ >= in_.size()) return fail(reason, "a tap without its cell", start);
          const uint8_t cell = in_[at_++];
          // The cell byte holds the column in the high nibble and the row in the low one.
          if (!push({Kind::Tap, cell >> 4, cell & 15}, 0, false, reason, start)) return false;
          break;
        }
        case kUpdates: {
          uint64_t count = 0;
          if (!count1to255(count, reason, start)) return false;
          for (uint64_t i = 0; i < count; ++i) {
            // The first update of a run sits at the action's own step; each later one goes where
            // the pace says, one frame on only once a frame holds two.
            if (i > 0 && !advance(pace_.nextInRun() - frame_, reason, start)) return false;
            if (!push({Kind::StepBoard}, 0, false, reason, start)) return false;
          }
          break;
        }
        case kPairLeaves:
          if (!push({Kind::StepBoard}, 0, true, reason, start)) return false;
          break;
        case kClock:
          // The file holds only toggles: from a standing clock the first kClock starts it, the
          // next stops it.
          clockOn_ = !clockOn_;
          if (!push({clockOn_ ? Kind::ClockOn : Kind::ClockOff}, 0, false, reason, start)) return false;
          break;
        default: {
          // Code 15 names a view action only from format 2 on; in a format 1 file it falls through
          // and is refused as unknown.
          if (code == kView && formatVersion_ >= 2) {
            if (at_ >= in_.size()) return fail(reason, "an action of the view without its kind", start);
            const uint8_t view = in_[at_++];
            if (view != kViewAway) return fail(reason, "an action of the view of unknown kind " + std::to_string(view), start);
            if (!push({Kind::Away}, 0, false, reason, start)) return false;
            break;
          }
          if (!isPlain(code)) return fail(reason, "an action of unknown kind " + std::to_string(code), start);
          const RoundAction action{kPlainKinds[code - kLetGo]};
          if (!push(action, 0, false, reason, start)) return false;
          lastPlain_ = ReplayStep{frame_, action, false};
          lastPlainStep_ = delta;
          break;
        }
      }
    }
    return true;
  }

 private:
  // Byte positions count from the start of the actions, not of the file.
  bool fail(std::string& reason, const std::string& why, std::size_t at) {
    reason = why + " (the action at byte " + std::to_string(at) + " of the actions)";
    return false;
  }

  bool varint(uint64_t& value, std::string& reason) {
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (at_ >= in_.size()) return fail(reason, "a number runs past the actions", at_);
      const uint8_t b = in_[at_++];
      // The tenth byte (shift 63) may carry only the value's top bit, so a number past 64 bits is
      // refused rather than cut.
      if (shift == 63 && (b & 0x7e) != 0) return fail(reason, "a number too large", at_ - 1);
      value |= static_cast<uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return true;
    }
    return fail(reason, "a number too long", at_);
  }

  bool count1to255(uint64_t& count, std::string& reason, std::size_t start) {
    if (!varint(count, reason)) return false;
    if (count < 1 || count > ReplayFile::kMaxRun) return fail(reason, "a run of " + std::to_string(count), start);
    return true;
  }

  // No action may fall after the header's claimed last frame, which decodeHeader bounds by
  // kMaxFrames.
  bool advance(uint64_t delta, std::string& reason, std::size_t start) {
    const uint64_t next = frame_ + delta;
    if (next < frame_) return fail(reason, "frames go backwards", start);
    if (next > lastFrame_) {
      return fail(reason,
                  "an action at frame " + std::to_string(next) + ", after the round's last frame " +
                      std::to_string(lastFrame_),
                  start);
    }
    frame_ = next;
    return true;
  }

  bool push(RoundAction action, uint64_t delta, bool pairLeft, std::string& reason, std::size_t start) {
    if (delta != 0 && !advance(delta, reason, start)) return false;
    // Every step counts, including each one a run or repeat stands for, so a small file cannot
    // expand past kMaxSteps.
    if (++count_ > ReplayFile::kMaxSteps) {
      return fail(reason, "more than " + std::to_string(ReplayFile::kMaxSteps) + " actions", start);
    }
    if (action.kind == Kind::StepBoard) pace_.note(frame_);
    return take_(context_, ReplayStep{frame_, action, pairLeft}, reason);
  }

  std::span<const uint8_t> in_;
  uint8_t formatVersion_;
  uint64_t lastFrame_;
  Take take_;
  void* context_;
  std::size_t at_ = 0;
  std::size_t count_ = 0;
  uint64_t frame_ = 0;
  bool clockOn_ = false;  // a round starts with its clock standing
  BoardPace pace_;
  std::optional<ReplayStep> lastPlain_;  // the action a repeat repeats
  uint64_t lastPlainStep_ = 0;
};

// frame, clockOn and the pace track the previous action exactly as StepReader will, so each step
// can be written as a difference from it.
std::vector<uint8_t> ReplayFile::encode() const {
  std::vector<uint8_t> out(kHeaderSize);
  std::copy(kMark.begin(), kMark.end(), out.begin());
  out[4] = kFormatVersion;
  out[5] = rulesVersion;
  littleendian::put64(out, kSeedAt, seed);
  out[kDifficultyAt] = static_cast<uint8_t>(difficulty);
  out[kResultAt] = static_cast<uint8_t>(result);
  out[kLevelsAt] = static_cast<uint8_t>(levels);
  littleendian::put32(out, kScoreAt, score);
  littleendian::put64(out, kFramesAt, frames);
  // A longer name is cut to eight bytes; the length byte says how many follow.
  const std::size_t nameLength = std::min(name.size(), kMaxNameLength);
  out[kNameAt] = static_cast<uint8_t>(nameLength);
  for (std::size_t i = 0; i < nameLength; ++i) out.push_back(static_cast<uint8_t>(name[i]));

  uint64_t frame = 0;
  bool clockOn = false;
  BoardPace pace;
  // Writes an action's first byte with the step since the previous written action and moves frame
  // on to it.
  const auto head = [&](uint8_t code, uint64_t at) {
    const uint64_t delta = at - frame;
    frame = at;
    if (delta < kLongStep) {
      out.push_back(static_cast<uint8_t>(code | delta << 4));
    } else {
      out.push_back(static_cast<uint8_t>(code | kLongStep << 4));
      putVarint(out, delta - kLongStep);
    }
  };
  for (std::size_t i = 0; i < steps.size();) {
    const ReplayStep& step = steps[i];
    const uint8_t code = codeOf(step);
    // A clock step that asks for the state the clock already has writes nothing and leaves frame
    // where it was.
    if (code == kClock) {
      const bool on = step.action.kind == Kind::ClockOn;
      ++i;
      if (on == clockOn) continue;
      clockOn = on;
      head(kClock, step.frame);
      continue;
    }
    // Taken before head moves frame on: the spacing a repeat must match.
    const uint64_t stepFrames = step.frame - frame;
    head(code, step.frame);
    ++i;
    if (code == kTap) {
      // Column and row are each cut to four bits, so a cell outside 16 x 16 wraps into range.
      out.push_back(static_cast<uint8_t>((step.action.column & 15) << 4 | (step.action.row & 15)));
    } else if (code == kView) {
      out.push_back(kViewAway);
    } else if (code == kPairLeaves) {
      pace.note(step.frame);
    } else if (code == kUpdates) {
      pace.note(step.frame);
      uint32_t count = 1;
      // The run grows while the next step is a plain update at exactly the frame the pace
      // predicts; a pair leaving, another action or a gap ends it. Updates at 10, 10 and 11 make
      // one kUpdates byte with count 3.
      while (i < steps.size() && count < kMaxRun && codeOf(steps[i]) == kUpdates &&
             steps[i].frame == pace.nextInRun()) {
        pace.note(steps[i].frame);
        frame = steps[i].frame;
        ++count;
        ++i;
      }
      putVarint(out, count);
    } else {
      // The same action after the same frame step, again and again.
      uint32_t count = 0;
      // With the previous action at 70 and hints at 100, 130 and 160, the first hint is written
      // with step 30 and the other two become a repeat of 2.
      while (i < steps.size() && count < kMaxRun && codeOf(steps[i]) == code && steps[i].frame >= frame &&
             steps[i].frame - frame == stepFrames) {
        frame = steps[i].frame;
        ++count;
        ++i;
      }
      if (count > 0) {
        out.push_back(kRepeat);
        putVarint(out, count);
      }
    }
  }
  // The length includes the CRC about to be appended and is written before the CRC is taken, so
  // the checksum covers it.
  const std::size_t length = out.size() + kCrcSize;
  littleendian::put32(out, kLengthAt, static_cast<uint32_t>(length));
  const uint32_t crc = crc32::of(out);
  out.resize(length);
  littleendian::put32(out, length - kCrcSize, crc);
  return out;
}

// The collecting callback never refuses, so only bytes that are not actions make decoding fail
// after the header.
std::optional<ReplayFile> ReplayFile::decode(std::span<const uint8_t> bytes, std::string& reason) {
  std::optional<ReplayFile> file = decodeHeader(bytes, reason);
  if (!file) return std::nullopt;
  const bool whole = forEachStep(
      bytes, *file,
      [&](const ReplayStep& step, std::string&) {
        file->steps.push_back(step);
        return true;
      },
      reason);
  if (!whole) return std::nullopt;
  return file;
}

bool ReplayFile::readSteps(std::span<const uint8_t> bytes, const ReplayFile& header,
                           bool (*take)(void* context, const ReplayStep& step, std::string& reason), void* context,
                           std::string& reason) {
  // header.name.size() equals the name-length byte when the header came from these same bytes; the
  // size check still refuses bytes too short for it.
  const std::size_t stepsAt = kHeaderSize + header.name.size();
  if (bytes.size() < stepsAt + kCrcSize) {
    reason = "its actions are missing";
    return false;
  }
  // The reader sees only the actions, between the name and the CRC.
  StepReader reader(bytes.subspan(stepsAt, bytes.size() - kCrcSize - stepsAt), header.formatVersion, header.frames,
                    take, context);
  return reader.read(reason);
}

std::optional<ReplayFile> ReplayFile::decodeHeader(std::span<const uint8_t> bytes, std::string& reason) {
  const auto refuse = [&](std::string why) {
    reason = std::move(why);
    return std::nullopt;
  };
  // Checked first, so no checksum is run over an oversized input.
  if (bytes.size() > kMaxBytes) {
    return refuse("it has " + std::to_string(bytes.size()) + " bytes, more than the " + std::to_string(kMaxBytes) +
                  " a replay may have");
  }
  const std::size_t markSeen = std::min(bytes.size(), kMark.size());
  if (!std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(markSeen), kMark.begin())) {
    return refuse("it is no replay (it does not start with KRPL)");
  }
  // The smallest file is 34 header bytes, no name, no actions and the CRC: 38 bytes.
  if (bytes.size() < kHeaderSize + kCrcSize) {
    return refuse("it is cut short (" + std::to_string(bytes.size()) + " bytes, less than a replay's header)");
  }
  if (bytes[4] < kOldestFormatVersion || bytes[4] > kFormatVersion) {
    return refuse("its format version " + std::to_string(bytes[4]) + " is none of " +
                  std::to_string(kOldestFormatVersion) + " to " + std::to_string(kFormatVersion));
  }
  int32_t declared = 0;
  // Cannot run short: the size is at least 38, past kLengthAt + 4.
  littleendian::get32(bytes, kLengthAt, declared);
  const uint32_t length = static_cast<uint32_t>(declared);
  if (length != bytes.size()) {
    if (length > bytes.size()) {
      return refuse("it is cut short (" + std::to_string(bytes.size()) + " of " + std::to_string(length) +
                    " bytes)");
    }
    return refuse("it has " + std::to_string(bytes.size()) + " bytes where its header says " +
                  std::to_string(length));
  }
  int32_t storedCrc = 0;
  littleendian::get32(bytes, bytes.size() - kCrcSize, storedCrc);
  if (crc32::of(bytes.first(bytes.size() - kCrcSize)) != static_cast<uint32_t>(storedCrc)) {
    return refuse("its checksum does not match its bytes (changed or damaged)");
  }

  ReplayFile file;
  file.formatVersion = bytes[4];
  file.rulesVersion = bytes[5];
  // A replay under other rules would play out to another round, so it is refused before its fields
  // are read.
  if (file.rulesVersion != kRulesVersion) {
    return refuse("it was played under rules version " + std::to_string(file.rulesVersion) + ", these are version " +
                  std::to_string(kRulesVersion));
  }
  file.seed = littleendian::get64(bytes, kSeedAt);
  file.difficulty = bytes[kDifficultyAt];
  if (file.difficulty > 2) return refuse("difficulty " + std::to_string(file.difficulty) + " is none of the game's");
  if (bytes[kResultAt] > 2) return refuse("its result " + std::to_string(bytes[kResultAt]) + " is unknown");
  file.result = static_cast<Result>(bytes[kResultAt]);
  file.levels = bytes[kLevelsAt];
  if (file.levels < 1 || file.levels > 11) return refuse("it claims " + std::to_string(file.levels) + " levels");
  int32_t score = 0;
  littleendian::get32(bytes, kScoreAt, score);
  file.score = static_cast<uint32_t>(score);
  file.frames = littleendian::get64(bytes, kFramesAt);
  if (file.frames > kMaxFrames) {
    return refuse("it claims " + std::to_string(file.frames) + " frames, more than the longest round (" +
                  std::to_string(kMaxFrames) + ")");
  }
  const std::size_t nameLength = bytes[kNameAt];
  const std::size_t stepsAt = kHeaderSize + nameLength;
  // The earlier 38-byte check keeps bytes.size() - kCrcSize from wrapping; the name must end
  // before the CRC, though it may leave no actions.
  if (nameLength > kMaxNameLength || stepsAt > bytes.size() - kCrcSize) {
    return refuse("its name of " + std::to_string(nameLength) + " bytes is too long");
  }
  for (std::size_t i = kHeaderSize; i < stepsAt; ++i) file.name.push_back(static_cast<char>(bytes[i]));
  // An empty name passes here although isValidName refuses it, since a round can be written before
  // its name is entered.
  if (!file.name.empty() && !isValidName(file.name)) return refuse("its name holds other than A-Z, _ and .");

  return file;
}

// A value that is none of the named results leaves the switch and also reads as in play.
std::string_view ReplayFile::resultName(Result result) {
  switch (result) {
    case Result::Finished: return "finished";
    case Result::Lost: return "lost";
    case Result::InPlay: break;
  }
  return "in play";
}

bool ReplayFile::isValidName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'A' && c <= 'Z') || c == '_' || c == '.'; });
}
