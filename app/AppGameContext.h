// AppGameContext: the program's answer to what its game asks (see
// GameContext): the media from gInstance and gArchive, the settings in
// gDifficulty, gTileSet, gSoundOn, gMusicOn and gVolume, the effects
// through playSound, the music in gMusic, the save folder, gScore as the
// copy of the round's score. Every answer reads the globals as they stand,
// so one context serves the whole program: appContext().
#pragma once

#include "game/GameContext.h"

class AppGameContext : public GameContext {
 public:
  Media media() const override;
  Settings settings() override;
  void playSound(int effect) override;
  MusicPlayer* music() override;
  std::filesystem::path saveFolder() override;
  void showRoundScore(int32_t score) override;
};

// The program's one context, handed to every screen and element it builds.
GameContext& appContext();
