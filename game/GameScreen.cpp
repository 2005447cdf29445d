// GameScreen: the round — levels, clock, score, hints, shuffles, panels and
// the saved round. See GameScreen.h.
#include "game/GameScreen.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "app/Globals.h"
#include "app/ScreenManager.h"
#include "app/Sound.h"
#include "game/Board.h"
#include "game/FinishPanel.h"
#include "game/GameMenuPanel.h"
#include "game/GameOverBanner.h"
#include "game/HintButton.h"
#include "game/LevelDonePanel.h"
#include "game/PauseCover.h"
#include "game/SettingsPanel.h"
#include "game/ShuffleButton.h"
#include "game/SideBar.h"
#include "game/TileSetPanel.h"
#include "game/TimeBar.h"
#include "media/MusicPlayer.h"
#include "media/NumberImage.h"
#include "ui/Button.h"

namespace {

// Effects of playSound.
constexpr int kButtonSound = 1;
constexpr int kHintSound = 4;
constexpr int kShuffleSound = 5;
constexpr int kLevelSound = 6;
constexpr int kLostSound = 7;

// The small buttons on the right edge.
constexpr int kSmallButtonMask = 335;
constexpr int kSmallButtonSide = 31;
constexpr int kSmallButtonRestX = 212;

Button* smallButton(int y, int pictureId, int lastFrame, ClickAction action, PressPredicate allowed) {
  return new Button(toFixed(240), toFixed(y), toFixed(240), toFixed(y), toFixed(kSmallButtonRestX), toFixed(y),
                    toFixed(kSmallButtonSide), toFixed(kSmallButtonSide), 0, lastFrame, pictureId, kSmallButtonMask,
                    action, allowed);
}

GameScreen* game(Screen* screen) { return static_cast<GameScreen*>(screen); }

void pauseMusic() {
  if (gMusic) gMusic->pause();
}

void resumeMusicIfOn() {
  if (gMusicOn && gMusic) gMusic->resume();
}

// The length of one time unit in milliseconds at the current difficulty.
int32_t unitMilliseconds() {
  switch (gDifficulty) {
    case 0: return 500;
    case 1: return 600;
    case 2: return 900;
    default: return 600;
  }
}

// Saved values are little-endian 32-bit.
void putInt(std::ostream& file, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  const char bytes[4] = {static_cast<char>(bits & 0xff), static_cast<char>((bits >> 8) & 0xff),
                         static_cast<char>((bits >> 16) & 0xff), static_cast<char>((bits >> 24) & 0xff)};
  file.write(bytes, 4);
}

bool getInt(std::istream& file, int32_t& value) {
  unsigned char bytes[4];
  if (!file.read(reinterpret_cast<char*>(bytes), 4)) return false;
  value = static_cast<int32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
  return true;
}

// Limits a resumed round is held to. The file is ours, but a damaged or
// edited one must not carry values that later arithmetic overflows on, or a
// board drawn thousands of pixels off the screen.
constexpr int32_t kLastLevelIndex = GameScreen::kLevelCount - 1;
constexpr int32_t kMaxAids = 9999;
constexpr int32_t kMaxScore = 999999999;
constexpr int32_t kMaxOriginPixels = 320;

}  // namespace

