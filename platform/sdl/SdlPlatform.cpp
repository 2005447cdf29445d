// SdlPlatform: see SdlPlatform.h.
#include "platform/sdl/SdlPlatform.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/CurlHttp.h"
#include "platform/sdl/SdlKeys.h"
#include "platform/Png.h"

namespace platform {

namespace {

// Room left on the desktop for the window's frame and title bar.
constexpr int kDecorations = 64;
// A window resized by a drag settles before its size is written.
constexpr uint32_t kSettleMs = 500;

// "WIDTHxHEIGHT" as two whole numbers; false for anything else.
bool readSize(const std::string& text, int& width, int& height) {
  const std::size_t x = text.find('x');
  if (x == std::string::npos || x == 0 || x + 1 >= text.size() || text.size() > 11) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (i != x && (text[i] < '0' || text[i] > '9')) return false;
  width = std::atoi(text.substr(0, x).c_str());
  height = std::atoi(text.substr(x + 1).c_str());
  return width > 0 && height > 0;
}

// The display variables SDL looks at, for the line that says why there is
// no window.
std::string displayNames() {
  std::string text;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = SDL_getenv(name);
    if (!text.empty()) text += ", ";
    text += name;
    text += value && *value ? std::string("=") + value : std::string(" is not set");
  }
  return text;
}

// SDL's drivers that show nothing: no player would see the game.
bool isWindowless(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                    std::strcmp(driver, "evdev") == 0);
}

// Starts SDL's video. A driver named in SDL_VIDEODRIVER is SDL's to try;
// otherwise each driver in SDL's order but those that cannot show this
// player a window: the window-less ones, and Wayland without a runtime
// folder to find its display in (its library would first write its own
// complaint on stderr).
bool startVideo() {
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (asked && *asked) return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  const bool waylandReachable = (runtime && *runtime) || (wayland && *wayland == '/');
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* name = SDL_GetVideoDriver(i);
    if (!name || isWindowless(name)) continue;
    if (std::strcmp(name, "wayland") == 0 && !waylandReachable) continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, name);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  }
  return false;
}

}  // namespace

SdlPlatform::SdlPlatform(int scale, bool portrait) : requestedScale_(scale), view_(portrait) {
  if (const char* from = std::getenv("KELO_COUNT_PRESENTS_FROM")) countFrom_ = std::atol(from);
  reportFirstPresent_ = std::getenv("KELO_REPORT_FIRST_PRESENT") != nullptr;
}

SdlPlatform::~SdlPlatform() {
  if (countFrom_ >= 0 && window_) std::cerr << "presents " << counted_ << "\n";
  if (windowChanged_) saveWindowSettings();
  displayWatch_.reset();
  instance_.onRaiseRequest(nullptr);
  audio_.reset();
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  for (SDL_GameController* controller : controllers_) SDL_GameControllerClose(controller);
  if (controllersStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlPlatform::claimInstance() {
  // A raise request wakes the event wait with an event of no meaning to
  // the game; pollEvent then sees the request.
  instance_.onRaiseRequest([] {
    SDL_Event wake;
    SDL_zero(wake);
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
  });
  // Keyed on the save folder: an installed copy and one in ~/.local that
  // both save in $XDG_DATA_HOME/kelo are one game. A game playing itself
  // saves in a scratch folder of its own and writes nothing of the
  // player's: it is no copy of the player's game and runs beside it.
  if (savesApart_) return true;
  if (!folders_) folders_ = std::make_unique<GameFolders>(executablePath().parent_path());
  return instance_.claim(folders_->instanceFolder());
}

std::filesystem::path SdlPlatform::executablePath() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) return self;
  // Without /proc, SDL's idea of our folder still finds the data.
  char* base = SDL_GetBasePath();
  std::filesystem::path folder = base ? base : ".";
  SDL_free(base);
  return folder / "kelo";
}

std::filesystem::path SdlPlatform::dataFolder() {
  if (!folders_) folders_ = std::make_unique<GameFolders>(executablePath().parent_path());
  return folders_->dataFolder();
}

