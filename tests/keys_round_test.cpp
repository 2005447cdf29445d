// Whole rounds with the keys alone, through the real program loop on the
// headless platform. A player bot looks at the screen after every game
// frame and answers only with keys: arrows to walk the focus to the button
// or board cell it wants (the cells of the pair the board's own move search
// finds), Enter to press there, P to pause and resume, H for a hint, S for
// a shuffle, Escape for the in-game menu, letters to type a name, Ctrl+Q
// to leave. No pen event is ever sent.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "app/Globals.h"
#include "app/Options.h"
#include "app/Program.h"
#include "app/ScreenManager.h"
#include "game/Board.h"
#include "game/FinishPanel.h"
#include "game/GameMenuPanel.h"
#include "game/GameScreen.h"
#include "game/LevelDonePanel.h"
#include "game/SettingsPanel.h"
#include "game/TileSetPanel.h"
#include "media/ArchiveWriter.h"
#include "media/NumberImage.h"
#include "platform/headless/HeadlessPlatform.h"
#include "scores/HighScoreScreen.h"
#include "scores/ScoreTable.h"
#include "screens/MainMenuScreen.h"
#include "screens/NameDisplay.h"
#include "screens/NameEntryScreen.h"
#include "ui/Button.h"
#include "ui_fixtures.h"

namespace {

using platform::Event;
using platform::EventKind;
using platform::Key;

// The headless platform with a player at the keyboard, looking at every frame.
class KeyBotPlatform : public platform::HeadlessPlatform {
 public:
  using Player = std::function<void(KeyBotPlatform&)>;
  KeyBotPlatform(platform::HeadlessConfig config, Player player)
      : HeadlessPlatform(std::move(config)), player_(std::move(player)) {}
  void gameFrameDone() override {
    HeadlessPlatform::gameFrameDone();
    player_(*this);
  }
  void press(Key key) {
    queueEvent(Event{EventKind::KeyDown, static_cast<int>(key), 0, 0});
    queueEvent(Event{EventKind::KeyUp, static_cast<int>(key), 0, 0});
    ++keys;
  }
  int keys = 0;

