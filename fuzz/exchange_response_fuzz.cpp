// Fuzzes the reading of the score server's answer: arbitrary bytes as the
// fetched text, copied into a table. Whatever the bytes, at most 100 records
// are taken, every name ends within nine units and round-trips through the
// URL encoding, and the drawing caches stay within the fonts.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/AppGameContext.h"
#include "app/Globals.h"
#include "platform/Platform.h"
#include "scores/NameText.h"
#include "scores/OnlineExchange.h"
#include "scores/ScoreTable.h"

namespace {

// No program folder: the table neither reads nor writes a file.
class FuzzPlatform : public platform::Platform {
 public:
  bool openWindow() override { return true; }
  bool pollEvent(platform::Event&) override { return false; }
  void waitForEvent(uint32_t) override {}
  uint32_t tick() override { return 0; }
  void sleepMs(uint32_t) override {}
  std::filesystem::path executablePath() override { return {}; }
  void messageBox(const std::string&) override {}
  void present(const uint16_t*) override {}
  void suspendDisplay() override {}
  void resumeDisplay() override {}
  void playEffect(const std::filesystem::path&) override {}
  std::unique_ptr<platform::WaveOut> openWaveOut(const platform::WaveFormat&) override { return nullptr; }
  void setVolume(uint32_t) override {}
  platform::HttpResponse httpGet(const std::string&, std::size_t) override { return {}; }
};

void check(bool condition) {
  if (!condition) std::abort();
}

int hexValue(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

// Undoes the percent-encoding of the submission URL.
std::string percentDecode(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%') {
      check(i + 2 < s.size());
      out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzPlatform fuzzPlatform;
  gInstance = &fuzzPlatform;
  ScoreTable table(appContext());
  std::string_view text(reinterpret_cast<const char*>(data), size);
  int taken = OnlineExchange::applyResponse(text, table);
  check(taken >= 0 && taken <= 100);
  check(table.topRow() >= 0 && table.topRow() <= ScoreTable::kLastTopRow);
  for (int k = 0; k < ScoreTable::kRows; ++k) {
    const ScoreEntry& e = table.entry(k);
    check(e.name[8] == 0);
    check(e.unsent == 0);
    for (const auto& cell : e.nameGlyphs) {
      check((cell[0] == -1 && cell[1] == -1) || (cell[0] >= 0 && cell[0] <= 2 && cell[1] >= 0 && cell[1] <= 9));
    }
    for (int32_t d : e.scoreDigits) check(d >= -1 && d <= 9);
    if (k < taken) {
      std::size_t length = 0;
      while (length < 8 && e.name[length] != 0) ++length;
      std::u16string_view name(e.name, length);
      // Names from the server are valid UTF-16, so they go back out unchanged.
      check(decodeUtf8(percentDecode(encodeQueryValue(name))) == name);
    }
  }
  return 0;
}