GameScreen::GameScreen() {
  // Added so that each of the three lists comes out in its own order:
  // children draw side bar, board, time bar, small buttons, then the
  // panels; the pen visits the buttons in the order added.
  sideBar = addChild(new SideBar(0, 20), true);
  board = addChild(new Board(0, 20), true);
  timeBar = addChild(new TimeBar(0, 20), true);
  tileSetPanel = addButton(new TileSetPanel(0, 30), false);
  pauseCover = addChild(new PauseCover(toFixed(-105), toFixed(38), toFixed(240), toFixed(38), toFixed(61), toFixed(38),
                                       toFixed(105), toFixed(237), 0, 40, 323, 330),
                        false);
  settingsButton = addButton(smallButton(137, 320, 20, settingsAction, panelPressAllowed), true);
  pauseButton = addButton(smallButton(114, 317, 20, pauseAction, pausePressAllowed), true);
  tileSetButton = addButton(smallButton(91, 333, 20, tileSetAction, panelPressAllowed), true);
  settingsPanel = addButton(new SettingsPanel(0, 40), false);
  menuButton = addButton(smallButton(5, 318, 10, menuAction, nullptr), true);
  levelDonePanel = addButton(new LevelDonePanel(0, 40), false);
  finishPanel = addButton(new FinishPanel(0, 40), false);
  gameOverBanner = addChild(new GameOverBanner(0, 40), false);
  gameMenuPanel = addButton(new GameMenuPanel(0, 40), false);
  hintButton = addButton(new HintButton(0, 20, hintAction, aidPressAllowed), true);
  shuffleButton = addButton(new ShuffleButton(0, 20, shuffleAction, aidPressAllowed), true);
  playing = true;
  reshufflePending = 0;
  endCountdown = 0;
}

GameScreen::~GameScreen() = default;

// ---------------------------------------------------------------------------
// Round flow

void GameScreen::start() {
  shuffleButton->count().setValue(kStartAids);
  hintButton->count().setValue(kStartAids);
  if (gScore) gScore->setValue(0);
  gLevel = 0;
  sideBar->levelNumber().setValue(1);
  timeBar->setRemaining(kFullTime);
  board->deal();
  playing = true;
  // A shuffle still owed by the last round has nothing to do with this one.
  reshufflePending = 0;
  roundOver = false;
  scoreEntered = false;
  scoreQualified = false;
  awayPausePending = false;
  resumeMusicIfOn();
  Screen::start();
}

void GameScreen::leave() {
  Screen::leave();
  pauseMusic();
}

void GameScreen::onPenDown() {
  // A board under a panel takes no tap, even one caught Shown behind it.
  if (!boardCovered() && board->containsPen()) board->onPenDown();
  Screen::onPenDown();
}

void GameScreen::stepEntering() {
  Screen::stepEntering();
  // A window left as the round fades in: the board goes before it could be
  // seen with nobody at the keys.
  pauseIfAway();
  if (state_ != Entering || board->state() != Hidden) return;
  for (const auto& child : mainChildren_) {
    if (child.get() != board && child->state() != Shown) return;
  }
  // Without this a resumed round (its board hidden behind the pause cover)
  // would stay entering until the player unpaused, and a screen that is
  // entering cannot leave: the in-game menu's choices would come to nothing.
  finishEntering();
}

void GameScreen::stepShown() {
  Screen::stepShown();
  gClockRunning = false;
  if (endCountdown > 0) --endCountdown;
  if (finishPanel->state() != Hidden) return;
  if (gameOverBanner->state() != Hidden) {
    if (endCountdown > 0) return;
    gameOverBanner->leave();
    requestScreen(screenAfterRound());
    return;
  }
  switch (levelDonePanel->state()) {
    case Shown:
      if (timeBar->remaining() > 0) moveUnitToTotal();
      break;
    case Hidden:
      if (timeBar->remaining() <= 0) {
        loseRound();
      } else if (board->cleared && board->pathTimer == 0 && board->state() == Shown) {
        // Seen by the player first: a resumed round whose board came back
        // empty ends its level once play goes on, not behind the pause cover.
        clearLevel();
      } else if (board->state() == Shown) {
        if (board->stuck && board->pathTimer == 0) {
          if (shuffleButton->count().value() == 0) {
            loseRound();
          } else {
            shuffleButton->count().setValue(shuffleButton->count().value() - 1);
            reshufflePending = 1;
            board->leave();
            playSound(kShuffleSound);
          }
        } else {
          // In play, unless a panel is over the board (it may have come up
          // while the board was still fading in).
          gClockRunning = !boardCovered();
        }
      }
      break;
    default:
      break;
  }
  if (board->pairRemoved) {
    board->pairRemoved = false;
    timeBar->setRemaining(std::min(timeBar->remaining() + kTimePerPair, kFullTime));
  }
  // Before the shuffled board could come back: a window left is paused
  // first, so the pause cover is already on its way.
  pauseIfAway();
  if (reshufflePending != 0 && board->state() == Hidden) {
    reshufflePending = 0;
    // A shuffle asked for just as the last pair went finds nothing to
    // shuffle; the board comes back empty and the level ends as usual.
    if (!board->isEmpty()) board->shuffle();
    // Shuffled behind a panel (the menu, the pause cover, the settings or
    // the chooser came while it faded out), the board stays away: whatever
    // takes the panel away brings it back.
    if (!boardCovered() && !awayPausePending) board->start();
  }
}

