// Helpers shared by the canvas, picture and kelo.dat tests: a platform that
// records message boxes, a scratch folder, picture fixtures and raw file
// bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "media/ArchiveWriter.h"
#include "platform/Platform.h"
#include "tests/scratch_folder.h"

namespace mediatest {

// A platform that only records the message boxes it is asked to show.
class RecordingPlatform : public platform::Platform {
 public:
  std::vector<std::string> messages;

  bool openWindow() override { return false; }
  bool pollEvent(platform::Event&) override { return false; }
  void waitForEvent(uint32_t) override {}
  uint32_t tick() override { return 0; }
  void sleepMs(uint32_t) override {}
  std::filesystem::path executablePath() override { return {}; }
  void messageBox(const std::string& text) override { messages.push_back(text); }
  void present(const uint16_t*) override {}
  void suspendDisplay() override {}
  void resumeDisplay() override {}
  void playEffect(const std::filesystem::path&) override {}
  std::unique_ptr<platform::WaveOut> openWaveOut(const platform::WaveFormat&) override { return nullptr; }
  void setVolume(uint32_t) override {}
  platform::HttpResponse httpGet(const std::string&, std::size_t) override { return {}; }
};

// Installs a RecordingPlatform as gInstance for the test's lifetime.
class WithRecordingPlatform : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = gInstance;
    gInstance = &platform_;
  }
  void TearDown() override { gInstance = saved_; }
  const std::vector<std::string>& messages() const { return platform_.messages; }

 private:
  RecordingPlatform platform_;
  platform::Platform* saved_ = nullptr;
};

// A fresh folder under the system's temporary folder, removed afterwards.
using ScratchFolder = testfs::ScratchFolder;

// A picture whose every pixel tells its place: value = seed + 37 y + x,
// skipping the blue key 0x001F so that keyed copies keep every pixel.
inline ArchivePicture patternPicture(uint16_t id, int width, int height, uint16_t seed = 0x1234) {
  ArchivePicture p{id, width, height, {}};
  p.pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint16_t v = static_cast<uint16_t>(seed + 37 * y + x);
      if (v == 0x001F) v = 0x0020;
      p.pixels[static_cast<size_t>(y) * width + x] = v;
    }
  return p;
}

inline std::vector<uint8_t> readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

inline void set32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace mediatest
