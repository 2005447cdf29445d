// A platform for the sound tests: no window, a program folder of the test's
// choosing, and the headless audio backend behind the sound calls.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/headless/HeadlessAudio.h"

class AudioFakePlatform : public platform::Platform {
 public:
  explicit AudioFakePlatform(std::filesystem::path folder) : folder_(std::move(folder)) {}

  bool openWindow() override { return false; }
  bool pollEvent(platform::Event&) override { return false; }
  void waitForEvent(uint32_t) override {}
  uint32_t tick() override { return 0; }
  void sleepMs(uint32_t) override { ++sleeps; }
  std::filesystem::path executablePath() override { return folder_ / "kelo"; }
  void messageBox(const std::string&) override {}
  void present(const uint16_t*) override {}
  void suspendDisplay() override {}
  void resumeDisplay() override {}
  void playEffect(const std::filesystem::path& file) override { audio.playEffect(file); }
  void loadEffect(const std::filesystem::path& file) override { audio.loadEffect(file); }
  std::unique_ptr<platform::WaveOut> openWaveOut(const platform::WaveFormat& format) override {
    return audio.openWaveOut(format);
  }
  void setVolume(uint32_t volume) override { audio.setVolume(volume); }
  platform::HttpResponse httpGet(const std::string&, std::size_t) override { return {}; }

  platform::HeadlessAudio audio;
  int sleeps = 0;

 private:
  std::filesystem::path folder_;
};

// A fresh, empty folder under the system's temporary folder, removed again
// with the object. The random part keeps test processes run side by side apart.
class AudioTempFolder {
 public:
  explicit AudioTempFolder(const std::string& name) {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("kelo_" + name + "_" + std::to_string(random()) + "_" + std::to_string(counter()++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~AudioTempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
  std::filesystem::path path_;
};

// The layout of PCM data: coding (1 integer, 3 float), channels, bits, rate.
inline platform::WaveFormat pcmFormat(uint16_t tag, uint16_t channels, uint16_t bits, uint32_t rate = 44100) {
  platform::WaveFormat f;
  f.formatTag = tag;
  f.channels = channels;
  f.samplesPerSec = rate;
  f.blockAlign = static_cast<uint16_t>(channels * (bits / 8));
  f.avgBytesPerSec = rate * f.blockAlign;
  f.bitsPerSample = bits;
  return f;
}

// A WAV file with the plain 44-byte header: RIFF, a 16-byte fmt chunk, data.
inline std::vector<uint8_t> makeWav(const std::vector<int16_t>& samples, int channels, uint32_t rate) {
  std::vector<uint8_t> out;
  auto put16 = [&](uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto put32 = [&](uint32_t v) {
    put16(v & 0xffff);
    put16(v >> 16);
  };
  auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  tag("RIFF");
  put32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(1);
  put16(channels);
  put32(rate);
  put32(rate * channels * 2);
  put16(channels * 2);
  put16(16);
  tag("data");
  put32(dataBytes);
  for (int16_t s : samples) put16(static_cast<uint16_t>(s));
  return out;
}

inline void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Mono samples whose values say where they are: a ramp that never repeats
// within `frames` (so a position can be read back from the output) and never
// touches zero.
inline std::vector<int16_t> rampSamples(std::size_t frames, int start = 1000) {
  std::vector<int16_t> s(frames);
  for (std::size_t i = 0; i < frames; ++i) s[i] = static_cast<int16_t>(start + static_cast<int>(i % 30000));
  return s;
}
