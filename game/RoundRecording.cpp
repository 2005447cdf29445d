// RoundRecording: see RoundRecording.h.
#include "game/RoundRecording.h"

#include <algorithm>
#include <array>
#include <optional>

#include "rules/ReplayFile.h"
#include "rules/ReplayVerifier.h"

// Clearing the fault makes fault() read empty from the first deal on.
void RoundRecording::start(uint64_t seed, int32_t difficulty) {
  recorder_.start(round_, seed, difficulty);
  recorded_ = true;
  fault_.clear();
}

// The answer is whatever the recorder's apply reports.
bool RoundRecording::act(RoundAction::Kind kind, int column, int row) {
  return recorder_.apply(round_, RoundAction{kind, column, row});
}

void RoundRecording::advance(uint32_t frames) { recorder_.advance(round_, frames); }

std::string RoundRecording::resume(std::span<const uint8_t> saved, std::span<const uint8_t> resume,
                                   std::span<const uint8_t> replay) {
  // Both are reset before any check, so each refusal below leaves the round unrecorded with its
  // reason. refuse stores that reason and returns the same text.
  recorded_ = false;
  fault_.clear();
  const auto refuse = [this](std::string why) {
    fault_ = std::move(why);
    return fault_;
  };
  if (replay.empty()) return refuse("it has no replay beside it");
  std::string why;
  const std::optional<ReplayFile> file = ReplayFile::decode(replay, why);
  if (!file) return refuse("its replay cannot be read: " + why);
  // verify plays the replay into `played`. round_ stays untouched until every check has passed.
  Round played;
  const ReplayVerifier::Verdict verdict = ReplayVerifier::verify(*file, &played);
  if (!verdict.valid) return refuse("its replay does not hold up: " + verdict.reason);
  // The replay must come to the very round that was saved: the same bytes
  // in kelo.sav, and the same generator, unit and frame beside it.
  std::array<uint8_t, Round::kRoundSize> bytes{};
  played.saveTo(bytes);
  // The four-iterator std::equal also fails when `saved` is not exactly kRoundSize bytes long.
  if (!std::equal(saved.begin(), saved.end(), bytes.begin(), bytes.end())) {
    return refuse("its replay comes to another round");
  }
  // The resume record that the replayed round would write now must match the one read beside the
  // save, byte for byte.
  if (played.saveResume(bytes) != std::vector<uint8_t>(resume.begin(), resume.end())) {
    return refuse("its replay comes to another moment of the round");
  }
  // round_ takes the replayed state, including what the saved bytes cannot hold. The recorder then
  // goes on from the file's actions.
  round_ = played;
  recorder_.resume(*file, round_);
  recorded_ = true;
  return {};
}

std::vector<uint8_t> RoundRecording::replay(const std::string& name) const {
  // An unrecorded round gives no file. A non-empty `name` replaces the header's name.
  if (!recorded_) return {};
  ReplayFile file = recorder_.file(round_);
  if (!name.empty()) file.name = name;
  return file.encode();
}
