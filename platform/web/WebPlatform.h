// WebPlatform: the game in a browser page (WebAssembly). The canvas is
// drawn into the page's <canvas>, turned and scaled by whole numbers as in
// the desktop window; the pen comes from the mouse and the first finger,
// keys as on the desktop; effects and the looping music play through Web
// Audio (the music fetched after the first frame); the save folder
// is kept in the browser's IndexedDB; a hidden page is a lost focus. The
// page's thread is the browser's: the program runs a step at a time, and
// between steps the page waits (a timer, woken sooner by an event) while
// it draws and takes the player's input. The page side lives in
// kelo-library.js; this class holds what C++ decides.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/sdl/WindowView.h"
#include "platform/headless/HeadlessScript.h"
#include "platform/headless/ScriptRunner.h"

namespace platform {

class WebPlatform : public Platform {
 public:
  // The folders of the page's file system: the packed data, and the save
  // folder backed by IndexedDB.
  static constexpr const char* kDataFolder = "/kelo";
  static constexpr const char* kSaveFolder = "/kelo-save";
  static constexpr const char* kScriptSaveFolder = "/kelo-script";

  // `portrait`: the view the game starts in; with `followPageShape` it
  // turns whenever the page changes between upright and wide.
  WebPlatform(bool portrait, bool followPageShape);
  // Played by a headless script instead of the page's pen and keys: the
  // virtual clock, the headless driver's rules, the saves in a scratch
  // folder of the page's memory (nothing of the player's is touched).
  void playScript(std::vector<ScriptCommand> commands);

  // The next step of the program comes after `ms` milliseconds (0: as soon
  // as the browser has had a turn), or as soon as an event comes when
  // `eventWakes`; the page calls kelo_web_step then. A script's virtual
  // clock needs no such wait.
  void stepAfter(uint32_t ms, bool eventWakes);
  // The game comes to rest, perhaps for a long time: what its last frames
  // wrote is copied to IndexedDB now, not at some later frame.
  void comeToRest();

  bool openWindow() override;
  bool pollEvent(Event& event) override;
  // The page's thread never waits for an event (the page waits between
  // steps); a script's virtual clock moves on.
  void waitForEvent(uint32_t timeoutMs) override;
  void gameFrameDone() override;
  void restUntilEvent(uint32_t firstFrameMs, uint32_t periodMs, uint32_t timeoutMs) override;
  void gameFramesSkipped(uint32_t count) override;
  bool virtualClock() const override { return script_ != nullptr; }
  uint32_t tick() override;
  // A script's clock moves on; otherwise the time is spent on the page's
  // thread (the program's own waits come between its steps, not here).
  void sleepMs(uint32_t ms) override;
  std::filesystem::path executablePath() override;
  std::filesystem::path dataFolder() override;
  std::filesystem::path saveFolder() override;
  void warn(const std::string& line) override;
  std::string loginName() override { return {}; }
  void messageBox(const std::string& text) override;
  void present(const uint16_t* pixels) override;
  void suspendDisplay() override {}
  void resumeDisplay() override {}
  bool pacesLogo() const override { return !script_; }
  void playEffect(const std::filesystem::path& file) override;
  void loadEffect(const std::filesystem::path& file) override;
  std::unique_ptr<WaveOut> openWaveOut(const WaveFormat& format) override;
  void setVolume(uint32_t volume) override;
  HttpResponse httpGet(const std::string& url, std::size_t maxBytes) override;
  HttpResponse httpGetWithin(const std::string& url, std::size_t maxBytes, const HttpLimit& limit) override;
  // A synchronous request from the exchange's thread (a worker), as the GET.
  HttpResponse httpPostWithin(const std::string& url, const std::string& contentType, std::span<const uint8_t> body,
                              std::size_t maxBytes, const HttpLimit& limit) override;

  // What the page's tests read: the canvas as first and as last presented
  // (240 x 320 RGB565, unturned), and the game frames run so far.
  const uint16_t* firstPixels() const { return firstPixels_.data(); }
  const uint16_t* lastPixels() const { return lastPixels_.data(); }
  uint32_t gameFrames() const { return gameFrames_; }
  // The canvas a script's `shot` kept under `name`; null when none.
  const uint16_t* shotPixels(const std::string& name) const;

 private:
  // The page's cap on an answer's body.
  static int capOf(std::size_t maxBytes);
  // One request within `limit`: `send` makes it with the milliseconds left
  // (0: no limit) and answers the page's body from malloc, or null.
  static HttpResponse requestWithin(const HttpLimit& limit,
                                    const std::function<char*(int timeoutMs, int* status, int* length)>& send);

  // Draws the last canvas presented into the page, turned as the view is.
  void showLastCanvas();
  // The page changed its shape: the view turns with it.
  void turnView(bool portrait);

  // A script's `shot`: the canvas as last presented (black before the
  // first) kept under the command's file name.
  void keepShot(const ScriptCommand& command);

  std::unique_ptr<ScriptRunner> script_;  // null: the player plays
  uint32_t scriptNow_ = 0;             // a script's virtual clock, ms from 0, moved only by sleeps
  std::map<std::string, std::vector<uint16_t>> shots_;  // what `shot` kept, by the name the script gave
  bool followPageShape_ = false;    // the page's query named no view
  WindowView view_;                 // turning and scale of the page's canvas
  std::vector<uint16_t> viewPixels_;  // the canvas turned as the view shows it
  std::vector<uint16_t> firstPixels_;  // the first canvas presented (empty before)
  std::vector<uint16_t> lastPixels_;   // the last canvas presented
  uint32_t gameFrames_ = 0;         // game frames run, as the headless driver counts them
  uint32_t lastSyncTick_ = 0;       // when the save folder was last copied to IndexedDB
  bool syncOwed_ = false;           // a frame ran since the last copy began
  bool syncAfterHide_ = false;      // a hidden page was handed to the game: copy once it is handled
};

}  // namespace platform
