// The start-up logo: its frames drawn through the display, pacing on a real
// window, and the whole program started headless on a fixture kelo.dat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <functional>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/LogoSequence.h"
#include "app/Options.h"
#include "app/Program.h"
#include "media/ArchiveWriter.h"
#include "media/Display.h"
#include "platform/headless/HeadlessPlatform.h"
#include "tests/ui_fake_platform.h"
#include "tests/ui_fixtures.h"

namespace {

constexpr int kW = 240;
constexpr int kH = 320;
constexpr uint16_t kWhite = 0xFFFF;

// Picture 1: 30 x 188, every column its own value, a key pixel at (0, 0).
ArchivePicture leftPicture() {
  ArchivePicture picture{1, 30, 188, {}};
  for (int y = 0; y < 188; ++y) {
    for (int x = 0; x < 30; ++x) picture.pixels.push_back(static_cast<uint16_t>(((x + 1) << 6) | (y % 7)));
  }
  picture.pixels[0] = uitest::kBluePixel;
  return picture;
}

// Picture 2: 15 x 188, every column its own value.
ArchivePicture rightPicture() {
  ArchivePicture picture{2, 15, 188, {}};
  for (int y = 0; y < 188; ++y) {
    for (int x = 0; x < 15; ++x) picture.pixels.push_back(static_cast<uint16_t>(((x + 1) << 11) | (y % 5)));
  }
  return picture;
}

using Frame = std::vector<uint16_t>;

Frame whiteFrame() { return Frame(kW * kH, kWhite); }

// A white frame with columns [firstColumn, firstColumn + count) of a
// picture drawn at x, y 66, keyed, at full strength.
void drawColumns(Frame& frame, const ArchivePicture& picture, int firstColumn, int count, int x) {
  for (int row = 0; row < picture.height; ++row) {
    for (int c = 0; c < count; ++c) {
      const uint16_t pixel = picture.pixels[row * picture.width + firstColumn + c];
      if (pixel != uitest::kBluePixel) frame[(66 + row) * kW + x + c] = pixel;
    }
  }
}

// "" when the frames are equal, else where and how they first differ.
std::string difference(const Frame& got, const Frame& want) {
  for (int i = 0; i < kW * kH; ++i) {
    if (got[i] != want[i]) {
      return "(" + std::to_string(i % kW) + ", " + std::to_string(i / kW) + "): " + std::to_string(got[i]) +
             " instead of " + std::to_string(want[i]);
    }
  }
  return "";
}

// One channel-wise blend of the canvas, weight 0..31, over white.
uint16_t overWhite(uint16_t source, int alpha) {
  auto mix = [&](int s) { return (alpha * s + (31 - alpha) * 31) >> 5; };
  return static_cast<uint16_t>(mix(source >> 11) << 11 | mix((source >> 6) & 31) << 6 | mix(source & 31));
}

// The logo run directly on a recording platform: every frame kept.
class LogoTest : public ::testing::Test {
 protected:
  // Every frame's hash; full copies of the frames the tests look into.
  LogoTest() : platform_(folder_.path()) {
    platform_.onPresent = [this](const uint16_t* pixels) {
      const int n = static_cast<int>(hashes_.size());
      hashes_.push_back(platform::HeadlessPlatform::hashFrame(pixels));
      const bool kept = n <= 40 || n == 239 || (n >= 240 && n <= 250) || n == 472 || n == 473 || n == 480;
      if (kept) frames_[n] = Frame(pixels, pixels + kW * kH);
    };
  }

  void runLogo() {
    Display display(&platform_);
    LogoSequence logo(&display);
    logo.fadeIn();
    fadeInCount_ = static_cast<int>(hashes_.size());
    logo.fadeOut();
  }