std::filesystem::path SdlPlatform::settingsFile() {
  if (!folders_) folders_ = std::make_unique<GameFolders>(executablePath().parent_path());
  return folders_->settingsFile();
}

std::filesystem::path SdlPlatform::saveFolder() {
  if (!folders_) folders_ = std::make_unique<GameFolders>(executablePath().parent_path());
  if (savesApart_) folders_->keepSavesApart();
  return folders_->saveFolder();
}

bool SdlPlatform::openWindow() {
  // Whole pixels only: a blurred tile edge would lie about where a tile ends.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // Touch and mouse are told apart here, not by SDL's imitations of each other.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // The signals that end the game are ours (SignalWatch), SIGHUP included.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (!startVideo()) {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && *asked)
      std::cerr << "kelo: cannot open a window: " << SDL_GetError() << "\n";
    else
      std::cerr << "kelo: cannot open a window: no display answers (" << displayNames() << ")\n";
    return false;
  }
  videoStarted_ = true;
  // SDL falls back on its window-less drivers when no display answers; a
  // game nobody can see is no game, unless they were asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const bool windowless = isWindowless(driver);
  if (windowless && (!asked || !*asked)) {
    std::cerr << "kelo: cannot open a window: no display answers (" << displayNames() << ")\n";
    return false;
  }
  // Logging out with the game open takes the X server away; Xlib then ends
  // the process at once. The round and the scores are saved first.
  if (driver && std::strcmp(driver, "x11") == 0) {
    displayWatch_ = std::make_unique<DisplayLossWatch>([this] {
      if (saveOnDisplayLoss_) saveOnDisplayLoss_();
    });
  }
  SDL_Rect area{0, 0, 640, 480};
  // The window-less drivers have no screen to fit: the scale asked for stays.
  bool known = SDL_GetDisplayUsableBounds(0, &area) == 0 && !windowless;
  // As the player left it, unless the command line asks for a scale.
  settings_ = SettingsFile(settingsFile());
  settings_.load();
  const bool fullScreen = settings_.get("full-screen").value_or("no") == "yes";
  int keptWidth = 0, keptHeight = 0;
  const bool keptSize = requestedScale_ <= 0 && readSize(settings_.get("window").value_or(""), keptWidth, keptHeight) &&
                        keptWidth >= view_.viewWidth() && keptHeight >= view_.viewHeight() &&
                        (!known || (keptWidth <= area.w && keptHeight <= area.h));
  int scale = requestedScale_;
  if (scale <= 0) {
    const int kept = std::atoi(settings_.get("scale").value_or("0").c_str());
    const int fitting = WindowView::defaultScale(view_.portrait(), area.w, area.h - kDecorations);
    scale = kept >= 1 && kept <= 16 ? std::min(kept, std::max(1, fitting)) : fitting;
    if (kept >= 1 && kept <= 16 && !known) scale = kept;
  } else if (known) {
    // A window larger than the screen would hide the picture's far side.
    int fitted = WindowView::fittedScale(view_.portrait(), scale, area.w, area.h - kDecorations);
    if (fitted < scale)
      std::cerr << "kelo: --scale " << scale << " does not fit the " << area.w << " x " << area.h
                << " screen; using " << fitted << "\n";
    scale = fitted;
  }
  int width = keptSize ? keptWidth : view_.viewWidth() * scale;
  int height = keptSize ? keptHeight : view_.viewHeight() * scale;
  windowedWidth_ = width;
  windowedHeight_ = height;
  windowedScale_ = scale;
  // Sizes are in the desktop's points; on a Hi-DPI screen the renderer has
  // more pixels than that, and the layout and the pen work in those.
  window_ = SDL_CreateWindow("kelo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  // Below one whole scale step the picture would be cut off. Set once the
  // renderer exists: making it may make the window anew (another visual),
  // and the new one would not tell the window manager.
  if (renderer_) keepMinimumSize();
  if (renderer_)
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                 view_.viewWidth(), view_.viewHeight());
  if (!texture_) {
    std::cerr << "kelo: cannot open a window: " << SDL_GetError() << "\n";
    return false;
  }
  if (fullScreen) SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  // Black until the first canvas arrives.
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
    std::memset(pixels, 0, static_cast<std::size_t>(pitch) * view_.viewHeight());
    SDL_UnlockTexture(texture_);
  }
  redraw();
  openedAt_ = SDL_GetTicks();
  // The window is shown first; what it does not need to be seen comes after.
  setIcon();
  // Controllers already plugged in are announced as added at once, so
  // pollEvent opens them like any plugged in later. Without the subsystem
  // the game simply has no controller.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) controllersStarted_ = true;
  // Sound devices are opened only by the copy that stays.
  audio_ = std::make_unique<SdlAudio>();
  return true;
}

