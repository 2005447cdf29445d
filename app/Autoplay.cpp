// Autoplay: see Autoplay.h. Every place it taps is where the element it
// means rests (the pictures' rest points), well inside its live area.
#include "app/Autoplay.h"

#include "app/Globals.h"
#include "app/ScreenManager.h"
#include "game/Board.h"
#include "game/FinishPanel.h"
#include "game/GameMenuPanel.h"
#include "game/GameOverBanner.h"
#include "game/GameScreen.h"
#include "game/LevelDonePanel.h"
#include "game/SettingsPanel.h"
#include "game/TileSetPanel.h"
#include "rules/BoardModel.h"
#include "rules/Round.h"
#include "screens/MainMenuScreen.h"
#include "ui/Button.h"
#include "ui/Screen.h"
#include "ui/SlideImage.h"

namespace {

// Main menu: the choice button and the three difficulty buttons.
constexpr int kChoiceX = 70, kChoiceY = 60;
constexpr int kDifficultyX[3] = {70, 102, 132};
constexpr int kDifficultyY[3] = {170, 179, 195};
// Game screen: the panels' inner buttons (the level-done and the finish
// panel's overlap here), the in-game menu's choices, the menu and pause
// buttons.
constexpr int kInnerButtonX = 140, kInnerButtonY = 160;
constexpr int kMenuMainMenuX = 75, kMenuResumeX = 130, kMenuChoiceY = 150;
constexpr int kMenuButtonX = 220, kMenuButtonY = 25;
constexpr int kPauseButtonX = 220, kPauseButtonY = 132;
// The close or back button in the top corner of every other screen (the
// cover page's leads on to the page browser, whose own leads back).
constexpr int kCornerX = 215, kCornerY = 30;
// Game frames the high-score table is left on show before closing it.
constexpr int kScoreViewFrames = 150;
// Name entry: the key (column, row) has its centre here.
constexpr int keyX(int column) { return 127 + 22 * column; }
constexpr int keyY(int row) { return 62 + 22 * row; }
constexpr int kNameKeys = 8;  // enough deletes to empty any name typed before

bool isShown(const Element* element) { return element && element->state() == Element::Shown; }

// Both cells lie on the grid and hold the same kind of tile.
bool holdsPair(const BoardModel& board, const CellPos& a, const CellPos& b) {
  auto tileAt = [&board](const CellPos& cell) -> int32_t {
    if (cell.column < 0 || cell.column >= BoardModel::kGridColumns || cell.row < 0 ||
        cell.row >= BoardModel::kGridRows)
      return BoardModel::kEmpty;
    return board.at(cell.column, cell.row);
  };
  const int32_t kind = tileAt(a);
  return !(a == b) && kind >= 0 && kind == tileAt(b);
}

int currentScreenIndex() {
  if (!gScreenManager || !gScreenManager->current()) return -1;
  for (int i = 0; i < ScreenManager::kScreenCount; ++i) {
    if (gScreenManager->screen(i) == gScreenManager->current()) return i;
  }
  return -1;
}

}  // namespace

bool Autoplay::nextEvent(platform::Event& event) {
  if (penDown_) {
    if (--holdLeft_ > 0) return false;
    penDown_ = false;
    restLeft_ = kRestFrames;
    event = platform::Event{platform::EventKind::PenUp, 0, down_.x, down_.y};
    return true;
  }
  const int index = currentScreenIndex();
  watchProgress(index);
  if (restLeft_ > 0) {
    --restLeft_;
    return false;
  }
  Tap tap;
  bool due = false;
  if (quietFrames_ >= stallFrames_) {
    quietFrames_ = 0;
    if (index == ScreenManager::kGame) {
      // Leave the round through the in-game menu and start another.
      leavingRound_ = true;
    } else if (index == ScreenManager::kMainMenu) {
      // The menu's corner button quits: open or close the choice instead.
      tap = Tap{kChoiceX, kChoiceY};
      due = true;
    } else if (index >= 0) {
      tap = Tap{kCornerX, kCornerY};
      due = true;
    }
  }
  if (!due) due = planTap(tap);
  if (!due) return false;
  penDown_ = true;
  holdLeft_ = kHoldFrames;
  down_ = tap;
  event = platform::Event{platform::EventKind::PenDown, 0, tap.x, tap.y};
  return true;
}

void Autoplay::watchProgress(int screenIndex) {
  int64_t mark = 0;
  if (screenIndex == ScreenManager::kGame) {
    const Round& round = gScreenManager->gameScreen()->round;
    mark = round.score;
    mark = mark * 16 + round.level;
    mark = mark * 256 + round.remaining;
  }
  if (screenIndex != screenIndex_) {
    screenIndex_ = screenIndex;
    queued_.clear();
    leavingRound_ = false;
    if (screenIndex == ScreenManager::kNameEntry) queueNameEntry();
    quietFrames_ = 0;
    progressMark_ = mark;
  } else if (mark != progressMark_) {
    progressMark_ = mark;
    quietFrames_ = 0;
  } else {
    ++quietFrames_;
  }
}

