// HeadlessPlatform: the game without a window, for tests and automation.
// Time is a virtual millisecond clock that moves only when the program
// waits or sleeps, so a run is the same on every machine; or, on request,
// the real clock, so the frame loop runs at its real pace beside real
// servers and its frame gaps can be measured. Pen events, keys and
// the closing of the window come from a script (or from a test; for the
// kelo process also from SIGTERM, SIGINT and SIGHUP); every
// presented frame that differs from the one before is kept as a hash with
// its tick and how often it was presented (a bounded history of the latest
// changes), the last one in full (all changes in full on request), and
// `shot` writes the last one as PNG.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/HeadlessScript.h"
#include "platform/headless/ScriptRunner.h"
#include "platform/posix/SignalWatch.h"
#include "platform/posix/GameFolders.h"
#include "platform/posix/SingleInstance.h"

namespace platform {

struct HeadlessConfig {
  std::filesystem::path home;          // program folder; empty: the executable's own
  uint32_t startTick = 0;              // the virtual clock's first reading
  std::vector<ScriptCommand> script;   // run in order; its end closes the window
  bool keepFrames = false;             // keep a full copy of every changed frame
  std::size_t historyLimit = 4096;     // changed frames kept at least (older ones are dropped)
  bool catchSignals = false;           // SIGTERM, SIGINT, SIGHUP close the window (the kelo process)
  bool realTime = false;               // the real clock: waits and sleeps take their time
  bool closeAtScriptEnd = true;        // false: after the script the run goes on until it ends itself
  bool keepSavesApart = false;         // saves go to a scratch folder of the run, not the program folder
};

class HeadlessPlatform : public Platform {
 public:
  static constexpr int kWidth = 240;
  static constexpr int kHeight = 320;

  explicit HeadlessPlatform(HeadlessConfig config = {});
  ~HeadlessPlatform() override;

  bool claimInstance() override;
  bool openWindow() override { return true; }
  bool pollEvent(Event& event) override;
  void waitForEvent(uint32_t timeoutMs) override;
  void gameFrameDone() override;
  uint32_t tick() override;
  void sleepMs(uint32_t ms) override;
  void restUntilEvent(uint32_t firstFrameMs, uint32_t periodMs, uint32_t timeoutMs) override;
  void gameFramesSkipped(uint32_t count) override;
  std::filesystem::path executablePath() override;
  std::filesystem::path dataFolder() override;
  std::filesystem::path saveFolder() override;
  void warn(const std::string& line) override;
  void messageBox(const std::string& text) override;
  void present(const uint16_t* pixels) override;
  void suspendDisplay() override { ++suspends_; }
  void resumeDisplay() override { ++resumes_; }
  bool pacesLogo() const override { return false; }
  void playEffect(const std::filesystem::path& file) override;
  void loadEffect(const std::filesystem::path& file) override { audio_.loadEffect(file); }
  std::unique_ptr<WaveOut> openWaveOut(const WaveFormat& format) override;
  void setVolume(uint32_t volume) override;
  HttpResponse httpGet(const std::string& url, std::size_t maxBytes) override;
  HttpResponse httpGetWithin(const std::string& url, std::size_t maxBytes, const HttpLimit& limit) override;
  HttpResponse httpPostWithin(const std::string& url, const std::string& contentType, std::span<const uint8_t> body,
                              std::size_t maxBytes, const HttpLimit& limit) override;
  bool virtualClock() const override { return !config_.realTime; }

  // --- for tests ---------------------------------------------------------
  // Delivered before the script's next command.
  void queueEvent(const Event& event) { script_.queue(event); }
  // 64-bit FNV-1a over the pixels four at a time, as kept for every change.
  static uint64_t hashFrame(const uint16_t* pixels);

  // The history of changes, oldest first: the hash of each presented frame
  // that differs from the one before, the tick of its first present, and
  // how many presents in a row showed it. At most twice historyLimit.
  const std::vector<uint64_t>& frameHashes() const { return frameHashes_; }
  const std::vector<uint32_t>& presentTicks() const { return presentTicks_; }
  const std::vector<uint32_t>& presentRepeats() const { return presentRepeats_; }
  // Changed frames in full, with keepFrames (parallel to frameHashes).
  const std::vector<std::vector<uint16_t>>& frames() const { return frames_; }
  // Every present, changed or not.
  uint64_t presents() const { return presents_; }
  const std::vector<uint16_t>& lastFrame() const { return lastFrame_; }  // empty before the first present
  uint64_t gameFrames() const { return gameFrames_; }
  uint64_t waits() const { return waits_; }
  int suspends() const { return suspends_; }
  int resumes() const { return resumes_; }
  const std::vector<std::string>& messages() const { return messages_; }
  const std::vector<std::string>& warnings() const { return warnings_; }
  // A `shot` could not be written.
  bool failed() const { return failed_; }
  HeadlessAudio& audio() { return audio_; }

 private:
  // A `shot`: the last frame (black before the first) as PNG.
  void takeShot(const ScriptCommand& command);
  // The folders, made at the first question.
  GameFolders& folders();

  HeadlessConfig config_;
  uint32_t now_ = 0;                        // the virtual clock, ms (real time: its last reading)
  std::chrono::steady_clock::time_point started_;  // real time: the clock's zero
  uint64_t gameFrames_ = 0;
  uint64_t waits_ = 0;                      // waitForEvent calls
  ScriptRunner script_;                     // the script, and the events waiting for pollEvent
  std::vector<uint64_t> frameHashes_;       // one per change
  std::vector<uint32_t> presentTicks_;      // the clock at its first present
  std::vector<uint32_t> presentRepeats_;    // presents in a row that showed it
  std::vector<std::vector<uint16_t>> frames_;  // with keepFrames
  uint64_t presents_ = 0;
  std::vector<uint16_t> lastFrame_;
  int suspends_ = 0;
  int resumes_ = 0;
  std::vector<std::string> messages_;       // message boxes shown
  std::vector<std::string> warnings_;       // lines said on the error stream
  bool failed_ = false;
  HeadlessAudio audio_;
  SingleInstance instance_;
  std::unique_ptr<SignalWatch> signals_;    // with catchSignals
  std::unique_ptr<GameFolders> folders_;    // made at the first question
};

}  // namespace platform
