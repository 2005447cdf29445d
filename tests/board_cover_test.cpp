// The board never shows while the round stands still: whatever is under
// way when the player covers the board (the round fading in, a shuffle
// asked for with S, the board's own shuffle when it is stuck, the
// level-done panel, the next level fading in, a resumed round coming out
// from under the pause cover) and however it is covered (the window left,
// Escape's menu, the pause key, the settings, the tile-set chooser), at
// every frame of the way, the board only fades out, the clock stands, and
// once the cover stands no pixel of the board is drawn. Pictures come from
// the built kelo.dat, so the pixel check sees the real tiles.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/AppGameContext.h"
#include "game/AidButton.h"
#include "game/GameMenuPanel.h"
#include "game/LevelDonePanel.h"
#include "game/SettingsPanel.h"
#include "game/TileSetPanel.h"
#include "game/TimeBar.h"
#include "game_test_support.h"
#include "media/Canvas.h"
#include "media/VexomZip.h"
#include "rules/tests/board_fixture.h"

using namespace gametest;

namespace {

// The built pictures, open as gArchive from before the fixture's set-up
// (the score number loads its digits there) to after its tear-down.
class BuiltArchive {
 public:
  BuiltArchive() : previous_(gArchive) { gArchive = &archive_; }
  ~BuiltArchive() { gArchive = previous_; }

 private:
  VexomZip archive_{std::filesystem::path(KELO_BINARY_DIR) / "kelo.dat"};
  VexomZip* previous_;
};

enum class UnderWay {
  RoundStart,
  KeyShuffle,
  AutoShuffle,
  LevelDone,
  NextLevel,
  Resume,
  Pausing,
  SettingsOpening,
  TileSetOpening,
  MenuOpening,
};
enum class Cover { FocusLost, Escape, PauseKey, Settings, TileSet };

const char* name(UnderWay u) {
  switch (u) {
    case UnderWay::RoundStart: return "a round beginning";
    case UnderWay::KeyShuffle: return "S pressed";
    case UnderWay::AutoShuffle: return "a stuck board shuffling itself";
    case UnderWay::LevelDone: return "the level-done panel up";
    case UnderWay::NextLevel: return "the next level fading in";
    case UnderWay::Resume: return "a resumed round unpaused";
    case UnderWay::Pausing: return "P pressed";
    case UnderWay::SettingsOpening: return "the settings opening";
    case UnderWay::TileSetOpening: return "the tile-set chooser opening";
    case UnderWay::MenuOpening: return "the menu opening";
  }
  return "";
}

const char* name(Cover c) {
  switch (c) {
    case Cover::FocusLost: return "focus lost";
    case Cover::Escape: return "Escape";
    case Cover::PauseKey: return "P";
    case Cover::Settings: return "settings";
    case Cover::TileSet: return "tile set";
  }
  return "";
}

class BoardCoverTest : public GameGlobals {
 protected:
  BuiltArchive archive_;  // before the fixture's SetUp loads anything
  std::unique_ptr<GameScreen> screen_;

  GameScreen& begin() {
    gDifficulty = 0;
    screen_ = std::make_unique<GameScreen>(appContext());
    screen_->start();
    EXPECT_TRUE(runUntil(*screen_, [&] { return screen_->state() == Element::Shown && !screen_->isBusy(); }, 200));
    return *screen_;
  }

  void key(platform::Key k) {
    screen_->onKey(k, true);
    screen_->onKey(k, false);
  }

  // A small board at the screen's usual place (the pixel check needs it on
  // the canvas).
  void smallBoard(const boardtest::Picture& rows) {
    boardtest::load(screen_->round.board, rows);
    screen_->round.board.originX = toFixed(40);
    screen_->round.board.originY = toFixed(40);
    screen_->round.board.findMove();
  }

