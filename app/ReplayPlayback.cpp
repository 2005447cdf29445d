// ReplayPlayback: see ReplayPlayback.h.
#include "app/ReplayPlayback.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "app/Globals.h"
#include "app/ScreenManager.h"
#include "game/Board.h"
#include "game/FinishPanel.h"
#include "game/GameOverBanner.h"
#include "game/GameScreen.h"
#include "game/LevelDonePanel.h"
#include "game/AidButton.h"
#include "rules/ReplayVerifier.h"
#include "ui/Button.h"

namespace {

using Kind = RoundAction::Kind;

constexpr platform::Key kKeyF = platform::letterKey('F');

// Where a button takes the pen: the middle of what the player sees of it
// (of a panel, its button's).
bool buttonPlace(const Button* button, int& x, int& y) {
  std::vector<FocusTarget> places;
  button->focusTargets(places);
  if (places.empty()) return false;
  x = places.front().tapX;
  y = places.front().tapY;
  return true;
}

// One step as a line says it: "tap 3,4 at frame 120".
std::string describe(const ReplayStep& step) {
  static constexpr const char* kNames[] = {"tap",       "board update", "let-go", "hint",     "shuffle",
                                           "reshuffle", "clock on",     "clock off", "pair time", "level end",
                                           "bonus unit", "next level",  "finish", "loss",
                                           "window left", "press"};
  const auto kind = static_cast<std::size_t>(step.action.kind);
  std::string text = kind < std::size(kNames) ? kNames[kind] : "action " + std::to_string(kind);
  if (step.action.kind == Kind::Tap || step.action.kind == Kind::Press) {
    text += " " + std::to_string(step.action.column) + "," + std::to_string(step.action.row);
  }
  if (step.pairLeft) text += " (a pair left)";
  return text + " at frame " + std::to_string(step.frame);
}

}  // namespace

bool ReplayPlayback::load(const std::filesystem::path& file, ReplayFile& replay, std::string& error) {
  std::error_code status;
  if (!std::filesystem::is_regular_file(file, status)) {
    error = std::filesystem::exists(file, status) ? "not a plain file" : "no such file";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot be read";
    return false;
  }
  // One byte past the largest replay tells a file that is too long.
  std::vector<uint8_t> bytes(ReplayFile::kMaxBytes + 1);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) {
    error = "cannot be read";
    return false;
  }
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  std::optional<ReplayFile> decoded = ReplayFile::decode(bytes, error);
  if (!decoded) return false;
  // Shown only when the rules come to what it claims: a forged or damaged
  // round is not dressed up as a played one.
  const ReplayVerifier::Verdict verdict = ReplayVerifier::verify(*decoded);
  if (!verdict.valid) {
    error = "not a round the rules play: " + verdict.reason;
    return false;
  }
  replay = std::move(*decoded);
  return true;
}

ReplayPlayback::ReplayPlayback(ReplayFile replay) : replay_(std::move(replay)) {
  if (!replay_.steps.empty()) lastStepFrame_ = replay_.steps.back().frame;
}

void ReplayPlayback::begin(GameScreen& game) {
  watcher_.start(replay_.seed, replay_.difficulty);
  game.round.watcher.to = &watcher_;
}

void ReplayPlayback::tapAt(int x, int y) {
  if (!gScreenManager) return;
  gScreenManager->onPenDown(toFixed(x), toFixed(y));
  gScreenManager->onPenUp(toFixed(x), toFixed(y));
}

bool ReplayPlayback::act(GameScreen& game, const ReplayStep& step) {
  const Round& round = game.round;
  int x = 0;
  int y = 0;
  switch (step.action.kind) {
    case Kind::Tap: {
      const BoardModel& board = round.board;
      tapAt(fixedToInt(board.originX) + step.action.column * Board::kCellPixels + Board::kCellPixels / 2,
            fixedToInt(board.originY) + step.action.row * Board::kCellPixels + Board::kCellPixels / 2);
      return true;
    }
    case Kind::Hint:
      if (!buttonPlace(game.hintButton, x, y)) return false;
      tapAt(x, y);
      return true;
    case Kind::Shuffle: {
      // A stuck board in play is shuffled by the screen itself in this
      // frame's update; only a shuffle asked for otherwise was the button.
      const bool screenShuffles = game.board->state() == Element::Shown && round.board.stuck && round.pathTimer == 0 &&
                                  game.levelDonePanel->state() == Element::Hidden &&
                                  game.finishPanel->state() == Element::Hidden &&
                                  game.gameOverBanner->state() == Element::Hidden;
      if (screenShuffles || !buttonPlace(game.shuffleButton, x, y)) return false;
      tapAt(x, y);
      return true;
    }
    case Kind::NextLevel:
    {
      const std::size_t before = nextStep();
      if (buttonPlace(game.levelDonePanel, x, y)) tapAt(x, y);
      // Not where the pen found it: the panel's action itself.
      if (nextStep() == before && round.state == Round::State::LevelCleared) game.continueToNextLevel();
      return true;
    }
    case Kind::Away:
      // The player left the window: the screen pauses at its next frame.
      game.pauseWhileAway();
      return true;
    case Kind::Press:
      game.pressAgain(static_cast<GameScreen::Control>(step.action.column), step.action.row);
      return true;
    case Kind::Finish:
    {
      const std::size_t before = nextStep();
      if (buttonPlace(game.finishPanel, x, y)) tapAt(x, y);
      if (nextStep() == before && round.state == Round::State::Finished) game.finishGame();
      return true;
    }
    default:
      return false;
  }
}

