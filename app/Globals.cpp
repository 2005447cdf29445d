// The game's shared globals; see Globals.h.
#include "app/Globals.h"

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
int gTileSet = 0;
bool gSoundOn = false;
bool gMusicOn = false;
uint32_t gVolume = 0;
int gNextScreen = 0;
bool gScreenChangePending = false;
uint32_t gLastTick = 0;

// The Media is built anew on each call from the pointers as they stand.
Media appMedia() { return Media{gInstance, gArchive}; }

std::filesystem::path getProgramFolder() {
  // Without a platform there is no folder to give: the path is empty, with no separator.
  if (!gInstance) return {};
  std::filesystem::path folder = gInstance->executablePath().parent_path();
  // Always end with the separator so callers can append a file name.
  folder /= "";
  return folder;
}

std::filesystem::path getDataFolder() {
  if (!gInstance) return {};
  std::filesystem::path folder = gInstance->dataFolder();
  // Appending an empty name adds the trailing separator, so "dir" becomes "dir/" on POSIX.
  folder /= "";
  return folder;
}

std::filesystem::path getSaveFolder() {
  if (!gInstance) return {};
  std::filesystem::path folder = gInstance->saveFolder();
  // An empty save folder stays empty. Appending to it would leave a lone separator, which names
  // the root.
  if (folder.empty()) return {};
  folder /= "";
  return folder;
}