  uitest::TempFolder folder_;
  uitest::FakePlatform platform_;
  std::vector<uint64_t> hashes_;
  std::map<int, Frame> frames_;
  int fadeInCount_ = 0;
};

TEST_F(LogoTest, FadeInSlidesThePicturesApartFromTheCentreLine) {
  uitest::ArchiveFixture archive({leftPicture(), rightPicture()});
  ASSERT_TRUE(archive.ok());
  runLogo();
  ASSERT_EQ(fadeInCount_, 240);
  ASSERT_EQ(hashes_.size(), 240u + 248u);

  for (int n = 0; n < 8; ++n) EXPECT_EQ(difference(frames_.at(n), whiteFrame()), "") << "frame " << n;
  EXPECT_EQ(frames_.at(8)[66 * kW + 119], kWhite);  // the key pixel of column 0 is left out

  // Frame n: picture 1 at x = (120 px - n/8 px) >> 16, n/8 px wide; picture 2
  // at x = 120, n/16 px wide, from source column (15 px - n/16 px) >> 16.
  struct Case {
    int frame;
    int leftX, leftColumns;
    int rightSource, rightColumns;
  };
  const std::vector<Case> cases = {
      {8, 119, 1, 0, 0},   // picture 1's column 0 at x = 119
      {9, 118, 1, 0, 0},   // 118.875 px is cut to 118 while the width is still 1
      {15, 118, 1, 0, 0},
      {16, 118, 2, 14, 1},  // picture 2's column 14 first shows, at x = 120
      {24, 117, 3, 13, 1},  // source x 13.5 px is cut to 13
      {32, 116, 4, 13, 2},
      {239, 90, 29, 0, 14},  // picture 1 over 90..118, picture 2 over 120..133
  };
  for (const Case& c : cases) {
    Frame expect = whiteFrame();
    drawColumns(expect, leftPicture(), 0, c.leftColumns, c.leftX);
    drawColumns(expect, rightPicture(), c.rightSource, c.rightColumns, 120);
    EXPECT_EQ(difference(frames_.at(c.frame), expect), "") << "frame " << c.frame;
  }
}

TEST_F(LogoTest, FadeOutBlendsThePicturesIntoWhite) {
  uitest::ArchiveFixture archive({leftPicture(), rightPicture()});
  ASSERT_TRUE(archive.ok());
  runLogo();
  ASSERT_EQ(hashes_.size(), 488u);
  const ArchivePicture left = leftPicture();
  const ArchivePicture right = rightPicture();
  // Full widths now: x = 90..119 and 120..134, at alpha (248 - n) >> 3.
  const Frame& first = frames_.at(240);
  EXPECT_EQ(first[66 * kW + 90], kWhite);  // the key pixel
  EXPECT_EQ(first[66 * kW + 89], kWhite);
  EXPECT_EQ(first[66 * kW + 135], kWhite);
  EXPECT_EQ(first[(66 + 187) * kW + 134], overWhite(right.pixels[187 * 15 + 14], 31));
  EXPECT_EQ(first[(66 + 188) * kW + 100], kWhite);
  struct Case {
    int frame;
    int alpha;
  };
  const std::vector<Case> cases = {{0, 31}, {1, 30}, {8, 30}, {9, 29}, {232, 2}, {233, 1}, {240, 1}};
  for (const Case& c : cases) {
    const Frame& frame = frames_.at(240 + c.frame);
    EXPECT_EQ(frame[(66 + 5) * kW + 90 + 29], overWhite(left.pixels[5 * 30 + 29], c.alpha)) << c.frame;
    EXPECT_EQ(frame[(66 + 100) * kW + 120], overWhite(right.pixels[100 * 15], c.alpha)) << c.frame;
  }
  const uint64_t white = platform::HeadlessPlatform::hashFrame(whiteFrame().data());
  EXPECT_NE(hashes_[240 + 240], white);
  for (int n = 241; n < 248; ++n) EXPECT_EQ(hashes_[240 + n], white) << "fade-out frame " << n;
}

TEST_F(LogoTest, MissingPicturesStillRunEveryFrameOnWhite) {
  uitest::ArchiveFixture archive({uitest::solidPicture(101, 4, 4, 0)});
  ASSERT_TRUE(archive.ok());
  runLogo();
  ASSERT_EQ(hashes_.size(), 488u);
  const uint64_t white = platform::HeadlessPlatform::hashFrame(whiteFrame().data());
  for (size_t n = 0; n < hashes_.size(); ++n) ASSERT_EQ(hashes_[n], white) << "frame " << n;
}

TEST(LogoPacing, RealWindowWaitsOutEightMillisecondsAFrame) {
  uitest::TempFolder folder;
  uitest::ArchiveFixture archive({leftPicture(), rightPicture()});
  struct Case {
    bool paces;
    uint32_t presentCost;
    size_t sleeps;     // sleepMs calls over both halves
    uint32_t each;     // the length of each
  };
  const std::vector<Case> cases = {{true, 0, 488, 8}, {true, 3, 488, 5}, {true, 8, 0, 0},
                                   {true, 12, 0, 0},  {false, 0, 0, 0},  {false, 3, 0, 0}};
  for (const Case& c : cases) {
    uitest::FakePlatform platform(folder.path());
    platform.paces = c.paces;
    platform.presentCostMs = c.presentCost;
    Display display(&platform);
    LogoSequence logo(&display);
    const uint32_t begin = platform.clock;
    logo.fadeIn();
    logo.fadeOut();
    EXPECT_EQ(platform.presents, 488);
    ASSERT_EQ(platform.sleeps.size(), c.sleeps) << c.paces << "/" << c.presentCost;
    for (uint32_t ms : platform.sleeps) EXPECT_EQ(ms, c.each);
    if (c.paces && c.presentCost < 8) {
      EXPECT_EQ(platform.clock - begin, 488u * 8u);  // about 4 s in all
    }
  }
}

// The whole program, headless, on a kelo.dat made here: the logo comes
// first, then the game frames over the background; nothing waits.
TEST(LogoHeadless, ProgramStartsWithTheLogo) {
  uitest::TempFolder home;
  const ArchivePicture background = uitest::solidPicture(101, 240, 320, uitest::kGrey);
  ASSERT_TRUE(writeArchive(home.path() / "kelo.dat", {leftPicture(), rightPicture(), background}));
  platform::HeadlessConfig config;
  config.home = home.path();
  config.startTick = 5000;
  platform::ScriptCommand wait;
  wait.kind = platform::ScriptCommand::Kind::Wait;
  wait.count = 3;
  config.script = {wait};
  platform::HeadlessPlatform platform(config);
  Options options;
  options.headless = true;
  options.home = home.path().string();
  EXPECT_EQ(runProgram(platform, options), 0);

  // The platform keeps each change once with its count of presents: laid
  // out again, one hash and tick per present.
  std::vector<uint64_t> hashes;
  std::vector<uint32_t> ticks;
  for (std::size_t i = 0; i < platform.frameHashes().size(); ++i) {
    hashes.insert(hashes.end(), platform.presentRepeats()[i], platform.frameHashes()[i]);
    ticks.insert(ticks.end(), platform.presentRepeats()[i], platform.presentTicks()[i]);
  }
  EXPECT_EQ(hashes.size(), platform.presents());
  ASSERT_GT(hashes.size(), 488u);
  auto hashOf = [](const Frame& frame) { return platform::HeadlessPlatform::hashFrame(frame.data()); };
  for (int n = 0; n < 8; ++n) EXPECT_EQ(hashes[n], hashOf(whiteFrame())) << "frame " << n;
  Frame expect = whiteFrame();
  drawColumns(expect, leftPicture(), 0, 1, 119);
  EXPECT_EQ(hashes[8], hashOf(expect));
  expect = whiteFrame();
  drawColumns(expect, leftPicture(), 0, 2, 118);
  drawColumns(expect, rightPicture(), 14, 1, 120);
  EXPECT_EQ(hashes[16], hashOf(expect));
  for (int n = 240 + 241; n < 488; ++n) EXPECT_EQ(hashes[n], hashOf(whiteFrame())) << "frame " << n;
  // After the logo the frame canvas shows the background picture.
  EXPECT_EQ(hashes.back(), hashOf(Frame(kW * kH, uitest::kGrey)));
  EXPECT_GE(platform.gameFrames(), 3u);
  // Headless runs do not pace the logo: its frames cost no time.
  ASSERT_GE(ticks.size(), 488u);
  EXPECT_EQ(ticks[487], 5000u);
  EXPECT_EQ(gScreenManager, nullptr);  // shut down again
}

}  // namespace