  // Brings the round to the moment the thing under way begins; false when
  // it could not be set up.
  bool bringAbout(UnderWay u) {
    if (u == UnderWay::RoundStart) {
      screen_ = std::make_unique<GameScreen>(appContext());
      screen_->start();
      return screen_->state() == Element::Entering;
    }
    GameScreen& s = begin();
    switch (u) {
      case UnderWay::RoundStart:
        return false;
      case UnderWay::KeyShuffle:
        key(platform::Key::LetterS);
        return s.board->state() == Element::Leaving && s.round.reshufflePending;
      case UnderWay::AutoShuffle:
        // b b go; the c's and d's block each other in a square: stuck.
        smallBoard({"......", ".bbcd.", "...dc.", "......"});
        if (!tapHintPair(s)) return false;
        return runUntil(s, [&] { return s.board->state() == Element::Leaving; }, 40) && s.round.reshufflePending;
      case UnderWay::LevelDone:
      case UnderWay::NextLevel:
        smallBoard({"....", ".aa.", "...."});
        if (!tapHintPair(s)) return false;
        if (!runUntil(s, [&] { return s.levelDonePanel->state() == Element::Shown; }, 200)) return false;
        if (u == UnderWay::LevelDone) return true;
        tap(s, 140, 160);  // the panel's button: on to the next level
        return s.board->state() == Element::Entering;
      case UnderWay::Pausing:
        key(platform::Key::LetterP);
        return s.pauseCover->state() == Element::Entering;
      case UnderWay::SettingsOpening:
        tap(s, kSmallX, kSettingsY);
        return s.settingsPanel->state() == Element::Entering;
      case UnderWay::TileSetOpening:
        tap(s, kSmallX, kTileSetY);
        return s.tileSetPanel->state() == Element::Entering;
      case UnderWay::MenuOpening:
        key(platform::Key::Escape);
        return s.gameMenuPanel->state() == Element::Entering;
      case UnderWay::Resume: {
        std::ostringstream saved;
        s.writeRound(saved);
        screen_ = std::make_unique<GameScreen>(appContext());
        screen_->start();
        std::istringstream in(saved.str());
        screen_->readRound(in);
        GameScreen& r = *screen_;
        if (!runUntil(r, [&] { return r.pauseCover->state() == Element::Shown && !r.isBusy(); }, 200)) return false;
        key(platform::Key::LetterP);
        return r.board->state() == Element::Entering && r.pauseCover->state() == Element::Leaving;
      }
    }
    return false;
  }

  void coverBy(Cover c) {
    GameScreen& s = *screen_;
    switch (c) {
      case Cover::FocusLost:
        s.pauseWhileAway();  // what the screen manager does when the focus goes
        break;
      case Cover::Escape:
        key(platform::Key::Escape);
        break;
      case Cover::PauseKey:
        key(platform::Key::LetterP);
        break;
      case Cover::Settings:
        tap(s, kSmallX, kSettingsY);
        break;
      case Cover::TileSet:
        tap(s, kSmallX, kTileSetY);
        break;
    }
  }

  // A panel that hides the board is coming or standing.
  bool coverComing() const {
    const GameScreen& s = *screen_;
    for (const Element* e : {static_cast<const Element*>(s.pauseCover), static_cast<const Element*>(s.gameMenuPanel),
                             static_cast<const Element*>(s.settingsPanel),
                             static_cast<const Element*>(s.tileSetPanel)}) {
      if (e->state() == Element::Entering || e->state() == Element::Shown) return true;
    }
    return false;
  }

  // The player takes away the panel that stands on top, with its own
  // button (the menu's first: the others' buttons wait for it); false when
  // none stands.
  bool uncoverOne() {
    GameScreen& s = *screen_;
    if (s.gameMenuPanel->state() == Element::Shown) {
      tap(s, kSmallX, kMenuY);
    } else if (s.tileSetPanel->state() == Element::Shown) {
      tap(s, kSmallX, kTileSetY);
    } else if (s.settingsPanel->state() == Element::Shown) {
      tap(s, kSmallX, kSettingsY);
    } else if (s.pauseCover->state() == Element::Shown) {
      key(platform::Key::LetterP);
    } else {
      return false;
    }
    return true;
  }

  // One game frame, then what must hold in every frame: while a panel over
  // the board comes or stands, the board only fades out and the clock
  // stands; once one stands, no pixel of the board is drawn. False (with
  // the failure said) when it does not hold.
  bool frameHolds(const std::string& when) {
    GameScreen& s = *screen_;
    gameFrame(s);
    if (!coverComing() && !s.awayPausePending) return true;
    const int state = s.board->state();
    if (state == Element::Entering || state == Element::Shown) {
      ADD_FAILURE() << when << ": the board is coming back in under a panel (state " << state << ")";
      return false;
    }
    if (s.round.clockRunning) {
      ADD_FAILURE() << when << ": the clock runs under a panel";
      return false;
    }
    if (coverStands() && boardDraws()) {
      ADD_FAILURE() << when << ": the board is drawn behind a standing panel";
      return false;
    }
    return true;
  }

  // A panel over the board stands in full.
  bool coverStands() const {
    const GameScreen& s = *screen_;
    return s.pauseCover->state() == Element::Shown || s.gameMenuPanel->state() == Element::Shown ||
           s.settingsPanel->state() == Element::Shown || s.tileSetPanel->state() == Element::Shown ||
           s.levelDonePanel->state() == Element::Shown;
  }

