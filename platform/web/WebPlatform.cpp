// WebPlatform: see WebPlatform.h.
#include "platform/web/WebPlatform.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <iostream>

#include "platform/web/WebKeys.h"
#include "platform/web/WebWaveOut.h"

// The page side (kelo-library.js).
extern "C" {
// Returns nonzero when the page opened its view at this unscaled size; openWindow passes that on
// as its result.
int kelo_page_open(int viewWidth, int viewHeight);
// Returns nonzero while an event was taken from the page's queue. out[0] is the PageEvent kind and
// out[1] and out[2] are its values; keyName is filled for key events.
int kelo_page_poll(int* out, char* keyName, int keyNameBytes);
void kelo_page_schedule(int ms, int eventWakes);
void kelo_page_present(const uint16_t* view);
void kelo_page_view(int viewWidth, int viewHeight);
void kelo_page_sync();
void kelo_page_alert(const char* text);
void kelo_page_load_effect(const char* path);
void kelo_page_play_effect(const char* path);
void kelo_page_volume(double volume);
// The returned body is released by the caller with std::free, and its size is written to *length.
char* kelo_page_http_get(const char* url, int maxBytes, int timeoutMs, int* status, int* length);
char* kelo_page_http_post(const char* url, const char* contentType, const uint8_t* body, int bodyBytes, int maxBytes,
                          int timeoutMs, int* status, int* length);
}