bool GameScreen::boardCovered() const {
  for (const Element* panel : {static_cast<const Element*>(gameMenuPanel), static_cast<const Element*>(pauseCover),
                               static_cast<const Element*>(settingsPanel),
                               static_cast<const Element*>(tileSetPanel)}) {
    if (panel->state() == Entering || panel->state() == Shown) return true;
  }
  return false;
}

void GameScreen::pauseWhileAway() {
  if (!roundOver) awayPausePending = true;
}

void GameScreen::pauseIfAway() {
  if (!awayPausePending) return;
  // Whatever comes of it, the clock does not run for a player who is away.
  gClockRunning = false;
  const bool levelDoneUp = levelDonePanel->state() == Entering || levelDonePanel->state() == Shown;
  if (roundOver || finishPanel->state() != Hidden || gameOverBanner->state() != Hidden || levelDoneUp ||
      boardCovered()) {
    // Nothing runs that the player could miss: the end panels and the
    // level-done panel wait for a tap, and a panel over the board already
    // stops the clock.
    awayPausePending = false;
    return;
  }
  // The board goes at once; a pause cover still on its way out (the player
  // had just unpaused) comes back as soon as it is out.
  hideBoard();
  pauseMusic();
  if (pauseCover->state() != Hidden) return;
  pauseCover->start();
  awayPausePending = false;
}

bool GameScreen::atRest() const {
  if (!Screen::atRest() || gClockRunning || endCountdown > 0 || reshufflePending != 0 || board->pairRemoved) return false;
  // Leaving the window pauses at the next frame that can.
  if (awayPausePending) return false;
  if (gameOverBanner->state() != Hidden) return false;
  if (finishPanel->state() != Hidden) return true;
  switch (levelDonePanel->state()) {
    case Shown:
      return timeBar->remaining() <= 0;
    case Hidden:
      // A playable board runs the clock; an empty or lost one ends the level.
      return timeBar->remaining() > 0 && !board->cleared && board->state() != Shown;
    default:
      return false;
  }
}

void GameScreen::clearLevel() {
  addScore(10 * shuffleButton->count().value());
  addScore(10 * hintButton->count().value());
  if (sideBar->levelNumber().value() >= kLevelCount) {
    // The round is won: its score, with the time bonus the finish panel's
    // button will add, is kept from now on.
    enterScore(currentScore() + timeBar->remaining() * timeBonusPerUnit());
    finishPanel->start();
    playSound(kLevelSound);
    return;
  }
  levelDonePanel->total().setValue(currentScore());
  levelDonePanel->start();
  board->leave();
  shuffleButton->count().setValue(shuffleButton->count().value() + 1);
  hintButton->count().setValue(hintButton->count().value() + 1);
  playSound(kLevelSound);
}

void GameScreen::enterScore(int32_t finalScore) {
  if (scoreEntered) return;
  scoreEntered = true;
  enteredScore = finalScore;
  scoreQualified = finalScore > 0 && enterRoundScore(static_cast<uint32_t>(finalScore));
}

int GameScreen::screenAfterRound() const {
  if (scoreEntered) return scoreQualified ? ScreenManager::kNameEntry : ScreenManager::kMainMenu;
  return currentScore() > lowestHighScore() ? ScreenManager::kNameEntry : ScreenManager::kMainMenu;
}