namespace {

// Headless, with the order of the window and the warnings written down.
class StartOrderPlatform : public platform::HeadlessPlatform {
 public:
  using platform::HeadlessPlatform::HeadlessPlatform;
  bool openWindow() override {
    steps.push_back("window");
    return platform::HeadlessPlatform::openWindow();
  }
  void warn(const std::string& line) override { steps.push_back("warn: " + line); }
  std::vector<std::string> steps;
};

}  // namespace

// A player sees the window at once: it opens before kelo.dat is read and
// checked, and the logo's first frame shows while the check runs. A bad
// kelo.dat still ends the program with its one line and status 1, and
// nothing is drawn from it: that frame, plain white, is all that shows.
TEST(StartUp, TheWindowOpensBeforeTheDataIsCheckedAndNothingIsDrawnFromBadData) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;  // writes kelo.dat (or not)
  };
  const std::vector<Case> cases = {
      {"missing", [](const std::filesystem::path&) {}},
      {"empty", [](const std::filesystem::path& file) { std::ofstream(file, std::ios::binary); }},
      {"only the logo's pictures",
       [](const std::filesystem::path& file) { ASSERT_TRUE(writeArchive(file, {leftPicture(), rightPicture()})); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uitest::TempFolder home;
    const std::filesystem::path data = home.path() / "kelo.dat";
    c.make(data);
    platform::HeadlessConfig config;
    config.home = home.path();
    StartOrderPlatform platform(config);
    Options options;
    options.headless = true;
    options.home = home.path().string();
    options.checkData = true;
    EXPECT_EQ(runProgram(platform, options), 1);
    ASSERT_EQ(platform.steps.size(), 2u);
    EXPECT_EQ(platform.steps[0], "window");
    EXPECT_NE(platform.steps[1].find(data.string()), std::string::npos) << platform.steps[1];
    ASSERT_EQ(platform.presents(), 1u);
    const std::vector<uint16_t> shown = platform.lastFrame();
    EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](uint16_t pixel) { return pixel == 0xffff; }))
        << "the one frame shown is plain white";
  }
}