namespace platform {

namespace {

// 240 x 320 = 76800 pixels.
constexpr int kCanvasPixels = WindowView::kCanvasWidth * WindowView::kCanvasHeight;
// The save folder is copied to IndexedDB at most this often while the game
// runs (and once the game has handled a hidden page).
constexpr uint32_t kSyncIntervalMs = 500;

// Event kinds of the page's queue.
enum PageEvent { kPenDown = 1, kPenMove, kPenUp, kKeyDown, kKeyUp, kHidden, kShown, kShape };

}  // namespace

WebPlatform::WebPlatform(bool portrait, bool followPageShape) : followPageShape_(followPageShape), view_(portrait) {}

bool WebPlatform::openWindow() {
  // Fitting the view to its own size gives scale 1 and zero offsets, so toCanvas reads page
  // positions as unscaled view pixels.
  view_.fit(view_.viewWidth(), view_.viewHeight());
  viewPixels_.assign(static_cast<std::size_t>(view_.viewWidth()) * view_.viewHeight(), 0);
  return kelo_page_open(view_.viewWidth(), view_.viewHeight()) != 0;
}

void WebPlatform::playScript(std::vector<ScriptCommand> commands) {
  script_ = std::make_unique<ScriptRunner>(std::move(commands), true,
                                           [this](const ScriptCommand& command) { keepShot(command); });
  std::error_code ignored;
  // Any error from making the folder is ignored.
  std::filesystem::create_directories(kScriptSaveFolder, ignored);
}

void WebPlatform::keepShot(const ScriptCommand& command) {
  // Before the first present the canvas is still black.
  shots_[command.file] = lastPixels_.empty() ? std::vector<uint16_t>(kCanvasPixels, 0) : lastPixels_;
}

const uint16_t* WebPlatform::shotPixels(const std::string& name) const {
  const auto found = shots_.find(name);
  // Returns nullptr for a name that no shot was kept under.
  return found == shots_.end() ? nullptr : found->second.data();
}

bool WebPlatform::pollEvent(Event& event) {
  if (script_) {
    // The page's own pen and keys play no part.
    int raw[3];
    char keyName[32];
    // The page's queue is drained so its events are dropped. The script then plays on the virtual
    // clock scriptNow_ and the frame count.
    while (kelo_page_poll(raw, keyName, sizeof keyName)) {
    }
    return script_->poll(event, scriptNow_, gameFrames_);
  }
  // The frame loop asks again only after it has handled the event before:
  // a hidden page's focus loss has written what it writes.
  if (syncAfterHide_) {
    // The page's hide was handed out as FocusLost at an earlier poll. The copy is made here, once
    // the game has handled it, and it also restarts the 500 ms interval and settles any owed copy.
    syncAfterHide_ = false;
    syncOwed_ = false;
    lastSyncTick_ = tick();
    kelo_page_sync();
  }
  int raw[3];
  char keyName[32];
  // Dropped events `continue`, so the loop returns at the first event the game sees, or returns
  // false once the queue is empty.
  while (kelo_page_poll(raw, keyName, sizeof keyName)) {
    switch (raw[0]) {
      case kPenDown:
      case kPenMove:
      case kPenUp:
        event.kind = raw[0] == kPenDown ? EventKind::PenDown : raw[0] == kPenMove ? EventKind::PenMove : EventKind::PenUp;
        event.value = 0;
        view_.toCanvas(raw[1], raw[2], event.x, event.y);
        return true;
      case kKeyDown:
      case kKeyUp: {
        // raw[2] carries the Ctrl state. The key is mapped from its DOM name and then turned with
        // the view.
        const Key key = view_.canvasKey(WebKeys::fromDom(keyName, raw[2] != 0));
        if (key == Key::None) continue;
        // raw[1]: the browser's repeat of a held key.
        if (raw[0] == kKeyDown && raw[1] != 0 && !WebKeys::repeats(key)) continue;
        event = Event{raw[0] == kKeyDown ? EventKind::KeyDown : EventKind::KeyUp, static_cast<int>(key), 0, 0};
        return true;
      }
      case kHidden:
        event = Event{EventKind::FocusLost, 0, 0, 0};
        syncAfterHide_ = true;
        return true;
      case kShown:
        event = Event{EventKind::FocusGained, 0, 0, 0};
        return true;
      case kShape:
        // raw[1]: the page now stands upright.
        if (followPageShape_ && (raw[1] != 0) != view_.portrait()) turnView(raw[1] != 0);
        continue;
      default:
        continue;
    }
  }
  return false;
}

void WebPlatform::stepAfter(uint32_t ms, bool eventWakes) {
  // A wait is capped at 1000 ms.
  kelo_page_schedule(static_cast<int>(std::min<uint32_t>(ms, 1000)), eventWakes ? 1 : 0);
}

void WebPlatform::waitForEvent(uint32_t timeoutMs) {
  // A scripted run only moves its virtual clock forward. Otherwise waiting is left to the page's
  // schedule.
  if (script_ && !script_->ready(scriptNow_, gameFrames_)) scriptNow_ += script_->sleepStep(timeoutMs, scriptNow_);
}

void WebPlatform::gameFrameDone() {
  ++gameFrames_;
  if (script_) return;
  const uint32_t now = tick();
  // The unsigned difference stays right across a wrap of the tick. For example, with a last copy
  // at 1000, a frame at 1300 only owes a copy, while a frame at 1500 makes one.
  if (now - lastSyncTick_ >= kSyncIntervalMs) {
    lastSyncTick_ = now;
    syncOwed_ = false;
    kelo_page_sync();
  } else {
    syncOwed_ = true;  // this frame may have written what the last copy missed
  }
}

void WebPlatform::gameFramesSkipped(uint32_t count) {
  // Skipped frames are counted one by one like finished ones, so they advance gameFrames_ and can
  // trigger a copy.
  for (uint32_t i = 0; i < count; ++i) gameFrameDone();
}

void WebPlatform::restUntilEvent(uint32_t firstFrameMs, uint32_t periodMs, uint32_t timeoutMs) {
  if (script_) {
    // As the headless driver: the clock goes on one skipped frame at a
    // time, so a `wait` ends on its very frame.
    waitForEvent(std::min(firstFrameMs, timeoutMs));
    return;
  }
  (void)periodMs;
  // Resting pays any owed copy at once instead of waiting for the next frame past the interval.
  comeToRest();
}

void WebPlatform::comeToRest() {
  if (script_ || !syncOwed_) return;
  syncOwed_ = false;
  lastSyncTick_ = tick();
  kelo_page_sync();
}

uint32_t WebPlatform::tick() {
  if (script_) return scriptNow_;
  // The page clock's milliseconds are cut to 32 bits, matching the wrapping arithmetic in
  // gameFrameDone.
  return static_cast<uint32_t>(static_cast<uint64_t>(emscripten_get_now()));
}

void WebPlatform::sleepMs(uint32_t ms) {
  if (script_) {
    scriptNow_ += ms;
    return;
  }
  // This spins on the page clock until the time has passed.
  const double until = emscripten_get_now() + ms;
  while (emscripten_get_now() < until) {
  }
}

std::filesystem::path WebPlatform::executablePath() { return std::filesystem::path(kDataFolder) / "kelo"; }

std::filesystem::path WebPlatform::dataFolder() { return kDataFolder; }

// A scripted run keeps its saves in its own folder, which playScript creates.
std::filesystem::path WebPlatform::saveFolder() { return script_ ? kScriptSaveFolder : kSaveFolder; }

void WebPlatform::warn(const std::string& line) { std::cerr << "kelo: " << line << "\n"; }

void WebPlatform::messageBox(const std::string& text) { kelo_page_alert(text.c_str()); }

void WebPlatform::present(const uint16_t* pixels) {
  // Each present copies 76800 pixels, and firstPixels_ keeps the first frame ever shown.
  lastPixels_.assign(pixels, pixels + kCanvasPixels);
  if (firstPixels_.empty()) firstPixels_ = lastPixels_;
  showLastCanvas();
}

void WebPlatform::showLastCanvas() {
  if (lastPixels_.empty()) return;
  // The view is written tightly packed, with a pitch equal to its width.
  view_.render(lastPixels_.data(), viewPixels_.data(), view_.viewWidth());
  kelo_page_present(viewPixels_.data());
}

void WebPlatform::turnView(bool portrait) {
  // A fresh WindowView clears the old scale and offsets. The buffer is remade in the new shape,
  // and the page is told the new size before anything is drawn.
  view_ = WindowView(portrait);
  view_.fit(view_.viewWidth(), view_.viewHeight());
  viewPixels_.assign(static_cast<std::size_t>(view_.viewWidth()) * view_.viewHeight(), 0);
  kelo_page_view(view_.viewWidth(), view_.viewHeight());
  // The game may stand still for long: the canvas it showed last is shown
  // turned at once.
  showLastCanvas();
}

void WebPlatform::playEffect(const std::filesystem::path& file) { kelo_page_play_effect(file.c_str()); }

void WebPlatform::loadEffect(const std::filesystem::path& file) { kelo_page_load_effect(file.c_str()); }

std::unique_ptr<WaveOut> WebPlatform::openWaveOut(const WaveFormat& format) {
  // A script's run is silent, as the headless driver's.
  if (script_) return nullptr;
  return WebWaveOut::open(format);
}

// Volume 0..65535 maps to 0..1, and larger values are clamped. For example, 32768 gives about 0.5.
void WebPlatform::setVolume(uint32_t volume) { kelo_page_volume(std::min<uint32_t>(volume, 0xffff) / 65535.0); }

HttpResponse WebPlatform::httpGet(const std::string& url, std::size_t maxBytes) {
  return httpGetWithin(url, maxBytes, HttpLimit{});
}

HttpResponse WebPlatform::httpGetWithin(const std::string& url, std::size_t maxBytes, const HttpLimit& limit) {
  return requestWithin(limit, [&](int timeoutMs, int* status, int* length) {
    return kelo_page_http_get(url.c_str(), capOf(maxBytes), timeoutMs, status, length);
  });
}

HttpResponse WebPlatform::httpPostWithin(const std::string& url, const std::string& contentType,
                                         std::span<const uint8_t> body, std::size_t maxBytes, const HttpLimit& limit) {
  // The page's request takes a body of at most 2 GB; a replay is a few kB.
  if (body.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return {};
  return requestWithin(limit, [&](int timeoutMs, int* status, int* length) {
    return kelo_page_http_post(url.c_str(), contentType.c_str(), body.data(), static_cast<int>(body.size()),
                               capOf(maxBytes), timeoutMs, status, length);
  });
}

// Response sizes are capped at 1 << 24 = 16777216 bytes, which fits the page's int.
int WebPlatform::capOf(std::size_t maxBytes) { return static_cast<int>(std::min<std::size_t>(maxBytes, 1 << 24)); }

HttpResponse WebPlatform::requestWithin(const HttpLimit& limit,
                                        const std::function<char*(int timeoutMs, int* status, int* length)>& send) {
  using Clock = std::chrono::steady_clock;
  int timeoutMs = 0;
  // Without a deadline, timeoutMs stays 0. With one, the time left is passed on, capped at 60000
  // ms, and a deadline already past returns an empty response before sending.
  if (limit.deadline != Clock::time_point::max()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit.deadline - Clock::now()).count();
    if (left <= 0) return {};
    timeoutMs = static_cast<int>(std::min<long long>(left, 60000));
  }
  // Cancellation is checked before and after the request, so a cancel during it discards even a
  // complete answer.
  if (limit.cancelled && limit.cancelled->load()) return {};
  int status = 0;
  int length = 0;
  char* body = send(timeoutMs, &status, &length);
  HttpResponse response;
  response.status = status;
  // A null body leaves only the status in the response.
  if (body) {
    response.body.assign(body, static_cast<std::size_t>(length));
    std::free(body);
  }
  if (limit.cancelled && limit.cancelled->load()) return {};
  return response;
}

}  // namespace platform
