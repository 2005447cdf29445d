// The whole program on the headless platform with a bot beside it: the bot
// is called after every game frame and taps or closes the window as a
// player would; gameOnScreen() finds the round it plays.
#pragma once

#include <functional>
#include <utility>

#include "app/Globals.h"
#include "app/ScreenManager.h"
#include "game/GameScreen.h"
#include "platform/headless/HeadlessPlatform.h"

namespace bottest {

class BotPlatform : public platform::HeadlessPlatform {
 public:
  using Player = std::function<void(BotPlatform&)>;
  BotPlatform(platform::HeadlessConfig config, Player player)
      : HeadlessPlatform(std::move(config)), player_(std::move(player)) {}
  void gameFrameDone() override {
    HeadlessPlatform::gameFrameDone();
    player_(*this);
  }
  void tapAt(int x, int y) {
    queueEvent(platform::Event{platform::EventKind::PenDown, 0, x, y});
    queueEvent(platform::Event{platform::EventKind::PenUp, 0, x, y});
  }
  void close() { queueEvent(platform::Event{platform::EventKind::Activate, 0, 0, 0}); }

 private:
  Player player_;
};

// The game screen while it is the one shown, else none.
inline GameScreen* gameOnScreen() {
  if (!gScreenManager || gScreenManager->current() != gScreenManager->screen(ScreenManager::kGame)) return nullptr;
  return gScreenManager->gameScreen();
}

}  // namespace bottest
