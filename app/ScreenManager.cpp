// ScreenManager: placeholder until the screens land. Shows the background
// picture 101 and ends the program on deactivation; everything else waits.
#include "app/ScreenManager.h"

#include <memory>

#include "app/Globals.h"
#include "media/Canvas.h"
#include "media/Image.h"

namespace {
// The one manager's canvas (the real manager keeps it as a field).
std::unique_ptr<Canvas> frameCanvas;
}  // namespace

ScreenManager::ScreenManager() {
  frameCanvas = std::make_unique<Canvas>(toFixed(240), toFixed(320));
  Image background(101, gArchive);
  frameCanvas->blit(0, 0, toFixed(background.width()), toFixed(background.height()), &background, 0, 0, kNoKey);
}

ScreenManager::~ScreenManager() { frameCanvas.reset(); }

void ScreenManager::createScreens() {}
void ScreenManager::tick(uint32_t) {}
void ScreenManager::draw() {}
void ScreenManager::onPenDown() {}
void ScreenManager::onPenUp() {}
void ScreenManager::onPenMove() {}
bool ScreenManager::resumeSavedRound() { return false; }
void ScreenManager::saveRound() {}
void ScreenManager::onDeactivate() { gRunning = false; }
Canvas& ScreenManager::canvas() { return *frameCanvas; }

void requestScreen(int index) {
  gNextScreen = index;
  gScreenChangePending = true;
}
void saveRound() {}
void hideBoard() {}
void showBoard() {}
int currentScore() { return 0; }
int lowestHighScore() { return 0; }
void addHighScore(const char16_t*, uint32_t) {}