void GameScreen::loseRound() {
  roundOver = true;
  enterScore(currentScore());
  playSound(kLostSound);
  gameOverBanner->start();
  board->leave();
  endCountdown = kEndFrames;
}

void GameScreen::moveUnitToTotal() {
  timeBar->setRemaining(timeBar->remaining() - 1);
  timeBar->setFlashOn(true);
  levelDonePanel->total().setValue(levelDonePanel->total().value() + timeBonusPerUnit());
}

void GameScreen::advanceClock(uint32_t elapsed) {
  if (timeBar->remaining() <= 0) return;
  const int32_t unit = unitMilliseconds();
  if (timeBar->unitLeft() > 0) {
    const int32_t left = timeBar->unitLeft() - static_cast<int32_t>(std::min<uint32_t>(elapsed, 1u << 30));
    timeBar->setUnitLeft(left);
    timeBar->setFlashOn(left / (unit / 2) != 0);
  } else {
    timeBar->setRemaining(timeBar->remaining() - 1);
    timeBar->setUnitLeft(timeBar->unitLeft() + unit);
  }
}

void GameScreen::continueToNextLevel() {
  if (levelDonePanel->state() != Shown) return;
  nextLevel();
}

void GameScreen::nextLevel() {
  while (timeBar->remaining() > 0) moveUnitToTotal();
  if (gScore) gScore->setValue(levelDonePanel->total().value());
  levelDonePanel->leave();
  board->start();
  gLevel += 1;
  sideBar->levelNumber().setValue(gLevel + 1);
  board->deal();
  timeBar->setRemaining(kFullTime);
}

void GameScreen::finishGame() {
  roundOver = true;
  while (timeBar->remaining() > 0) {
    timeBar->setRemaining(timeBar->remaining() - 1);
    timeBar->setFlashOn(true);
    addScore(timeBonusPerUnit());
  }
  finishPanel->leave();
  enterScore(currentScore());  // already in the table, unless the round came back finished
  requestScreen(screenAfterRound());
}

bool GameScreen::roundInProgress() const {
  return !roundOver && finishPanel->state() == Hidden && gameOverBanner->state() == Hidden;
}

void GameScreen::settleForSave() {
  if (roundOver) return;
  if (gameOverBanner->state() != Hidden) {
    roundOver = true;
    enterScore(currentScore());
    return;
  }
  if (finishPanel->state() == Hidden && levelDonePanel->state() == Hidden) {
    // What the next update would find; see stepShown. A round that ends
    // here keeps its score in the table.
    if (timeBar->remaining() <= 0) {
      roundOver = true;  // lost as the time ran out
      enterScore(currentScore());
      return;
    }
    if (board->cleared) {
      clearLevel();  // the blast of the last pair may still be playing
    } else if (board->stuck) {
      NumberImage& shuffles = shuffleButton->count();
      if (shuffles.value() == 0) {
        roundOver = true;  // lost: stuck with no shuffle left
        enterScore(currentScore());
        return;
      }
      shuffles.setValue(shuffles.value() - 1);
      reshufflePending = 1;
    }
  }
  // Whatever this starts is put away at once: the program ends as soon as
  // the round is written, and a panel left entering would keep the screen
  // from leaving (the in-game menu's quit would be lost).
  if (finishPanel->state() != Hidden) {
    finishGame();
    finishPanel->becomeHidden();
    return;
  }
  // The level-done panel counting the time bonus: the rest at once and the
  // next level dealt, so the round resumes on a board with tiles.
  if (levelDonePanel->state() == Entering || levelDonePanel->state() == Shown) {
    nextLevel();
    levelDonePanel->becomeHidden();
    board->becomeHidden();
    playing = false;
  }
  // A board saved before its owed shuffle might come back without a move.
  if (reshufflePending != 0 && !board->isEmpty()) {
    board->shuffle();
    reshufflePending = 0;
  }
}