void SdlPlatform::setIcon() {
  // The same picture the desktop's menus show, kept beside kelo.dat.
  RgbaPicture icon;
  std::string error;
  if (!readPng(dataFolder() / "kelo.png", icon, error)) return;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), icon.width, icon.height, 32,
                                                            icon.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;
  SDL_SetWindowIcon(window_, surface);  // SDL keeps its own copy
  SDL_FreeSurface(surface);
}

void SdlPlatform::redraw() {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  view_.fit(width, height);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_Rect target{view_.offsetX(), view_.offsetY(), view_.viewWidth() * view_.scale(),
                  view_.viewHeight() * view_.scale()};
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
  stale_ = false;
  ++redraws_;
  if (reportFirstPresent_) {
    reportFirstPresent_ = false;
    std::cerr << "first-present " << std::chrono::steady_clock::now().time_since_epoch().count() << std::endl;
  }
}

void SdlPlatform::present(const uint16_t* pixels) {
  if (!texture_) return;
  // The game hands over only canvases that changed (or that the window must
  // show anew), so each one is uploaded without comparing it first.
  void* texture = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &texture, &pitch) == 0) {
    view_.render(pixels, static_cast<uint16_t*>(texture), pitch / 2);
    SDL_UnlockTexture(texture_);
    ++uploads_;
  }
  redraw();
  if (countFrom_ >= 0 && SDL_GetTicks() - openedAt_ >= static_cast<uint32_t>(countFrom_)) ++counted_;
}

bool SdlPlatform::pollEvent(Event& event) {
  // Focus back or full screen toggled: the window shows its last canvas
  // anew now, since the game presents only when the canvas changes.
  if (stale_ && texture_) redraw();
  if (windowChanged_ && SDL_GetTicks() - windowChangedAt_ >= kSettleMs) saveWindowSettings();
  if (instance_.takeRaiseRequest() && window_) {
    // Another copy was started: this one comes forward instead.
    SDL_RestoreWindow(window_);
    SDL_RaiseWindow(window_);
  }
  if (SignalWatch::take() != 0 && !deactivated_) {
    // Asked to end (SIGTERM, SIGINT, the terminal closed): like closing the window.
    deactivated_ = true;
    event = Event{EventKind::Activate, 0, 0, 0};
    return true;
  }
  SDL_Event sdl;
  while (SDL_PollEvent(&sdl))
    if (translate(sdl, event)) return true;
  return false;
}

void SdlPlatform::waitForEvent(uint32_t timeoutMs) {
  // Peeks only: the event stays queued for pollEvent.
  SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs));
}

void SdlPlatform::penFromWindow(int x, int y, Event& event) {
  // Mouse positions are window coordinates; the layout is in output pixels.
  int windowWidth = 0, windowHeight = 0, outputWidth = 0, outputHeight = 0;
  SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  if (windowWidth > 0 && windowHeight > 0 && (windowWidth != outputWidth || windowHeight != outputHeight)) {
    x = static_cast<int>(static_cast<int64_t>(x) * outputWidth / windowWidth);
    y = static_cast<int>(static_cast<int64_t>(y) * outputHeight / windowHeight);
  }
  view_.toCanvas(x, y, event.x, event.y);
}

