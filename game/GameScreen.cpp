// GameScreen: the round on the screen — its displays, its panels, the
// moments at which the player's actions reach it, and the saved round. See
// GameScreen.h.
#include "game/GameScreen.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "game/AidButton.h"
#include "game/Board.h"
#include "game/FinishPanel.h"
#include "game/GameMenuPanel.h"
#include "game/GameOverBanner.h"
#include "game/LevelDonePanel.h"
#include "game/PauseCover.h"
#include "game/SettingsPanel.h"
#include "game/SideBar.h"
#include "game/TileSetPanel.h"
#include "game/TimeBar.h"
#include "media/MusicPlayer.h"
#include "media/NumberImage.h"
#include "ui/Button.h"

namespace {

// The sound effects.
constexpr int kButtonSound = 1;
constexpr int kHintSound = 4;
constexpr int kShuffleSound = 5;
constexpr int kLevelSound = 6;
constexpr int kLostSound = 7;

// The small buttons on the right edge.
constexpr int kSmallButtonMask = 335;
constexpr int kSmallButtonSide = 31;
constexpr int kSmallButtonRestX = 212;

Button* smallButton(Media media, int y, int pictureId, int lastFrame, ClickAction action, PressPredicate allowed) {
  return new Button(media, toFixed(240), toFixed(y), toFixed(240), toFixed(y), toFixed(kSmallButtonRestX), toFixed(y),
                    toFixed(kSmallButtonSide), toFixed(kSmallButtonSide), 0, lastFrame, pictureId, kSmallButtonMask,
                    action, allowed);
}

GameScreen* game(Screen* screen) { return static_cast<GameScreen*>(screen); }

using Kind = RoundAction::Kind;

}  // namespace

GameScreen::GameScreen(GameContext& context) : context_(context) {
  const Media media = context.media();
  // Added so that each of the three lists comes out in its own order:
  // children draw side bar, board, time bar, small buttons, then the
  // panels; the pen visits the buttons in the order added.
  sideBar = addChild(new SideBar(media, 0, 20, round), true);
  board = addChild(new Board(context, 0, 20, round, recording), true);
  timeBar = addChild(new TimeBar(media, 0, 20, round), true);
  tileSetPanel = addButton(new TileSetPanel(context, 0, 30, tileSetAppliedAction, tileSetClosedAction), false);
  pauseCover = addChild(new PauseCover(media, toFixed(-105), toFixed(38), toFixed(240), toFixed(38), toFixed(61), toFixed(38),
                                       toFixed(105), toFixed(237), 0, 40, 323, 330),
                        false);
  settingsButton = addButton(smallButton(media, 137, 320, 20, settingsAction, panelPressAllowed), true);
  pauseButton = addButton(smallButton(media, 114, 317, 20, pauseAction, pausePressAllowed), true);
  tileSetButton = addButton(smallButton(media, 91, 333, 20, tileSetAction, panelPressAllowed), true);
  settingsPanel = addButton(new SettingsPanel(context, 0, 40), false);
  menuButton = addButton(smallButton(media, 5, 318, 10, menuAction, nullptr), true);
  levelDonePanel = addButton(new LevelDonePanel(context, 0, 40, nextLevelAction), false);
  finishPanel = addButton(new FinishPanel(context, 0, 40, finishAction), false);
  gameOverBanner = addChild(new GameOverBanner(media, 0, 40), false);
  gameMenuPanel = addButton(new GameMenuPanel(context, 0, 40, {giveUpAction, saveAction, resumeAction}), false);
  hintButton = addButton(new AidButton(media, AidButton::Aid::Hint, 0, 20, hintAction, aidPressAllowed, round.hints), true);
  shuffleButton =
      addButton(new AidButton(media, AidButton::Aid::Shuffle, 0, 20, shuffleAction, aidPressAllowed, round.shuffles), true);
  playing = true;
  endCountdown = 0;
}

GameScreen::~GameScreen() = default;

void GameScreen::pauseMusic() {
  if (MusicPlayer* music = context_.music()) music->pause();
}

void GameScreen::resumeMusicIfOn() {
  MusicPlayer* music = context_.music();
  if (music && context_.settings().musicOn) music->resume();
}

// ---------------------------------------------------------------------------
// Round flow

void GameScreen::setSeedSource(std::function<uint64_t()> source) { seedSource_ = std::move(source); }