void GameScreen::abandonRound() { roundOver = true; }

void GameScreen::hideBoard() {
  playing = false;
  board->withdraw();
}

void GameScreen::showBoard() {
  // Back to play ends a pause too: a resumed round opens paused, and the
  // menu may have come up while its cover still slid in.
  if (pauseCover->state() == Shown) {
    pauseCover->leave();
    resumeMusicIfOn();
  }
  // Another panel still over the board keeps it away, and the round paused;
  // the last panel to go brings it back.
  if (boardCovered()) return;
  playing = true;
  board->start();
}

void GameScreen::applyTileSet() { board->applyTileSet(); }

// ---------------------------------------------------------------------------
// Saved round

void GameScreen::writeRound(std::ostream& file) {
  putInt(file, gLevel);
  putInt(file, timeBar->remaining());
  putInt(file, currentScore());
  putInt(file, shuffleButton->count().value());
  putInt(file, hintButton->count().value());
  std::array<uint8_t, Board::kRecordSize> record{};
  board->saveTo(record);
  file.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
}

void GameScreen::readRound(std::istream& file) {
  int32_t level = 0;
  int32_t remaining = kFullTime;
  int32_t score = 0;
  int32_t shuffles = kStartAids;
  int32_t hints = kStartAids;
  // A field the file does not hold takes the fresh round's value.
  if (!getInt(file, level)) level = 0;
  if (!getInt(file, remaining)) remaining = kFullTime;
  if (!getInt(file, score)) score = 0;
  if (!getInt(file, shuffles)) shuffles = kStartAids;
  if (!getInt(file, hints)) hints = kStartAids;

  gLevel = std::clamp(level, 0, kLastLevelIndex);
  sideBar->levelNumber().setValue(gLevel + 1);
  if (gScore) gScore->setValue(std::clamp(score, 0, kMaxScore));
  timeBar->setRemaining(std::clamp(remaining, 0, kFullTime));
  shuffleButton->count().setValue(std::clamp(shuffles, 0, kMaxAids));
  hintButton->count().setValue(std::clamp(hints, 0, kMaxAids));

  std::array<uint8_t, Board::kRecordSize> record{};
  file.read(reinterpret_cast<char*>(record.data()), static_cast<std::streamsize>(record.size()));
  const auto got = static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0));
  // An origin far off the screen keeps the fresh deal's; the board checks
  // the layout and the cells itself.
  const auto originOk = [&](std::size_t at) {
    if (got < at + 4) return true;
    const int32_t v = static_cast<int32_t>(record[at] | (record[at + 1] << 8) | (record[at + 2] << 16) |
                                           (static_cast<uint32_t>(record[at + 3]) << 24));
    return v >= toFixed(-kMaxOriginPixels) && v <= toFixed(kMaxOriginPixels);
  };
  if (originOk(0) && originOk(4)) board->loadFrom(std::span<const uint8_t>(record.data(), got));
  // The file keeps no difficulty, but each difficulty has its own layout:
  // the round goes on with its own points, time units and next layouts.
  if (const int difficulty = Board::difficultyOfLayout(board->columns, board->rows); difficulty >= 0) {
    gDifficulty = difficulty;
  }
  // An empty board is a level cleared just before the save: the level's
  // end comes once play goes on. A board without a move gets the shuffle it
  // was owed.
  board->cleared = board->isEmpty();
  board->stuck = false;
  if (!board->cleared && !board->findMove()) board->shuffle();
  // The file keeps no part of a unit: the unit under way starts whole, so
  // the round goes on with the units it was saved with.
  timeBar->setUnitLeft(unitMilliseconds());

  // Shown paused: the player picks up with the pause button.
  board->becomeHidden();
  pauseCover->start();
  pauseMusic();
  playing = false;
}