bool SdlPlatform::translate(const SDL_Event& sdl, Event& event) {
  event = Event{};
  switch (sdl.type) {
    case SDL_QUIT:  // the last window closed
      if (deactivated_) return false;
      deactivated_ = true;
      event.kind = EventKind::Activate;
      event.value = 0;
      return true;
    case SDL_WINDOWEVENT:
      switch (sdl.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          if (deactivated_) return false;
          deactivated_ = true;
          event.kind = EventKind::Activate;
          event.value = 0;
          return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          event.kind = EventKind::FocusGained;
          return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:  // not every window manager takes the focus away too
          event.kind = EventKind::FocusLost;
          return true;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          // Shown again at once, not at the next change of the canvas.
          if (texture_) redraw();
          if (sdl.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) noteWindowChange(true);
          return false;
        default:
          return false;
      }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (sdl.key.keysym.sym == SDLK_F11) {
        if (sdl.type == SDL_KEYDOWN && !sdl.key.repeat) toggleFullScreen();
        return false;
      }
      const Key key = view_.canvasKey(keyFromKeyboard(sdl.key.keysym.sym, sdl.key.keysym.mod));
      if (key == Key::None) return false;
      // A held arrow walks on; any other key held down acts once.
      const bool arrow = key == Key::Up || key == Key::Down || key == Key::Left || key == Key::Right;
      if (sdl.type == SDL_KEYDOWN && sdl.key.repeat && !arrow) return false;
      event.kind = sdl.type == SDL_KEYDOWN ? EventKind::KeyDown : EventKind::KeyUp;
      event.value = static_cast<int>(key);
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const Key key = view_.canvasKey(keyFromControllerButton(sdl.cbutton.button));
      if (key == Key::None) return false;
      event.kind = sdl.type == SDL_CONTROLLERBUTTONDOWN ? EventKind::KeyDown : EventKind::KeyUp;
      event.value = static_cast<int>(key);
      return true;
    }
    case SDL_CONTROLLERDEVICEADDED:
      openController(sdl.cdevice.which);
      return false;
    case SDL_CONTROLLERDEVICEREMOVED:
      closeController(sdl.cdevice.which);
      return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (sdl.button.which == SDL_TOUCH_MOUSEID || sdl.button.button != SDL_BUTTON_LEFT) return false;
      event.kind = sdl.type == SDL_MOUSEBUTTONDOWN ? EventKind::PenDown : EventKind::PenUp;
      penFromWindow(sdl.button.x, sdl.button.y, event);
      return true;
    case SDL_MOUSEMOTION:
      // Every move counts, pressed or not; the screens decide what it means.
      if (sdl.motion.which == SDL_TOUCH_MOUSEID) return false;
      event.kind = EventKind::PenMove;
      penFromWindow(sdl.motion.x, sdl.motion.y, event);
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Only the first finger down is the pen; others are ignored until it lifts.
      if (sdl.type == SDL_FINGERDOWN) {
        if (fingerDown_) return false;
        fingerDown_ = true;
        finger_ = sdl.tfinger.fingerId;
        event.kind = EventKind::PenDown;
      } else {
        if (!fingerDown_ || sdl.tfinger.fingerId != finger_) return false;
        event.kind = sdl.type == SDL_FINGERUP ? EventKind::PenUp : EventKind::PenMove;
        if (sdl.type == SDL_FINGERUP) fingerDown_ = false;
      }
      // Finger positions are fractions of the window.
      int width = 0, height = 0;
      SDL_GetWindowSize(window_, &width, &height);
      penFromWindow(static_cast<int>(sdl.tfinger.x * width), static_cast<int>(sdl.tfinger.y * height), event);
      return true;
    }
    default:
      return false;
  }
}