void ReplayPlayback::frameDone(GameScreen& game) {
  if (finished_) return;
  check(game);
  const Round& round = game.round;
  const std::vector<ReplayStep>& steps = replay_.steps;
  // The player's actions of this frame, in their order; each must be taken
  // by the round before the next is made.
  while (nextStep() < steps.size() && steps[nextStep()].frame == round.frame) {
    const std::size_t before = nextStep();
    if (!act(game, steps[before]) || nextStep() == before) break;
  }
  // Newer replays keep the presses that stop play, made above.
  if (replay_.formatVersion < 2) guessPauses(game);
  check(game);

  // The end of the showing; however the round shown went, never long
  // after the replay's last frame.
  const bool allTaken = nextStep() >= steps.size();
  if (round.frame >= std::max(replay_.frames, lastStepFrame_) + kLingerFrames) finished_ = true;
  if (replay_.result == ReplayFile::Result::InPlay) {
    if (allTaken && round.frame >= replay_.frames) finished_ = true;
  } else if (allTaken && round.frame >= std::max(replay_.frames, lastStepFrame_) + kLingerFrames) {
    // An ended round whose screen waits for a press the replay does not hold.
    finished_ = true;
  }
}

// A replay of the first format keeps no presses: where play stopped at this
// frame with nothing of the round's own to stop it (no level's end, no
// loss, no shuffle), the player paused, opened a panel or left the window,
// and the pause button shows it.
void ReplayPlayback::guessPauses(GameScreen& game) {
  const Round& round = game.round;
  const std::vector<ReplayStep>& steps = replay_.steps;
  if (nextStep() >= steps.size()) return;
  const ReplayStep& next = steps[nextStep()];
  int x = 0;
  int y = 0;
  if (!pausedForReplay_) {
    if (next.frame == round.frame && next.action.kind == Kind::ClockOff && round.clockRunning &&
        game.board->state() == Element::Shown && buttonPlace(game.pauseButton, x, y)) {
      tapAt(x, y);
      pausedForReplay_ = true;
    }
    return;
  }
  // Back in time for the clock to run again at its recorded frame: the
  // board takes a few frames to come back. A selection let go as it comes
  // back names the very frame.
  const bool backNow = (next.action.kind == Kind::LetGo && next.frame == round.frame) ||
                       (next.action.kind == Kind::ClockOn && next.frame <= round.frame + kBoardReturnFrames);
  if (backNow && buttonPlace(game.pauseButton, x, y)) {
    tapAt(x, y);
    pausedForReplay_ = false;
  }
}

void ReplayPlayback::check(const GameScreen& game) {
  const std::vector<ReplayStep>& taken = watcher_.steps();
  std::string how;
  for (; checked_ < taken.size() && !parted_; ++checked_) {
    if (checked_ >= replay_.steps.size() || !(taken[checked_] == replay_.steps[checked_])) {
      parted_ = true;
      partedAtFrame_ = taken[checked_].frame;
      how = " (it took " + describe(taken[checked_]) + " where the replay has " +
            (checked_ < replay_.steps.size() ? describe(replay_.steps[checked_]) : std::string("nothing more")) + ")";
    }
  }
  if (!parted_ && !watcher_.faithful()) {
    parted_ = true;
    partedAtFrame_ = watcher_.partedAt();
  }
  if (parted_ && !warned_) {
    warned_ = true;
    if (gInstance) {
      gInstance->warn("the round shown went another way than its replay at game frame " +
                      std::to_string(partedAtFrame_) + how + "; what follows is not the recorded round");
    }
  }
  (void)game;
}

bool ReplayPlayback::takeEvent(const platform::Event& event) {
  using platform::EventKind;
  using platform::Key;
  const auto key = static_cast<Key>(event.value);
  switch (event.kind) {
    case EventKind::PenDown:
    case EventKind::PenMove:
    case EventKind::PenUp:
      return true;  // nobody plays a replay
    case EventKind::KeyDown:
      if (key == Key::Quit) return false;  // leaves as closing the window does
      if (key == Key::Space || key == Key::Pause || key == Key::LetterP) {
        holding_ = !holding_;
      } else if (key == Key::Right) {
        fastRight_ = true;
      } else if (key == kKeyF) {
        fastF_ = true;
      } else if (key == Key::Escape) {
        finished_ = true;
        gRunning = false;
      }
      return true;
    case EventKind::KeyUp:
      if (key == Key::Quit) return false;
      if (key == Key::Right) fastRight_ = false;
      if (key == kKeyF) fastF_ = false;
      return true;
    default:
      return false;
  }
}
