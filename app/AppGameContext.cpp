// AppGameContext: see AppGameContext.h.
#include "app/AppGameContext.h"

#include "app/Globals.h"
#include "app/Sound.h"
#include "media/NumberImage.h"

Media AppGameContext::media() const { return appMedia(); }

GameContext::Settings AppGameContext::settings() {
  // The globals are read anew on each call, so a setting changed since the last call shows at
  // once.
  return Settings{gDifficulty, gTileSet, gSoundOn, gMusicOn, gVolume};
}

void AppGameContext::playSound(int effect) { ::playSound(effect); }

MusicPlayer* AppGameContext::music() { return gMusic; }

std::filesystem::path AppGameContext::saveFolder() { return getSaveFolder(); }

void AppGameContext::showRoundScore(int32_t score) {
  // While gScore is null the score is not copied anywhere.
  if (gScore) gScore->setValue(score);
}

GameContext& appContext() {
  // A function-local static is built on the first call, and every later call returns that same
  // object.
  static AppGameContext context;
  return context;
}