void SdlPlatform::openController(int deviceIndex) {
  // Each controller once, however often SDL announces it.
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  for (SDL_GameController* open : controllers_)
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(open)) == id) return;
  if (SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex)) controllers_.push_back(controller);
}

void SdlPlatform::closeController(SDL_JoystickID id) {
  for (auto it = controllers_.begin(); it != controllers_.end(); ++it) {
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == id) {
      SDL_GameControllerClose(*it);
      controllers_.erase(it);
      return;
    }
  }
}

void SdlPlatform::toggleFullScreen() {
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  // Back in a window, the window manager is told the smallest size again,
  // and the window takes the size it had: a window that went full screen
  // before the window manager first placed it would otherwise come back
  // at whatever size the window manager makes up.
  if (full) {
    keepMinimumSize();
    SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
  }
  stale_ = true;
  // The size the window comes back at is told by the resize that follows.
  noteWindowChange(false);
}

void SdlPlatform::noteWindowChange(bool resized) {
  if (!window_) return;
  // The size out of full screen is what the next start opens at.
  if (resized && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) {
    SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    if (view_.scale() > 0) windowedScale_ = view_.scale();
  }
  windowChanged_ = true;
  windowChangedAt_ = SDL_GetTicks();
}

void SdlPlatform::saveWindowSettings() {
  windowChanged_ = false;
  // The game playing itself leaves the player's settings as they were.
  if (savesApart_ || !window_ || settings_.path().empty()) return;
  SettingsFile file(settings_.path());
  file.load();  // what the player wrote meanwhile is kept
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  const std::string fullScreen = full ? "yes" : "no";
  const std::string scale = std::to_string(windowedScale_);
  const std::string size = std::to_string(windowedWidth_) + "x" + std::to_string(windowedHeight_);
  // Written only when something changed (a window opening says it was resized).
  if (file.get("full-screen") == fullScreen && file.get("scale") == scale && file.get("window") == size) return;
  file.set("full-screen", fullScreen);
  file.set("scale", scale);
  file.set("window", size);
  const std::string why = file.save();
  if (!why.empty() && !settingsWarned_) {
    settingsWarned_ = true;
    std::cerr << "kelo: cannot save the settings to " << settings_.path().string() << ": " << why << "\n";
  }
}

void SdlPlatform::keepMinimumSize() { SDL_SetWindowMinimumSize(window_, view_.viewWidth(), view_.viewHeight()); }

void SdlPlatform::messageBox(const std::string& text) {
  std::cerr << "kelo: " << text << "\n";
  // An empty caption and one OK button.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "", text.c_str(), window_);
}

bool SdlPlatform::readPixels(std::vector<uint32_t>& pixels, int& width, int& height) {
  if (!renderer_) return false;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  pixels.assign(static_cast<std::size_t>(width) * height, 0);
  return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) == 0;
}

void SdlPlatform::playEffect(const std::filesystem::path& file) {
  if (audio_) audio_->playEffect(file);
}

void SdlPlatform::loadEffect(const std::filesystem::path& file) {
  if (audio_) audio_->loadEffect(file);
}

std::unique_ptr<WaveOut> SdlPlatform::openWaveOut(const WaveFormat& format) {
  return audio_ ? audio_->openWaveOut(format) : nullptr;
}

void SdlPlatform::setVolume(uint32_t volume) {
  if (audio_) audio_->setVolume(volume);
}

HttpResponse SdlPlatform::httpGet(const std::string& url, std::size_t maxBytes) { return curlHttpGet(url, maxBytes); }

HttpResponse SdlPlatform::httpGetWithin(const std::string& url, std::size_t maxBytes, const HttpLimit& limit) {
  return curlHttpGet(url, maxBytes, limit);
}

HttpResponse SdlPlatform::httpPostWithin(const std::string& url, const std::string& contentType,
                                 std::span<const uint8_t> body, std::size_t maxBytes, const HttpLimit& limit) {
  return curlHttpPost(url, contentType, body, maxBytes, limit);
}

}  // namespace platform
