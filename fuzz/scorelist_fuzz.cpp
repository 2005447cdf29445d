// Fuzzes the reading of ScoreList.sav: arbitrary bytes as the file, a table
// built over them (which reads it) and destroyed (which writes it back).
// Whatever the bytes, the table holds 100 entries with names
// that end within nine units, caches within the fonts, and the file written
// back is the table's 2310 bytes followed by whatever else the file held.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "platform/Platform.h"
#include "scores/ScoreTable.h"

namespace {

class FuzzPlatform : public platform::Platform {
 public:
  explicit FuzzPlatform(std::filesystem::path home) : home_(std::move(home)) {}
  bool openWindow() override { return true; }
  bool pollEvent(platform::Event&) override { return false; }
  void waitForEvent(uint32_t) override {}
  uint32_t tick() override { return 0; }
  void sleepMs(uint32_t) override {}
  std::filesystem::path executablePath() override { return home_ / "kelo"; }
  void messageBox(const std::string&) override {}
  void present(const uint16_t*) override {}
  void suspendDisplay() override {}
  void resumeDisplay() override {}
  void playEffect(const std::filesystem::path&) override {}
  std::unique_ptr<platform::WaveOut> openWaveOut(const platform::WaveFormat&) override { return nullptr; }
  void setVolume(uint32_t) override {}
  platform::HttpResponse httpGet(const std::string&, std::size_t) override { return {}; }

 private:
  std::filesystem::path home_;
};

std::filesystem::path home() {
  static const std::filesystem::path folder = [] {
    auto f = std::filesystem::temp_directory_path() / ("kelo-scorelist-fuzz-" + std::to_string(std::rand()));
    std::filesystem::create_directories(f);
    return f;
  }();
  return folder;
}

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzPlatform fuzzPlatform(home());
  gInstance = &fuzzPlatform;
  const std::filesystem::path file = home() / "ScoreList.sav";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  {
    ScoreTable table;
    for (int k = 0; k < ScoreTable::kRows; ++k) {
      const ScoreEntry& e = table.entry(k);
      check(e.name[8] == 0);
      check(size <= 10u + 23 * k || e.unsent == data[10 + 23 * k]);
      for (const auto& cell : e.nameGlyphs) check((cell[0] == -1 && cell[1] == -1) || (cell[0] >= 0 && cell[0] <= 2 && cell[1] >= 0 && cell[1] <= 9));
      for (int32_t d : e.scoreDigits) check(d >= -1 && d <= 9);
    }
    check(table.topRow() == 0);
    // Some play between load and save.
    table.insert(u"FUZZ", 1u + (size > 3 ? data[3] : 0) * 1000u);
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  check(written.size() == std::max<std::size_t>(size, ScoreTable::kFileSize));
  check(size <= ScoreTable::kFileSize ||
        std::equal(data + ScoreTable::kFileSize, data + size, written.begin() + ScoreTable::kFileSize));
  return 0;
}
