// The game's shared globals and scoring helpers; see Globals.h.
#include "app/Globals.h"

#include "media/NumberImage.h"
#include "platform/Platform.h"

platform::Platform* gInstance = nullptr;
Display* gDisplay = nullptr;
FrameTimer* gFrameTimer = nullptr;
VexomZip* gArchive = nullptr;
ScreenManager* gScreenManager = nullptr;
MusicPlayer* gMusic = nullptr;
NumberImage* gScore = nullptr;

bool gActive = false;
bool gRunning = false;
Fixed gPenX = 0;
Fixed gPenY = 0;
int gDifficulty = 0;
int gLevel = 0;
int gTileSet = 0;
bool gSoundOn = false;
bool gMusicOn = false;
uint32_t gVolume = 0;
int gNextScreen = 0;
bool gScreenChangePending = false;
bool gClockRunning = false;
uint32_t gLastTick = 0;

Media appMedia() { return Media{gInstance, gArchive}; }

std::filesystem::path getProgramFolder() {
  if (!gInstance) return {};
  std::filesystem::path folder = gInstance->executablePath().parent_path();
  // Always end with the separator so callers can append a file name.
  folder /= "";
  return folder;
}

std::filesystem::path getDataFolder() {
  if (!gInstance) return {};
  std::filesystem::path folder = gInstance->dataFolder();
  folder /= "";
  return folder;
}

std::filesystem::path getSaveFolder() {
  if (!gInstance) return {};
  std::filesystem::path folder = gInstance->saveFolder();
  if (folder.empty()) return {};
  folder /= "";
  return folder;
}

void addScore(int points) {
  if (gScore) gScore->setValue(gScore->value() + points);
}

int pairPoints() {
  switch (gDifficulty) {
    case 0: return 3;
    case 1: return gLevel + 5;
    case 2: return 2 * gLevel + 15;
    default: return 0;
  }
}

int timeBonusPerUnit() {
  switch (gDifficulty) {
    case 0: return 3;
    case 1: return 2 * (gLevel + 5);
    case 2: return 4 * (gLevel + 5);
    default: return 0;
  }
}