std::string GameScreen::savedRoundFault(std::span<const uint8_t> round) {
  if (round.size() < kRoundSize) {
    return "it is cut short (" + std::to_string(round.size() + 1) + " of " + std::to_string(kRoundSize + 1) +
           " bytes)";
  }
  const auto at = [&](std::size_t offset) {
    return static_cast<int32_t>(round[offset] | (round[offset + 1] << 8) | (round[offset + 2] << 16) |
                                (static_cast<uint32_t>(round[offset + 3]) << 24));
  };
  constexpr std::size_t kBoardAt = Board::kRecordOffset - 1;  // the round starts after the flag
  const int32_t columns = at(kBoardAt + 8);
  const int32_t rows = at(kBoardAt + 12);
  if (Board::difficultyOfLayout(columns, rows) < 0) {
    return "its board of " + std::to_string(columns) + " x " + std::to_string(rows) + " cells is none of the game's";
  }
  // Every kind is dealt four times and leaves in pairs.
  std::array<int, Board::kKindCount> counts{};
  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t column = 0; column < columns; ++column) {
      const int32_t kind = at(kBoardAt + 16 + 4 * static_cast<std::size_t>(row * Board::kGridColumns + column));
      if (kind < 0) continue;
      if (kind >= Board::kKindCount) return "it holds a tile of unknown kind " + std::to_string(kind);
      ++counts[kind];
    }
  }
  for (int kind = 0; kind < Board::kKindCount; ++kind) {
    if (counts[kind] % 2 != 0 || counts[kind] > 4) {
      return "its tiles of kind " + std::to_string(kind) + " number " + std::to_string(counts[kind]) +
             ", not 0, 2 or 4";
    }
  }
  return {};
}

// ---------------------------------------------------------------------------
// Buttons

void GameScreen::menuAction(Screen* screen) {
  GameScreen* g = game(screen);
  if (g->finishPanel->state() != Hidden || g->gameOverBanner->state() != Hidden) {
    // the round is over: the menu has nothing to offer
  } else if (g->gameMenuPanel->state() == Shown) {
    g->gameMenuPanel->leave();
    // Not while the pause cover, the settings or the chooser still stand
    // behind the menu: they bring the board back as they go.
    if (!g->boardCovered()) g->board->start();
  } else if (g->gameMenuPanel->state() == Hidden) {
    g->gameMenuPanel->start();
    if (g->tileSetPanel->state() == Shown) {
      g->tileSetPanel->leave();
    } else if (g->settingsPanel->state() == Shown) {
      g->settingsPanel->leave();
    } else {
      g->hideBoard();
      if (g->pauseCover->state() == Shown) g->pauseCover->leave();
    }
    if (g->levelDonePanel->state() == Shown) {
      g->continueToNextLevel();
      g->hideBoard();
    }
  }
  playSound(kButtonSound);
}

void GameScreen::pauseAction(Screen* screen) {
  GameScreen* g = game(screen);
  if (g->tileSetPanel->state() == Shown) {
    g->tileSetPanel->leave();
    g->pauseCover->start();
    pauseMusic();
  } else if (g->settingsPanel->state() == Shown) {
    g->settingsPanel->leave();
    g->pauseCover->start();
    pauseMusic();
  } else if (g->playing) {
    g->hideBoard();
    g->pauseCover->start();
    pauseMusic();
  } else {
    // The cover goes first, so that nothing is left over the board.
    g->pauseCover->leave();
    g->showBoard();
    resumeMusicIfOn();
  }
  playSound(kButtonSound);
}

void GameScreen::settingsAction(Screen* screen) {
  GameScreen* g = game(screen);
  if (g->settingsPanel->state() == Hidden) {
    g->hideBoard();
    g->settingsPanel->start();
    if (g->tileSetPanel->state() == Shown) g->tileSetPanel->leave();
  } else if (g->settingsPanel->state() == Shown) {
    g->settingsPanel->leave();
    g->showBoard();
  }
  playSound(kButtonSound);
}

