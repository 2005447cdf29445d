// SdlPlatform: the game on a Linux desktop through SDL2. One window shows
// the canvas through a streaming RGB565 texture, turned for landscape
// unless asked for portrait and scaled by a whole number; F11 toggles full
// screen. The left mouse button and the first finger on a touch screen are
// the pen; closing the window, SIGINT, SIGTERM and SIGHUP deactivate the
// program, and a lost X display has the program's last save run before
// Xlib ends the process; focus changes suspend and resume the display.
// Keys and the buttons of any game controller plugged in (before or while
// the game runs) reach the game as its own key codes, arrows turned with
// the view. The window starts as the player left it (full screen, size), as
// kept in the settings file beside the saves, unless --scale asks for a size.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Platform.h"
#include "platform/SettingsFile.h"
#include "platform/posix/SignalWatch.h"
#include "platform/posix/GameFolders.h"
#include "platform/posix/SingleInstance.h"
#include "platform/sdl/DisplayLossWatch.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/WindowView.h"

namespace platform {

class SdlPlatform : public Platform {
 public:
  // scale 0: the largest that fits the desktop, at least 2.
  SdlPlatform(int scale, bool portrait);
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  // The saves go to a scratch folder of the run's own, removed at the end
  // (the game playing itself must not touch the player's saves).
  void keepSavesApart() { savesApart_ = true; }

  bool claimInstance() override;
  bool openWindow() override;
  bool pollEvent(Event& event) override;
  void waitForEvent(uint32_t timeoutMs) override;
  uint32_t tick() override { return SDL_GetTicks(); }
  void sleepMs(uint32_t ms) override { SDL_Delay(ms); }
  std::filesystem::path executablePath() override;
  std::filesystem::path dataFolder() override;
  std::filesystem::path saveFolder() override;
  void messageBox(const std::string& text) override;
  void present(const uint16_t* pixels) override;
  void suspendDisplay() override {}
  void resumeDisplay() override { stale_ = true; }
  bool pacesLogo() const override { return true; }
  void playEffect(const std::filesystem::path& file) override;
  void loadEffect(const std::filesystem::path& file) override;
  std::unique_ptr<WaveOut> openWaveOut(const WaveFormat& format) override;
  void setVolume(uint32_t volume) override;
  HttpResponse httpGet(const std::string& url, std::size_t maxBytes) override;
  HttpResponse httpGetWithin(const std::string& url, std::size_t maxBytes, const HttpLimit& limit) override;
  HttpResponse httpPostWithin(const std::string& url, const std::string& contentType, std::span<const uint8_t> body,
                              std::size_t maxBytes, const HttpLimit& limit) override;

  // kelo.conf beside the saves, the settings the game keeps; empty when
  // there is nowhere to keep them.
  std::filesystem::path settingsFile();

  // What to save when the X display is lost (Xlib then ends the process):
  // watched from the window's opening on. Set before openWindow.
  void setSaveOnDisplayLoss(std::function<void()> save) { saveOnDisplayLoss_ = std::move(save); }

  // --- for tests and tools -------------------------------------------------
  const WindowView& view() const { return view_; }
  SDL_Window* window() const { return window_; }
  // Reads what the window shows, as 0xAARRGGBB; false without a window.
  bool readPixels(std::vector<uint32_t>& pixels, int& width, int& height);
  // Counts texture uploads (one a present).
  uint64_t uploads() const { return uploads_; }
  // Counts the times the window was drawn from the uploaded canvas.
  uint64_t redraws() const { return redraws_; }
  // Game controllers open now (plugged in and recognised).
  std::size_t controllers() const { return controllers_.size(); }

 private:
  // SDL event -> game event; false for events the game never sees.
  bool translate(const SDL_Event& sdl, Event& event);
  // A window position (mouse) -> canvas pixel.
  void penFromWindow(int x, int y, Event& event);
  void toggleFullScreen();
  // Tells the window manager the smallest size the picture fits in.
  void keepMinimumSize();
  // The window's icon, from kelo.png beside the data; none when it is missing.
  void setIcon();
  // Hot-plug: opens a controller SDL has just recognised / closes one gone.
  void openController(int deviceIndex);
  void closeController(SDL_JoystickID id);
  // Clears the window and shows the texture at the current layout.
  void redraw();
  // The window's size, scale and full screen, written to the settings file
  // a moment after they last changed (a drag resizes many times) and at the end.
  // resized: the window's size changed (else only full screen did).
  void noteWindowChange(bool resized);
  void saveWindowSettings();

  int requestedScale_ = 0;
  WindowView view_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;     // viewWidth x viewHeight, RGB565, streaming
  bool videoStarted_ = false;          // SDL's video subsystem is ours to shut
  bool controllersStarted_ = false;    // SDL's game controller subsystem is ours to shut
  std::vector<SDL_GameController*> controllers_;  // open controllers, in plug-in order
  bool stale_ = true;                  // the window must be drawn anew (at the next poll or present)
  bool deactivated_ = false;           // the deactivation was delivered (only once)
  SDL_FingerID finger_ = 0;            // the touch that acts as the pen
  bool fingerDown_ = false;
  uint64_t uploads_ = 0;
  uint64_t redraws_ = 0;
  // For scripts/measure.sh: with KELO_COUNT_PRESENTS_FROM=MS set, the
  // presents from MS after the window opened are counted and printed on
  // stderr at the end.
  long countFrom_ = -1;
  uint32_t openedAt_ = 0;
  uint64_t counted_ = 0;
  // For scripts/measure.sh: with KELO_REPORT_FIRST_PRESENT set, the first
  // present prints "first-present NS" (the monotonic clock) on stderr.
  bool reportFirstPresent_ = false;
  SingleInstance instance_;
  SignalWatch signals_;                // SIGTERM, SIGINT, SIGHUP: from construction on
  std::unique_ptr<GameFolders> folders_;  // made at the first question
  bool savesApart_ = false;            // folders_ keeps the saves apart
  SettingsFile settings_;              // kelo.conf as read at the window's opening
  int windowedWidth_ = 0;              // the window's size out of full screen, in points
  int windowedHeight_ = 0;
  int windowedScale_ = 0;              // the picture's scale there
  bool windowChanged_ = false;         // not yet written to the settings file
  uint32_t windowChangedAt_ = 0;       // tick of the last change
  bool settingsWarned_ = false;        // a failed write was said once
  std::unique_ptr<SdlAudio> audio_;    // made with the window, after the instance check
  std::function<void()> saveOnDisplayLoss_;        // the program's last save, set by its entry point
  std::unique_ptr<DisplayLossWatch> displayWatch_;  // on X11: runs it when the server is gone
};

}  // namespace platform
