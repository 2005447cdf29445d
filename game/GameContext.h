// GameContext: all that the game's screens, panels and buttons take from
// the program that runs them, handed to each at construction: the media
// their pictures come from, the player's settings, the sound effects, the
// music, the folder of the saves. The program (app/) keeps these and
// answers for them; nothing under game/, screens/ or scores/ reaches the
// program any other way (screens ask for other screens through their
// ScreenHost).
#pragma once

#include <cstdint>
#include <filesystem>

#include "media/Media.h"

class MusicPlayer;

class GameContext {
 public:
  // The player's settings where the program keeps them: read and changed
  // in place, written to ScoreList.sav by the score table.
  struct Settings {
    int& difficulty;   // 0, 1, 2: the main menu's choice, taken by the next round
    int& tileSet;      // 0..5
    bool& soundOn;
    bool& musicOn;
    uint32_t& volume;  // 0..0xffff
  };

  virtual ~GameContext() = default;

  // The platform and kelo.dat's reader, as they stand now.
  virtual Media media() const = 0;
  virtual Settings settings() = 0;
  // Plays sound effect 1..7 when the sound is on.
  virtual void playSound(int effect) = 0;
  // The music; none before the program's media are set up.
  virtual MusicPlayer* music() = 0;
  // The folder of kelo.sav, ScoreList.sav and PlayerName.sav, with its
  // trailing separator; empty when there is nowhere to save.
  virtual std::filesystem::path saveFolder() = 0;
  // The running round's score changed: the program's copy of it follows.
  virtual void showRoundScore(int32_t score) = 0;
};