bool Autoplay::planTap(Tap& tap) {
  // A change of screen is under way: the screen about to leave is not
  // tapped (a click on a leaving menu could start what never leaves).
  if (screenIndex_ < 0 || gScreenChangePending) return false;
  Screen* screen = gScreenManager->current();
  switch (screenIndex_) {
    case ScreenManager::kMainMenu:
      return planMainMenu(screen, tap);
    case ScreenManager::kGame:
      return planRound(gScreenManager->gameScreen(), tap);
    default:
      break;
  }
  // The menu screens act only once they rest: a change of screen asked for
  // while something still enters would be dropped.
  if (screen->state() != Element::Shown || screen->isBusy()) return false;
  if (screenIndex_ == ScreenManager::kNameEntry) {
    if (queued_.empty()) return false;
    tap = queued_.front();
    queued_.pop_front();
    return true;
  }
  if (screenIndex_ == ScreenManager::kHighScores && quietFrames_ < kScoreViewFrames) return false;
  tap = Tap{kCornerX, kCornerY};
  return true;
}

bool Autoplay::planMainMenu(Screen* screen, Tap& tap) {
  auto* menu = dynamic_cast<MainMenuScreen*>(screen);
  if (!menu || menu->state() != Element::Shown || menu->isBusy()) return false;
  int shown = 0;
  int hidden = 0;
  for (int i = 0; i < 3; ++i) {
    const Button* button = menu->difficultyButton(i);
    if (!button) return false;
    shown += button->state() == Element::Shown;
    hidden += button->state() == Element::Hidden;
  }
  if (hidden == 3) {
    tap = Tap{kChoiceX, kChoiceY};
    return true;
  }
  if (shown != 3) return false;
  tap = Tap{kDifficultyX[nextDifficulty_], kDifficultyY[nextDifficulty_]};
  nextDifficulty_ = (nextDifficulty_ + 1) % 3;
  ++roundsStarted_;
  return true;
}

bool Autoplay::planRound(GameScreen* game, Tap& tap) {
  // A round is played from its first frames on (the pause cover of a
  // resumed round may still be sliding in): only a screen on its way out is
  // left alone.
  if (!game || !game->board || game->state() == Element::Leaving || game->state() == Element::Hidden) return false;
  if (isShown(game->finishPanel) || isShown(game->levelDonePanel)) {
    tap = Tap{kInnerButtonX, kInnerButtonY};
    return true;
  }
  // A lost round ends by itself.
  if (game->gameOverBanner && game->gameOverBanner->state() != Element::Hidden) return false;
  if (isShown(game->gameMenuPanel)) {
    tap = Tap{leavingRound_ ? kMenuMainMenuX : kMenuResumeX, kMenuChoiceY};
    return true;
  }
  if (game->isBusy()) return false;
  if (leavingRound_) {
    tap = Tap{kMenuButtonX, kMenuButtonY};
    return true;
  }
  // Paused, or a chooser open: the pause button brings the board back
  // (closing a chooser pauses first, the next press resumes).
  if (isShown(game->pauseCover) || isShown(game->tileSetPanel) || isShown(game->settingsPanel)) {
    tap = Tap{kPauseButtonX, kPauseButtonY};
    return true;
  }
  const Round& round = game->round;
  const BoardModel& board = round.board;
  if (game->board->state() != Element::Shown || round.pathTimer > 0 || board.cleared || board.stuck) return false;
  // Only a board in play takes a tile: a tap on one just shown, before its
  // clock runs, is a move the rules refuse when the round is played again.
  if (!round.clockRunning) return false;
  if (round.selection.size() >= 2 || !holdsPair(board, board.hintA, board.hintB)) return false;
  // The hint's first tile, then its second; a tile picked that is not part
  // of the hint is tapped again to let it go.
  CellPos target = board.hintA;
  if (round.selection.size() == 1) {
    const CellPos& picked = round.selection.front();
    if (picked == board.hintA) {
      target = board.hintB;
    } else if (!(picked == board.hintB)) {
      target = picked;
    }
  }
  tap = Tap{fixedToInt(board.originX) + target.column * Board::kCellPixels + Board::kCellPixels / 2,
            fixedToInt(board.originY) + target.row * Board::kCellPixels + Board::kCellPixels / 2};
  return true;
}

void Autoplay::queueNameEntry() {
  for (int i = 0; i < kNameKeys; ++i) queued_.push_back(Tap{keyX(2), keyY(1)});  // delete
  queued_.push_back(Tap{keyX(0), keyY(9)});  // A
  queued_.push_back(Tap{keyX(2), keyY(9)});  // U
  queued_.push_back(Tap{keyX(1), keyY(0)});  // T
  queued_.push_back(Tap{keyX(1), keyY(5)});  // O
  queued_.push_back(Tap{keyX(2), keyY(0)});  // OK
}