void GameScreen::tileSetAction(Screen* screen) {
  GameScreen* g = game(screen);
  if (g->tileSetPanel->state() == Hidden) {
    g->hideBoard();
    g->tileSetPanel->start();
    if (g->settingsPanel->state() == Shown) g->settingsPanel->leave();
  } else if (g->tileSetPanel->state() == Shown) {
    g->tileSetPanel->leave();
    g->showBoard();
  }
  playSound(kButtonSound);
}

void GameScreen::hintAction(Screen* screen) {
  GameScreen* g = game(screen);
  NumberImage& count = g->hintButton->count();
  if (count.value() != 0 && !g->board->hintShown) {
    count.setValue(count.value() - 1);
    g->board->hintShown = true;
  }
  playSound(kHintSound);
}

void GameScreen::shuffleAction(Screen* screen) {
  GameScreen* g = game(screen);
  NumberImage& count = g->shuffleButton->count();
  if (count.value() == 0) return;
  count.setValue(count.value() - 1);
  g->reshufflePending = 1;
  playSound(kShuffleSound);
  g->board->leave();
}

bool GameScreen::allHidden(std::initializer_list<const Element*> elements) const {
  for (const Element* e : elements) {
    if (e->state() != Hidden) return false;
  }
  return true;
}

bool GameScreen::panelPressAllowed(Screen* screen) {
  GameScreen* g = game(screen);
  return g->allHidden({g->gameMenuPanel, g->pauseCover, g->levelDonePanel, g->gameOverBanner, g->finishPanel}) &&
         !g->isBusy();
}

bool GameScreen::pausePressAllowed(Screen* screen) {
  GameScreen* g = game(screen);
  return g->allHidden({g->gameMenuPanel, g->levelDonePanel, g->gameOverBanner, g->finishPanel}) && !g->isBusy();
}

bool GameScreen::aidPressAllowed(Screen* screen) {
  GameScreen* g = game(screen);
  return !g->isBusy() && g->allHidden({g->tileSetPanel, g->settingsPanel, g->levelDonePanel, g->pauseCover,
                                       g->gameMenuPanel, g->finishPanel, g->gameOverBanner});
}

// ---------------------------------------------------------------------------
// Keys

void GameScreen::collectFocusTargets(std::vector<FocusTarget>& out) {
  if (board->state() == Shown) {
    // The cursor walks the cells inside the ring, where tiles lie.
    const int left = fixedToInt(board->originX);
    const int top = fixedToInt(board->originY);
    for (int row = 1; row + 1 < board->rows && row < Board::kGridRows; ++row) {
      for (int column = 1; column + 1 < board->columns && column < Board::kGridColumns; ++column) {
        FocusTarget cell;
        cell.owner = board;
        cell.index = row * Board::kGridColumns + column;
        cell.x = left + Board::kCellPixels * column;
        cell.y = top + Board::kCellPixels * row;
        cell.width = Board::kCellPixels;
        cell.height = Board::kCellPixels;
        cell.tapX = cell.centreX();
        cell.tapY = cell.centreY();
        out.push_back(cell);
      }
    }
  }
  // The buttons; the panels among them offer their places on a higher layer.
  Screen::collectFocusTargets(out);
}

void GameScreen::onKey(platform::Key key, bool down) {
  using platform::Key;
  FocusTarget focused;
  const bool onBoard = keyFocus().shown() && focusedTarget(focused) && focused.owner == board;
  if (key == Key::Space && onBoard) key = Key::Enter;
  switch (key) {
    case Key::LetterP:
    case Key::Space:
    case Key::Pause:
      if (down) tapButton(pauseButton);
      break;
    case Key::LetterH:
      if (down) tapButton(hintButton);
      break;
    case Key::LetterS:
      if (down) tapButton(shuffleButton);
      break;
    case Key::Escape:
      if (!down) break;
      if (tileSetPanel->state() == Shown) {
        tapButton(tileSetButton);
      } else if (settingsPanel->state() == Shown) {
        tapButton(settingsButton);
      } else {
        tapButton(menuButton);
      }
      break;
    default:
      Screen::onKey(key, down);
      return;
  }
  if (down) setFocusShown(true);
}