 private:
  Player player_;
};

Screen* screenOnShow(int index) {
  if (!gScreenManager || gScreenManager->current() != gScreenManager->screen(index)) return nullptr;
  return gScreenManager->current();
}

// One step toward the place at (x, y) (its centre): true when the focus is
// already there, else one arrow is sent. The first key only shows the ring.
bool walkTo(KeyBotPlatform& p, Screen& screen, int x, int y) {
  FocusTarget at;
  if (!screen.keyFocus().shown() || !screen.focusedTarget(at)) {
    p.press(Key::Right);
    return false;
  }
  const int dx = x - at.centreX();
  const int dy = y - at.centreY();
  if (x >= at.x && x < at.x + at.width && y >= at.y && y < at.y + at.height) return true;
  if (std::abs(dx) >= std::abs(dy)) {
    p.press(dx > 0 ? Key::Right : Key::Left);
  } else {
    p.press(dy > 0 ? Key::Down : Key::Up);
  }
  return false;
}

bool walkToButton(KeyBotPlatform& p, Screen& screen, const Button& button) {
  return walkTo(p, screen, fixedToInt(button.x() + button.width() / 2), fixedToInt(button.y() + button.height() / 2));
}

// What the round went through.
struct KeyRound {
  int difficulty = 0;
  bool chosen = false;
  int pairsTaken = 0;          // Enter pressed on the second tile of a pair
  int levelsDone = 0;          // level-done panels passed with Enter
  bool finished = false;       // the finish panel passed with Enter
  // The aids and the pause, tried once each on the first level.
  enum Step { Play, Pause, Paused, Resumed, Hint, Shuffle, Shuffled, Menu, MenuOpen, Done } step = Play;
  int hintsBefore = -1, hintsAfter = -1;
  bool hintShown = false;
  int shufflesBefore = -1, shufflesAfter = -1;
  bool boardLeftForShuffle = false;
  bool coverStood = false;
  bool resumedFromMenu = false;
  int menuFocusChoice = -1;    // the game menu's choice the focus stood on as it opened
  std::string typed;           // the name typed on the name-entry screen
  int scoreAtEnd = -1;
  bool namedEntered = false;
  bool backOnMenu = false;
  bool quitSent = false;
};

KeyBotPlatform::Player roundPlayer(KeyRound& r) {
  int menuFrames = 0;
  int pairCell = 0;  // 0: first cell of the pair next, 1: the second
  int waitFrames = 0;
  return [&r, menuFrames, pairCell, waitFrames](KeyBotPlatform& p) mutable {
    if (r.quitSent) return;
    // --- main menu: the choice, then the difficulty, then at the very end Ctrl+Q
    if (auto* menu = static_cast<MainMenuScreen*>(screenOnShow(ScreenManager::kMainMenu))) {
      if (menu->state() != Element::Shown || ++menuFrames < 10) return;
      if (r.namedEntered) {
        r.backOnMenu = true;
        r.quitSent = true;
        p.press(Key::Quit);
        return;
      }
      if (r.chosen) return;
      Button* easy = menu->difficultyButton(r.difficulty);
      // The menu leaves only once all three have risen, as for the pen.
      const bool risen = menu->difficultyButton(0)->state() == Element::Shown &&
                         menu->difficultyButton(1)->state() == Element::Shown &&
                         menu->difficultyButton(2)->state() == Element::Shown;
      if (risen) {
        if (walkToButton(p, *menu, *easy)) {
          p.press(Key::Enter);
          r.chosen = true;
        }
      } else if (easy->state() == Element::Hidden && walkToButton(p, *menu, *menu->buttons()[3])) {
        p.press(Key::Enter);  // the choice button
      }
      return;
    }
    // --- name entry: type the name, Enter on OK
    if (auto* entry = static_cast<NameEntryScreen*>(screenOnShow(ScreenManager::kNameEntry))) {
      if (entry->state() != Element::Shown || r.namedEntered) return;
      if (r.typed.empty()) {
        for (char c : std::string("keys")) p.press(platform::letterKey(c));
        r.typed = "KEYS";
      } else {
        p.press(Key::Enter);  // the focus starts on OK
        r.namedEntered = true;
      }
      return;
    }
    // --- high scores: Escape back to the menu
    if (Screen* scores = screenOnShow(ScreenManager::kHighScores)) {
      if (scores->state() == Element::Shown && ++waitFrames % 20 == 0) p.press(Key::Escape);
      return;
    }
    // --- the round
    auto* g = static_cast<GameScreen*>(screenOnShow(ScreenManager::kGame));
    if (!g || g->state() != Element::Shown || gNextScreen != ScreenManager::kGame) return;
    if (g->finishPanel->state() == Element::Shown) {
      r.finished = true;
      r.scoreAtEnd = currentScore();
      p.press(Key::Enter);  // its inner button takes the focus
      return;
    }
    if (g->levelDonePanel->state() == Element::Shown) {
      if (g->levelDonePanel->primed()) return;
      ++r.levelsDone;
      p.press(Key::Enter);
      return;
    }
    Board& b = *g->board;
    const Round& rules = g->round;
    switch (r.step) {
      case KeyRound::Pause:
        if (b.state() != Element::Shown) return;
        p.press(platform::Key::LetterP);
        r.step = KeyRound::Paused;
        return;
      case KeyRound::Paused:
        if (g->pauseCover->state() != Element::Shown) return;
        r.coverStood = b.state() == Element::Hidden;
        p.press(platform::Key::LetterP);
        r.step = KeyRound::Resumed;
        return;
      case KeyRound::Resumed:
        if (b.state() != Element::Shown || g->pauseCover->state() != Element::Hidden) return;
        r.step = KeyRound::Hint;
        return;
      case KeyRound::Hint:
        r.hintsBefore = g->round.hints;
        p.press(platform::Key::LetterH);
        r.step = KeyRound::Shuffle;
        return;
      case KeyRound::Shuffle:
        r.hintsAfter = g->round.hints;
        r.hintShown = rules.hintShown;
        r.shufflesBefore = g->round.shuffles;
        p.press(platform::Key::LetterS);
        r.step = KeyRound::Shuffled;
        return;
      case KeyRound::Shuffled:
        if (b.state() != Element::Shown) {
          r.boardLeftForShuffle = true;
          return;
        }
        if (!r.boardLeftForShuffle) return;
        r.shufflesAfter = g->round.shuffles;
        r.step = KeyRound::Menu;
        return;
      case KeyRound::Menu:
        p.press(Key::Escape);
        r.step = KeyRound::MenuOpen;
        return;
      case KeyRound::MenuOpen: {
        if (g->gameMenuPanel->state() != Element::Shown) return;
        FocusTarget at;
        if (g->focusedTarget(at) && at.owner == g->gameMenuPanel) r.menuFocusChoice = at.index;
        p.press(Key::Enter);  // resume
        r.resumedFromMenu = true;
        r.step = KeyRound::Done;
        return;
      }
      default:
        break;
    }
    // Play the pair the board's move search finds, cell by cell.
    if (b.state() != Element::Shown || rules.pathTimer != 0 || rules.selection.size() > 1) return;
    if (rules.selection.empty()) pairCell = 0;
    BoardModel& grid = g->round.board;
    if (pairCell == 0 && !grid.findMove()) return;
    const CellPos cell = pairCell == 0 ? grid.hintA : grid.hintB;
    const int x = fixedToInt(grid.originX) + Board::kCellPixels * cell.column + Board::kCellPixels / 2;
    const int y = fixedToInt(grid.originY) + Board::kCellPixels * cell.row + Board::kCellPixels / 2;
    if (!walkTo(p, *g, x, y)) return;
    p.press(Key::Enter);
    if (pairCell == 1) {
      ++r.pairsTaken;
      if (r.pairsTaken == 3 && r.step == KeyRound::Play) r.step = KeyRound::Pause;
    }
    pairCell = 1 - pairCell;
  };
}

class KeysRound : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(writeArchive(home_.path() / "kelo.dat", {uitest::solidPicture(101, 240, 320, 0x1234)}));
  }
  int run(KeyBotPlatform::Player player, int frames = 40000) {
    platform::HeadlessScript script;
    std::string error;
    EXPECT_TRUE(script.parse("wait " + std::to_string(frames) + "\n", error)) << error;
    platform::HeadlessConfig config;
    config.home = home_.path();
    config.script = script.commands();
    platform_ = std::make_unique<KeyBotPlatform>(std::move(config), std::move(player));
    Options options;
    options.headless = true;
    return runProgram(*platform_, options);
  }
  std::string saveFile() {
    std::ifstream in(home_.path() / "kelo.sav", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  uitest::TempFolder home_;
  std::unique_ptr<KeyBotPlatform> platform_;
};

TEST_F(KeysRound, AWholeRoundFromTheMenuToTheHighScoresWithKeysAlone) {
  KeyRound r;
  EXPECT_EQ(run(roundPlayer(r)), 0);
  ASSERT_TRUE(r.chosen) << "the difficulty was chosen with the keys";
  // The aids and the pause, each through its key.
  EXPECT_TRUE(r.coverStood) << "P covered the board";
  EXPECT_EQ(r.hintsAfter, r.hintsBefore - 1) << "H spent a hint";
  EXPECT_TRUE(r.hintShown);
  EXPECT_EQ(r.shufflesAfter, r.shufflesBefore - 1) << "S spent a shuffle";
  EXPECT_TRUE(r.boardLeftForShuffle) << "the board went and came back shuffled";
  EXPECT_EQ(r.menuFocusChoice, GameMenuPanel::kResume) << "Escape opened the menu with the focus on resume";
  EXPECT_TRUE(r.resumedFromMenu);
  // Every level played with the cursor and Enter, every panel passed with Enter.
  EXPECT_EQ(r.levelsDone, GameScreen::kLevelCount - 1);
  EXPECT_TRUE(r.finished);
  EXPECT_GE(r.pairsTaken, 11 * 30) << "30 pairs a level on the easy board";
  // The name typed on the keyboard stands in the table with the round's score.
  ASSERT_TRUE(r.namedEntered);
  ASSERT_TRUE(gScreenManager == nullptr) << "the program has ended";
  EXPECT_TRUE(r.backOnMenu) << "Escape left the high scores for the menu";
  EXPECT_TRUE(r.quitSent);
  EXPECT_LT(platform_->gameFrames(), 40000u) << "Ctrl+Q ended the program, not the script";
  EXPECT_FALSE(std::filesystem::exists(home_.path() / "kelo.sav")) << "a finished round is not saved";
  // The high-score file the program wrote at its end holds the name.
  const std::string scores = [&] {
    std::ifstream in(home_.path() / ScoreTable::kFileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  const std::string name("K\0E\0Y\0S\0", 8);
  EXPECT_NE(scores.find(name), std::string::npos) << "KEYS is in ScoreList.sav";
}

// Ctrl+Q in the middle of a round leaves as closing the window does: the
// round is saved, and at the next start it stands paused until P. On the
// board Space selects the tile under the cursor; elsewhere it pauses.
TEST_F(KeysRound, CtrlQSavesTheRoundWhichComesBackPausedUntilP) {
  KeyRound r;
  KeyBotPlatform::Player chooser = roundPlayer(r);
  int inGame = 0;
  std::array<int32_t, BoardModel::kCellCount> grid{};
  bool spaceSelected = false;
  EXPECT_EQ(run([&](KeyBotPlatform& p) {
              auto* g = static_cast<GameScreen*>(screenOnShow(ScreenManager::kGame));
              if (!g) return chooser(p);
              if (g->state() != Element::Shown || g->board->state() != Element::Shown) return;
              ++inGame;
              if (inGame == 2) {
                p.press(Key::Right);  // the cursor shows on the board
              } else if (inGame == 3) {
                p.press(Key::Space);  // selects the tile under it instead of pausing
              } else if (inGame == 4) {
                spaceSelected = g->round.selection.size() == 1 && g->pauseCover->state() == Element::Hidden;
                grid = g->round.board.grid;
                p.press(Key::Quit);
              }
            }),
            0);
  EXPECT_TRUE(spaceSelected) << "Space on the board selected a tile";
  const std::string saved = saveFile();
  ASSERT_EQ(saved.size(), 1 + GameScreen::kRoundSize);
  EXPECT_EQ(saved[0], 1) << "the round is marked for resuming";

  // The next start: the same board, paused; Space (the cursor is nowhere
  // on a board under the cover) and then P each press the pause button.
  bool resumedPaused = false, boardBack = false, sameBoard = false;
  int presses = 0;
  EXPECT_EQ(run([&](KeyBotPlatform& p) {
              auto* g = static_cast<GameScreen*>(screenOnShow(ScreenManager::kGame));
              // A resumed round's screen waits entering behind the cover. The
              // pause button, like the pen's, takes no press while anything moves.
              if (!g || g->isBusy()) return;
              if (presses == 0 && g->pauseCover->state() == Element::Shown) {
                resumedPaused = g->board->state() == Element::Hidden;
                sameBoard = g->round.board.grid == grid;
                p.press(Key::Space);
                ++presses;
              } else if (presses == 1 && g->board->state() == Element::Shown) {
                p.press(platform::Key::LetterP);  // paused again
                ++presses;
              } else if (presses == 2 && g->pauseCover->state() == Element::Shown) {
                p.press(platform::Key::LetterP);  // and on
                ++presses;
              } else if (presses == 3 && g->board->state() == Element::Shown) {
                boardBack = true;
                p.press(Key::Quit);
                ++presses;
              }
            }),
            0);
  EXPECT_TRUE(resumedPaused);
  EXPECT_TRUE(sameBoard);
  EXPECT_TRUE(boardBack) << "Space, then P twice, went through pause and play";
}

// The panels over the board with the keys: the tile-set chooser (its cells
// walked with the arrows, Enter applies one and closes it), the settings
// (Enter flips a switch and sets the volume at a point of the track,
// Escape closes them) and the in-game menu's "save and quit".
TEST_F(KeysRound, TheChooserTheSettingsAndTheMenuWithKeys) {
  KeyRound r;
  KeyBotPlatform::Player chooser = roundPlayer(r);
  enum { ToTiles, InTiles, Applied, ToSettings, InSettings, Music, Volume, Closing, Closed, Menu, Quit, Over } step = ToTiles;
  int tileSetChosen = -1, tileSetBefore = -1;
  bool musicBefore = false, musicAfter = false, boardBackAfterSettings = false;
  uint32_t volumeBefore = 0, volumeAfter = 0;
  int chooserFocusAtOpen = -1;
  EXPECT_EQ(run([&](KeyBotPlatform& p) {
              auto* g = static_cast<GameScreen*>(screenOnShow(ScreenManager::kGame));
              if (!g) return chooser(p);
              if (g->state() != Element::Shown || g->isBusy() || gNextScreen != ScreenManager::kGame) return;
              FocusTarget at;
              switch (step) {
                case ToTiles:
                  if (walkToButton(p, *g, *g->tileSetButton)) {
                    p.press(Key::Enter);
                    step = InTiles;
                  }
                  return;
                case InTiles:
                  if (g->tileSetPanel->state() != Element::Shown) return;
                  tileSetBefore = gTileSet;
                  if (g->focusedTarget(at)) chooserFocusAtOpen = at.index;
                  p.press(Key::Down);  // the cell below the set in use
                  p.press(Key::Enter);
                  step = Applied;
                  return;
                case Applied:
                  if (g->tileSetPanel->state() != Element::Hidden || g->board->state() != Element::Shown) return;
                  tileSetChosen = gTileSet;
                  step = ToSettings;
                  return;
                case ToSettings:
                  if (walkToButton(p, *g, *g->settingsButton)) {
                    p.press(Key::Enter);
                    step = InSettings;
                  }
                  return;
                case InSettings:
                  if (g->settingsPanel->state() != Element::Shown) return;
                  musicBefore = gMusicOn;
                  p.press(Key::Enter);  // the focus starts on the music switch
                  step = Music;
                  return;
                case Music:
                  musicAfter = gMusicOn;
                  volumeBefore = gVolume;
                  // The middle point of the track, below the switch.
                  if (walkTo(p, *g, 160, 117)) {
                    p.press(Key::Enter);
                    step = Volume;
                  }
                  return;
                case Volume:
                  volumeAfter = gVolume;
                  p.press(Key::Escape);
                  step = Closing;
                  return;
                case Closing:
                  if (g->settingsPanel->state() != Element::Hidden || g->board->state() != Element::Shown) return;
                  boardBackAfterSettings = true;
                  step = Menu;
                  return;
                case Menu:
                  p.press(Key::Escape);
                  step = Quit;
                  return;
                case Quit:
                  if (g->gameMenuPanel->state() != Element::Shown) return;
                  p.press(Key::Left);  // from resume to "save and quit" beside it
                  p.press(Key::Enter);
                  step = Over;
                  return;
                default:
                  return;
              }
            }),
            0);
  EXPECT_EQ(chooserFocusAtOpen, tileSetBefore) << "the chooser opens on the set in use";
  EXPECT_EQ(tileSetChosen, tileSetBefore + 2) << "Down is the cell below it";
  EXPECT_NE(musicAfter, musicBefore) << "Enter on the music switch flipped it";
  EXPECT_NE(volumeAfter, volumeBefore);
  EXPECT_NEAR(static_cast<double>(volumeAfter), 0xffff / 2.0, 0xffff * 0.05) << "the track's middle point";
  EXPECT_TRUE(boardBackAfterSettings) << "Escape closed the settings and the board came back";
  EXPECT_EQ(step, Over);
  EXPECT_EQ(saveFile().substr(0, 1), std::string(1, '\1')) << "save and quit saved the round";
  EXPECT_LT(platform_->gameFrames(), 40000u) << "save and quit ended the program";
}

}  // namespace