  // Whether the board puts any pixel on the screen: the screen draws a
  // child that is not Hidden; drawn alone on a plain canvas, does it change
  // anything?
  bool boardDraws() {
    Board& b = *screen_->board;
    if (b.state() == Element::Hidden) return false;
    Canvas canvas(toFixed(240), toFixed(320));
    constexpr uint32_t kPlain = 0x00ff00;
    canvas.clear(kPlain);
    const uint16_t plain = canvas.at(0, 0);
    b.draw(canvas);
    for (int y = 0; y < 320; ++y)
      for (int x = 0; x < 240; ++x)
        if (canvas.at(x, y) != plain) return true;
    return false;
  }
};

TEST_F(BoardCoverTest, NoBoardShowsWhileTheRoundIsCoveredAtAnyFrameOfAnyTransition) {
  const UnderWay underWays[] = {UnderWay::RoundStart,      UnderWay::KeyShuffle,     UnderWay::AutoShuffle,
                                UnderWay::LevelDone,       UnderWay::NextLevel,      UnderWay::Resume,
                                UnderWay::Pausing,         UnderWay::SettingsOpening, UnderWay::TileSetOpening,
                                UnderWay::MenuOpening};
  const Cover covers[] = {Cover::FocusLost, Cover::Escape, Cover::PauseKey, Cover::Settings, Cover::TileSet};
  // Every game frame of the board's fading out and in again (some ten game
  // frames each) and of a panel sliding in or out (twenty), and a few after.
  constexpr int kLastOffset = 24;
  // Long enough for any panel to come in and stand for a while.
  constexpr int kWatchedFrames = 100;
  for (UnderWay u : underWays) {
    int accepted = 0;
    for (Cover c : covers) {
      for (int after = 0; after <= kLastOffset; ++after) {
        const std::string what = std::string(name(u)) + ", " + std::to_string(after) + " frames later " + name(c);
        SCOPED_TRACE(what);
        ASSERT_TRUE(bringAbout(u));
        GameScreen& s = *screen_;
        gameFrames(s, after);
        ASSERT_TRUE(s.roundInProgress());
        coverBy(c);
        // A press the screen refused (a button while something slides), or
        // one that took the panel under way away again, leaves nothing
        // over the board: play simply goes on.
        if (!coverComing() && !s.awayPausePending) continue;
        ++accepted;
        bool holds = true;
        for (int frame = 1; frame <= kWatchedFrames && holds; ++frame)
          holds = frameHolds("covered, frame " + std::to_string(frame));
        if (!holds) continue;
        EXPECT_TRUE(coverStands()) << "a panel stands over the board";
        // The player takes the panels away one by one, each once it stands:
        // the board stays away while any is left, and comes back, in play,
        // when the last one goes.
        for (int panel = 0; holds && panel < 4; ++panel) {
          for (int frame = 1; holds && frame <= 100 && s.isBusy(); ++frame)
            holds = frameHolds("uncovering, frame " + std::to_string(frame));
          if (!holds || !uncoverOne()) break;
          for (int frame = 1; holds && frame <= 3; ++frame)
            holds = frameHolds("panel " + std::to_string(panel) + " taken away, frame " + std::to_string(frame));
        }
        if (!holds) continue;
        EXPECT_FALSE(coverComing()) << "every panel could be taken away";
        if (s.levelDonePanel->state() != Element::Hidden) continue;  // it waits for its own button
        EXPECT_TRUE(runUntil(s, [&] { return s.board->state() == Element::Shown && !s.isBusy(); }, 200))
            << "the board comes back once nothing covers it";
        gameFrame(s);
        EXPECT_TRUE(s.round.clockRunning) << "the round is in play again";
      }
    }
    EXPECT_GT(accepted, kLastOffset) << name(u) << ": the covers were taken";
  }
}

// After a cover that came during a shuffle, the board comes back, shuffled,
// as soon as the player takes the cover away, and play goes on.
TEST_F(BoardCoverTest, TheShuffledBoardComesBackWhenTheCoverGoes) {
  struct Case {
    const char* name;
    Cover cover;
  };
  for (const Case& c : {Case{"focus lost, then P", Cover::FocusLost}, Case{"Escape, then Escape", Cover::Escape}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(bringAbout(UnderWay::KeyShuffle));
    GameScreen& s = *screen_;
    gameFrame(s);
    const boardtest::Snapshot before = boardtest::snapshot(s.round.board);
    coverBy(c.cover);
    ASSERT_TRUE(runUntil(s, [&] { return coverStands() && !s.isBusy(); }, 200));
    EXPECT_FALSE(s.round.reshufflePending) << "the shuffle was made behind the cover";
    EXPECT_NE(boardtest::snapshot(s.round.board).grid, before.grid);
    key(c.cover == Cover::FocusLost ? platform::Key::LetterP : platform::Key::Escape);
    ASSERT_TRUE(runUntil(s, [&] { return s.board->state() == Element::Shown && !s.isBusy(); }, 200));
    const int units = s.round.remaining;
    gameFrames(s, 200);
    EXPECT_LT(s.round.remaining, units) << "the clock runs again";
  }
}

}  // namespace
