// A stand-in platform for the shell's tests: a virtual clock, a program
// folder of the test's choosing, and every presented frame handed to the
// test. Installed as gInstance while it lives.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "platform/Platform.h"

namespace uitest {

class FakePlatform : public platform::Platform {
 public:
  explicit FakePlatform(std::filesystem::path folder) : folder_(std::move(folder)) {
    previous_ = gInstance;
    gInstance = this;
  }
  ~FakePlatform() override { gInstance = previous_; }

  bool paces = false;              // what pacesLogo answers
  uint32_t clock = 1000;           // the virtual millisecond tick
  uint32_t presentCostMs = 0;      // the clock moves this much per present
  int presents = 0;
  std::vector<uint32_t> sleeps;    // every sleepMs, in order
  std::vector<std::string> messages;
  std::function<void(const uint16_t*)> onPresent;  // sees each frame

  bool openWindow() override { return true; }
  bool pollEvent(platform::Event&) override { return false; }
  void waitForEvent(uint32_t) override {}
  uint32_t tick() override { return clock; }
  void sleepMs(uint32_t ms) override {
    sleeps.push_back(ms);
    clock += ms;
  }
  std::filesystem::path executablePath() override { return folder_ / "kelo"; }
  void messageBox(const std::string& text) override { messages.push_back(text); }
  void present(const uint16_t* pixels) override {
    ++presents;
    clock += presentCostMs;
    if (onPresent) onPresent(pixels);
  }
  void suspendDisplay() override {}
  void resumeDisplay() override {}
  bool pacesLogo() const override { return paces; }
  void playEffect(const std::filesystem::path&) override {}
  std::unique_ptr<platform::WaveOut> openWaveOut(const platform::WaveFormat&) override { return nullptr; }
  void setVolume(uint32_t) override {}
  platform::HttpResponse httpGet(const std::string&, std::size_t) override { return {}; }

 private:
  std::filesystem::path folder_;
  platform::Platform* previous_ = nullptr;
};

}  // namespace uitest
