// HeadlessPlatform: see HeadlessPlatform.h.
#include "platform/headless/HeadlessPlatform.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <thread>

#include "platform/CurlHttp.h"
#include "platform/headless/PngWriter.h"

namespace platform {

HeadlessPlatform::HeadlessPlatform(HeadlessConfig config)
    : config_(std::move(config)),
      now_(config_.startTick),
      started_(std::chrono::steady_clock::now()),
      script_(std::move(config_.script), config_.closeAtScriptEnd,
              [this](const ScriptCommand& command) { takeShot(command); }) {
  if (config_.catchSignals) signals_ = std::make_unique<SignalWatch>();
}

uint32_t HeadlessPlatform::tick() {
  if (config_.realTime) {
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_);
    now_ = config_.startTick + static_cast<uint32_t>(elapsed.count());
  }
  return now_;
}

void HeadlessPlatform::sleepMs(uint32_t ms) {
  if (config_.realTime) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    tick();
  } else {
    now_ += ms;
  }
}

HeadlessPlatform::~HeadlessPlatform() = default;

bool HeadlessPlatform::claimInstance() {
  // Two runs saving in one folder would overwrite each other's save files.
  return instance_.claim(folders().instanceFolder());
}

std::filesystem::path HeadlessPlatform::executablePath() {
  if (!config_.home.empty()) return std::filesystem::absolute(config_.home) / "kelo";
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::current_path() / "kelo" : self;
}

std::filesystem::path HeadlessPlatform::dataFolder() {
  return folders().dataFolder();
}

std::filesystem::path HeadlessPlatform::saveFolder() {
  return folders().saveFolder();
}

GameFolders& HeadlessPlatform::folders() {
  if (!folders_) {
    folders_ = std::make_unique<GameFolders>(executablePath().parent_path(), !config_.home.empty());
    if (config_.keepSavesApart) folders_->keepSavesApart();
  }
  return *folders_;
}

void HeadlessPlatform::warn(const std::string& line) {
  warnings_.push_back(line);
  Platform::warn(line);
}

void HeadlessPlatform::messageBox(const std::string& text) {
  messages_.push_back(text);
  std::cerr << "kelo: " << text << "\n";
}

uint64_t HeadlessPlatform::hashFrame(const uint16_t* pixels) {
  // Four pixels a step: a quarter of the multiplications of a pixel-wise
  // hash, and still every pixel's every bit moves the result.
  uint64_t hash = 1469598103934665603ull;
  for (int i = 0; i < kWidth * kHeight; i += 4) {
    uint64_t word;
    std::memcpy(&word, pixels + i, sizeof word);
    hash ^= word;
    hash *= 1099511628211ull;
    hash ^= hash >> 29;
  }
  return hash;
}

void HeadlessPlatform::present(const uint16_t* pixels) {
  ++presents_;
  const uint64_t hash = hashFrame(pixels);
  if (!frameHashes_.empty() && frameHashes_.back() == hash) {
    ++presentRepeats_.back();
    return;
  }
  // Bounded: past twice the limit, the older half goes.
  const std::size_t limit = std::max<std::size_t>(config_.historyLimit, 1);
  if (frameHashes_.size() >= 2 * limit) {
    const auto drop = static_cast<std::ptrdiff_t>(frameHashes_.size() - limit);
    frameHashes_.erase(frameHashes_.begin(), frameHashes_.begin() + drop);
    presentTicks_.erase(presentTicks_.begin(), presentTicks_.begin() + drop);
    presentRepeats_.erase(presentRepeats_.begin(), presentRepeats_.begin() + drop);
    if (!frames_.empty()) frames_.erase(frames_.begin(), frames_.begin() + std::min<std::ptrdiff_t>(drop, frames_.size()));
  }
  frameHashes_.push_back(hash);
  presentTicks_.push_back(tick());
  presentRepeats_.push_back(1);
  lastFrame_.assign(pixels, pixels + kWidth * kHeight);
  if (config_.keepFrames) frames_.push_back(lastFrame_);
}

void HeadlessPlatform::gameFrameDone() { ++gameFrames_; }

void HeadlessPlatform::takeShot(const ScriptCommand& command) {
  // Before the first present the window is still black.
  std::vector<uint16_t> black(kWidth * kHeight, 0);
  const uint16_t* pixels = lastFrame_.empty() ? black.data() : lastFrame_.data();
  if (!writePng(command.file, pixels, kWidth, kHeight)) {
    std::cerr << "kelo: script line " << command.line << ": cannot write " << command.file << "\n";
    failed_ = true;
  }
}

bool HeadlessPlatform::pollEvent(Event& event) {
  // Asked to end: the window closes now, ahead of whatever the script queued.
  if (signals_ && SignalWatch::take() != 0) script_.closeNow();
  tick();  // on the real clock, a `sleep` ends by the time that has passed
  return script_.poll(event, now_, gameFrames_);
}

void HeadlessPlatform::waitForEvent(uint32_t timeoutMs) {
  ++waits_;
  tick();
  if (script_.ready(now_, gameFrames_)) return;
  // Nothing happens before the time-out except the end of a `sleep`.
  sleepMs(script_.sleepStep(timeoutMs, now_));
}

void HeadlessPlatform::restUntilEvent(uint32_t firstFrameMs, uint32_t periodMs, uint32_t timeoutMs) {
  // Virtual time costs nothing: the clock goes on one skipped frame at a
  // time, so whatever watches the frames sees each of them when it would
  // have run, and a `wait` ends on its very frame.
  (void)periodMs;
  waitForEvent(std::min(firstFrameMs, timeoutMs));
}

void HeadlessPlatform::gameFramesSkipped(uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) gameFrameDone();
}

void HeadlessPlatform::playEffect(const std::filesystem::path& file) { audio_.playEffect(file); }

std::unique_ptr<WaveOut> HeadlessPlatform::openWaveOut(const WaveFormat& format) {
  return audio_.openWaveOut(format);
}

void HeadlessPlatform::setVolume(uint32_t volume) { audio_.setVolume(volume); }

HttpResponse HeadlessPlatform::httpGet(const std::string& url, std::size_t maxBytes) {
  return curlHttpGet(url, maxBytes);
}

HttpResponse HeadlessPlatform::httpGetWithin(const std::string& url, std::size_t maxBytes, const HttpLimit& limit) {
  return curlHttpGet(url, maxBytes, limit);
}

HttpResponse HeadlessPlatform::httpPostWithin(const std::string& url, const std::string& contentType,
                                 std::span<const uint8_t> body, std::size_t maxBytes, const HttpLimit& limit) {
  return curlHttpPost(url, contentType, body, maxBytes, limit);
}

}  // namespace platform