void GameScreen::start() {
  // The round's one seed: every deal and shuffle of the round draws from it.
  // Nothing of the round before carries over, not even a shuffle it owed.
  recording.start(seedSource_ ? seedSource_() : nextSeed_++, context_.settings().difficulty);
  mirrorScore();
  playing = true;
  givenUp = false;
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

void GameScreen::onPenDown(Fixed x, Fixed y) {
  // A board under a panel takes no tap, even one caught Shown behind it.
  if (!boardCovered() && board->containsPen(x, y)) board->onPenDown(x, y);
  Screen::onPenDown(x, y);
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
  // The clock runs in this frame only if the board turns out to be in play.
  recording.setClockRunning(false);
  if (endCountdown > 0) --endCountdown;
  if (finishPanel->state() != Hidden) return;
  if (gameOverBanner->state() != Hidden) {
    if (endCountdown > 0) return;
    gameOverBanner->leave();
    host().requestScreen(screenAfterRound());
    return;
  }
  switch (levelDonePanel->state()) {
    case Shown:
      if (recording.act(Kind::BonusUnit)) showTotal();
      break;
    case Hidden:
      if (round.remaining <= 0) {
        loseRound();
      } else if (round.board.cleared && round.pathTimer == 0 && board->state() == Shown) {
        // Seen by the player first: a resumed round whose board came back
        // empty ends its level once play goes on, not behind the pause cover.
        clearLevel();
      } else if (board->state() == Shown) {
        if (round.board.stuck && round.pathTimer == 0) {
          if (round.shuffles == 0) {
            loseRound();
          } else {
            recording.act(Kind::Shuffle);
            board->leave();
            context_.playSound(kShuffleSound);
          }
        } else {
          // In play, unless a panel is over the board (it may have come up
          // while the board was still fading in).
          recording.setClockRunning(!boardCovered());
        }
      }
      break;
    default:
      break;
  }
  recording.act(Kind::PairTime);
  // Before the shuffled board could come back: a window left is paused
  // first, so the pause cover is already on its way.
  pauseIfAway();
  if (round.reshufflePending && board->state() == Hidden) {
    recording.act(Kind::Reshuffle);
    // Shuffled behind a panel (the menu, the pause cover, the settings or
    // the chooser came while it faded out), the board stays away: whatever
    // takes the panel away brings it back.
    if (!boardCovered() && !awayPausePending) board->start();
  }
  mirrorScore();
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
  if (roundOver()) return;
  // Kept in the round's replay once for each pause it brings, so a round
  // shown again pauses where this one did, even where the clock stood.
  if (!awayPausePending) recording.act(Kind::Away);
  awayPausePending = true;
}

void GameScreen::pauseIfAway() {
  if (!awayPausePending) return;
  // Whatever comes of it, the clock does not run for a player who is away.
  recording.setClockRunning(false);
  const bool levelDoneUp = levelDonePanel->state() == Entering || levelDonePanel->state() == Shown;
  if (roundOver() || finishPanel->state() != Hidden || gameOverBanner->state() != Hidden || levelDoneUp ||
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
  if (!Screen::atRest() || round.clockRunning || endCountdown > 0 || round.reshufflePending || round.pairRemoved)
    return false;
  // Leaving the window pauses at the next frame that can.
  if (awayPausePending) return false;
  if (gameOverBanner->state() != Hidden) return false;
  if (finishPanel->state() != Hidden) return true;
  switch (levelDonePanel->state()) {
    case Shown:
      return round.remaining <= 0;
    case Hidden:
      // A playable board runs the clock; an empty or lost one ends the level.
      return round.remaining > 0 && !round.board.cleared && board->state() != Shown;
    default:
      return false;
  }
}

void GameScreen::clearLevel() {
  recording.act(Kind::EndLevel);
  if (round.state == Round::State::Finished) {
    // The round is won: its score, with the time bonus the finish panel's
    // button will add, is kept from now on.
    enterScore(round.score + round.remaining * round.timeBonusPerUnit());
    finishPanel->start();
    context_.playSound(kLevelSound);
    return;
  }
  showTotal();
  levelDonePanel->start();
  board->leave();
  context_.playSound(kLevelSound);
}

void GameScreen::enterScore(int32_t finalScore) {
  if (scoreEntered) return;
  scoreEntered = true;
  enteredScore = finalScore;
  scoreQualified = finalScore > 0 && host().enterRoundScore(static_cast<uint32_t>(finalScore));
}

int GameScreen::screenAfterRound() const {
  if (scoreEntered) return scoreQualified ? ScreenHost::kNameEntry : ScreenHost::kMainMenu;
  return round.score > host().lowestHighScore() ? ScreenHost::kNameEntry : ScreenHost::kMainMenu;
}

void GameScreen::loseRound() {
  recording.act(Kind::Lose);
  enterScore(round.score);
  context_.playSound(kLostSound);
  gameOverBanner->start();
  board->leave();
  endCountdown = kEndFrames;
}

void GameScreen::showTotal() { levelDonePanel->total().setValue(round.total); }

void GameScreen::mirrorScore() {
  context_.showRoundScore(round.score);
}

void GameScreen::passFrames(uint32_t frames) { recording.advance(frames); }

void GameScreen::continueToNextLevel() {
  if (levelDonePanel->state() != Shown) return;
  nextLevel();
}

void GameScreen::nextLevel() {
  recording.act(Kind::NextLevel);
  showTotal();
  mirrorScore();
  levelDonePanel->leave();
  board->start();
}

void GameScreen::finishGame() {
  recording.act(Kind::Finish);
  mirrorScore();
  finishPanel->leave();
  enterScore(round.score);  // already in the table, unless the round came back finished
  host().requestScreen(screenAfterRound());
}

bool GameScreen::roundOver() const {
  if (givenUp || round.state == Round::State::Lost) return true;
  // A finished round is over once the player has gone on from the finish
  // panel.
  return round.state == Round::State::Finished && finishPanel->state() != Entering && finishPanel->state() != Shown;
}

bool GameScreen::roundInProgress() const {
  return !roundOver() && finishPanel->state() == Hidden && gameOverBanner->state() == Hidden;
}

void GameScreen::settleForSave() {
  if (roundOver()) return;
  if (gameOverBanner->state() != Hidden) {
    recording.act(Kind::Lose);
    enterScore(round.score);
    return;
  }
  if (finishPanel->state() == Hidden && levelDonePanel->state() == Hidden) {
    // What the next update would find; see stepShown. A round that ends
    // here keeps its score in the table.
    if (round.remaining <= 0) {
      recording.act(Kind::Lose);  // lost as the time ran out
      enterScore(round.score);
      return;
    }
    if (round.board.cleared) {
      clearLevel();  // the blast of the last pair may still be playing
    } else if (round.board.stuck) {
      if (!recording.act(Kind::Shuffle)) {
        recording.act(Kind::Lose);  // lost: stuck with no shuffle left
        enterScore(round.score);
        return;
      }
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
  if (round.reshufflePending && !round.board.isEmpty()) recording.act(Kind::Reshuffle);
}

bool GameScreen::standsResumable() const {
  // The negation of every step settleForSave would take.
  if (!roundInProgress() || levelDonePanel->state() != Hidden) return false;
  if (round.remaining <= 0 || round.board.cleared || round.board.stuck) return false;
  return !(round.reshufflePending && !round.board.isEmpty());
}

void GameScreen::abandonRound() { givenUp = true; }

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
  std::array<uint8_t, Round::kRoundSize> bytes{};
  round.saveTo(bytes);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> GameScreen::resumeRecord() const {
  std::array<uint8_t, Round::kRoundSize> bytes{};
  round.saveTo(bytes);
  return round.saveResume(bytes);
}

void GameScreen::readRound(std::istream& file, std::span<const uint8_t> resume, std::span<const uint8_t> replay) {
  std::array<uint8_t, Round::kRoundSize> bytes{};
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const auto got = static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0));
  const std::span<const uint8_t> saved(bytes.data(), got);
  round.loadFrom(saved, resume);
  // The recording goes on only with the replay that comes to this round.
  recording.resume(saved, resume, replay);
  mirrorScore();

  // Shown paused: the player picks up with the pause button.
  board->becomeHidden();
  pauseCover->start();
  pauseMusic();
  playing = false;
}

// ---------------------------------------------------------------------------
// Controls kept in the replay

void GameScreen::note(Control control, int32_t choice) {
  recording.act(Kind::Press, static_cast<int>(control), choice);
}

void GameScreen::noteLeft() { note(Control::Left); }

void GameScreen::showAsTakenUp() {
  for (Element* panel : {static_cast<Element*>(gameMenuPanel), static_cast<Element*>(settingsPanel),
                         static_cast<Element*>(tileSetPanel), static_cast<Element*>(pauseCover)}) {
    panel->becomeHidden();
  }
  board->becomeHidden();
  pauseCover->start();
  pauseMusic();
  playing = false;
  awayPausePending = false;
}

void GameScreen::pressAgain(Control control, int32_t choice) {
  switch (control) {
    case Control::MenuButton: menuAction(this); break;
    case Control::PauseButton: pauseAction(this); break;
    case Control::SettingsButton: settingsAction(this); break;
    case Control::TileSetButton: tileSetAction(this); break;
    case Control::MenuResume: gameMenuPanel->choose(this, GameMenuPanel::kResume); break;
    case Control::MenuGiveUp: gameMenuPanel->choose(this, GameMenuPanel::kMainMenu); break;
    case Control::TileSetChosen: tileSetPanel->choose(this, choice); break;
    case Control::TileSetClosed: tileSetPanel->choose(this, -1); break;
    case Control::MenuSave:
    case Control::Left:
      note(control, choice);
      showAsTakenUp();
      break;
  }
}

// ---------------------------------------------------------------------------
// Buttons

void GameScreen::menuAction(Screen* screen) {
  GameScreen* g = game(screen);
  g->note(Control::MenuButton);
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
  g->context_.playSound(kButtonSound);
}

void GameScreen::pauseAction(Screen* screen) {
  GameScreen* g = game(screen);
  g->note(Control::PauseButton);
  if (g->tileSetPanel->state() == Shown) {
    g->tileSetPanel->leave();
    g->pauseCover->start();
    g->pauseMusic();
  } else if (g->settingsPanel->state() == Shown) {
    g->settingsPanel->leave();
    g->pauseCover->start();
    g->pauseMusic();
  } else if (g->playing) {
    g->hideBoard();
    g->pauseCover->start();
    g->pauseMusic();
  } else {
    // The cover goes first, so that nothing is left over the board.
    g->pauseCover->leave();
    g->showBoard();
    g->resumeMusicIfOn();
  }
  g->context_.playSound(kButtonSound);
}

void GameScreen::settingsAction(Screen* screen) {
  GameScreen* g = game(screen);
  g->note(Control::SettingsButton);
  if (g->settingsPanel->state() == Hidden) {
    g->hideBoard();
    g->settingsPanel->start();
    if (g->tileSetPanel->state() == Shown) g->tileSetPanel->leave();
  } else if (g->settingsPanel->state() == Shown) {
    g->settingsPanel->leave();
    g->showBoard();
  }
  g->context_.playSound(kButtonSound);
}

void GameScreen::tileSetAction(Screen* screen) {
  GameScreen* g = game(screen);
  g->note(Control::TileSetButton);
  if (g->tileSetPanel->state() == Hidden) {
    g->hideBoard();
    g->tileSetPanel->start();
    if (g->settingsPanel->state() == Shown) g->settingsPanel->leave();
  } else if (g->tileSetPanel->state() == Shown) {
    g->tileSetPanel->leave();
    g->showBoard();
  }
  g->context_.playSound(kButtonSound);
}

void GameScreen::hintAction(Screen* screen) {
  game(screen)->recording.act(Kind::Hint);
  game(screen)->context_.playSound(kHintSound);
}

void GameScreen::shuffleAction(Screen* screen) {
  GameScreen* g = game(screen);
  if (!g->recording.act(Kind::Shuffle)) return;
  g->context_.playSound(kShuffleSound);
  g->board->leave();
}

void GameScreen::nextLevelAction(Screen* screen) { game(screen)->continueToNextLevel(); }

void GameScreen::finishAction(Screen* screen) { game(screen)->finishGame(); }

void GameScreen::giveUpAction(Screen* screen) {
  game(screen)->note(Control::MenuGiveUp);
  game(screen)->abandonRound();
}

void GameScreen::saveAction(Screen* screen) {
  // A round that has ended (finish panel or game-over banner up) is not
  // worth resuming.
  if (!game(screen)->roundInProgress()) return;
  game(screen)->note(Control::MenuSave);
  screen->host().saveRound();
}

void GameScreen::resumeAction(Screen* screen) {
  game(screen)->note(Control::MenuResume);
  game(screen)->showBoard();
}

void GameScreen::tileSetAppliedAction(Screen* screen) {
  GameScreen* g = game(screen);
  g->note(Control::TileSetChosen, g->context_.settings().tileSet);
  g->applyTileSet();
}

void GameScreen::tileSetClosedAction(Screen* screen) {
  game(screen)->note(Control::TileSetClosed);
  game(screen)->showBoard();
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
    const BoardModel& grid = round.board;
    const int left = fixedToInt(grid.originX);
    const int top = fixedToInt(grid.originY);
    for (int row = 1; row + 1 < grid.rows && row < BoardModel::kGridRows; ++row) {
      for (int column = 1; column + 1 < grid.columns && column < BoardModel::kGridColumns; ++column) {
        FocusTarget cell;
        cell.owner = board;
        cell.index = row * BoardModel::kGridColumns + column;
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
