// Shared fixture of the menu screens' tests: a kelo.dat holding every menu
// picture in a colour of its own (button pictures with a second colour for
// the pressed face, masks fully opaque), the sound set up on a platform
// that records each effect together with the screen request standing at
// that moment, and helpers for the pen and for running screens.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/ScreenManager.h"
#include "app/Sound.h"
#include "media/ArchiveWriter.h"
#include "media/Canvas.h"
#include "tests/ui_fake_platform.h"
#include "tests/ui_fixtures.h"
#include "ui/Button.h"
#include "ui/Screen.h"

namespace menutest {

// The colour the fixture gives picture `id` (its normal face for a button):
// different for every id, never the blue key and never the plain canvas
// the tests draw on.
inline uint16_t colourOf(int id) {
  uint16_t c = static_cast<uint16_t>((id * 40503u) ^ 0x5A5A);
  if (c == uitest::kBluePixel || c == 0) c ^= 0x0840;
  return c;
}
// The pressed face of a button picture.
inline uint16_t pressedColourOf(int id) { return static_cast<uint16_t>(colourOf(id) ^ 0x8410); }

// The canvas the drawing tests start from.
constexpr uint16_t kPlain = 0;

enum class Kind { Plain, Faces, Mask };

struct PictureSpec {
  int id;
  int width;  // the whole picture: twice the button's width for two faces
  int height;
  Kind kind;
};

// Every picture the four menu screens load, at the sizes of the content
// manifest, plus the background and the digit strip the shell needs.
inline std::vector<PictureSpec> menuPictureSpecs() {
  using K = Kind;
  return {
      {101, 240, 320, K::Plain}, {316, 100, 12, K::Plain},
      // main menu
      {501, 60, 87, K::Faces}, {502, 60, 87, K::Mask}, {503, 60, 141, K::Faces}, {504, 60, 141, K::Mask},
      {505, 60, 99, K::Faces}, {506, 60, 99, K::Mask}, {507, 60, 118, K::Faces}, {508, 60, 118, K::Mask},
      {509, 58, 31, K::Faces}, {510, 58, 31, K::Mask}, {511, 60, 87, K::Faces}, {513, 60, 87, K::Faces},
      {515, 60, 87, K::Faces}, {517, 27, 170, K::Plain}, {518, 27, 170, K::Mask}, {519, 26, 215, K::Plain},
      {520, 26, 215, K::Mask},
      // tabbed pages
      {201, 60, 85, K::Faces}, {202, 60, 85, K::Mask}, {203, 60, 104, K::Faces}, {204, 60, 104, K::Mask},
      {205, 60, 93, K::Faces}, {206, 60, 93, K::Mask}, {207, 80, 320, K::Plain}, {208, 100, 299, K::Plain},
      {209, 100, 299, K::Plain}, {210, 100, 299, K::Plain}, {211, 100, 299, K::Mask}, {212, 62, 31, K::Faces},
      {213, 62, 31, K::Mask}, {214, 100, 55, K::Plain}, {215, 100, 55, K::Mask}, {216, 27, 170, K::Plain},
      {217, 27, 170, K::Mask}, {218, 60, 320, K::Plain},
      // cover page
      {401, 22, 22, K::Plain}, {405, 22, 22, K::Plain}, {406, 22, 22, K::Plain}, {409, 22, 22, K::Plain},
      {410, 22, 22, K::Plain}, {411, 22, 22, K::Plain}, {412, 22, 22, K::Plain}, {413, 22, 22, K::Plain},
      {402, 26, 215, K::Plain}, {403, 26, 215, K::Mask}, {407, 62, 31, K::Faces}, {408, 62, 31, K::Mask},
      {414, 27, 170, K::Plain}, {415, 27, 170, K::Mask}, {416, 240, 320, K::Plain}, {417, 13, 142, K::Plain},
      // page browser
      {701, 210, 173, K::Plain}, {702, 62, 31, K::Mask}, {703, 62, 31, K::Faces}, {710, 62, 31, K::Faces},
      {711, 62, 31, K::Faces}, {704, 26, 215, K::Plain}, {705, 26, 215, K::Mask}, {706, 173, 139, K::Plain},
      {707, 173, 139, K::Plain}, {708, 173, 139, K::Plain}, {709, 173, 139, K::Mask}, {712, 27, 170, K::Plain},
      {713, 27, 170, K::Mask},
  };
}

inline std::vector<ArchivePicture> menuPictures() {
  std::vector<ArchivePicture> pictures;
  for (const PictureSpec& entry : menuPictureSpecs()) {
    const auto id = static_cast<uint16_t>(entry.id);
    switch (entry.kind) {
      case Kind::Plain:
        pictures.push_back(uitest::solidPicture(id, entry.width, entry.height, colourOf(entry.id)));
        break;
      case Kind::Faces:
        pictures.push_back(
            uitest::facesPicture(id, entry.width / 2, entry.height, colourOf(entry.id), pressedColourOf(entry.id)));
        break;
      case Kind::Mask:  // opacity 31 everywhere: the picture is copied as it is
        pictures.push_back(uitest::solidPicture(id, entry.width, entry.height, 0x001F));
        break;
    }
  }
  return pictures;
}

// One effect the game asked for, and the screen request standing then.
struct EffectHeard {
  std::string file;          // the file's name, without its folder
  int nextScreen = 0;        // gNextScreen at that moment
  bool changePending = false;  // gScreenChangePending at that moment
};

class SoundPlatform : public uitest::FakePlatform {
 public:
  using uitest::FakePlatform::FakePlatform;
  std::vector<EffectHeard> effects;
  void playEffect(const std::filesystem::path& file) override {
    effects.push_back({file.filename().string(), gNextScreen, gScreenChangePending});
  }
};

// Puts the pen at canvas pixel (x, y).
inline void penAt(int x, int y) {
  gPenX = toFixed(x);
  gPenY = toFixed(y);
}

// Pen down and up at (x, y), as the window delivers a tap between frames.
inline void tap(Screen& screen, int x, int y) {
  penAt(x, y);
  screen.onPenDown(gPenX, gPenY);
  screen.onPenUp(gPenX, gPenY);
}

// A pen position on a button's live area where it rests: clear of the dead
// bands of a masked button.
inline void tapButton(Screen& screen, const Button& button) {
  tap(screen, fixedToInt(button.restX()) + 2, fixedToInt(button.restY()) + 12);
}

// Updates the screen until it is in `state`; the number of updates taken
// (limit + 1 when it never gets there).
inline int updatesUntil(Element& element, int32_t state, int limit = 1000) {
  int n = 0;
  while (element.state() != state) {
    if (n > limit) return limit + 1;
    element.update();
    ++n;
  }
  return n;
}

// Updates the screen until `watched`, one of its children, is in `state`;
// the number of screen updates taken (limit + 1 when it never gets there).
inline int updateScreenUntil(Screen& screen, const Element& watched, int32_t state, int limit = 1000) {
  int n = 0;
  while (watched.state() != state) {
    if (n > limit) return limit + 1;
    screen.update();
    ++n;
  }
  return n;
}

// One picture of a screen at rest, as the fixture paints it: a rectangle
// of one colour, the picture's own unless `colour` says otherwise (a faded
// picture comes out blended).
struct RestRect {
  int picture, x, y, width, height;
  uint16_t colour = 0;
};

// The number of canvas pixels that differ from the expected frame: `fill`
// everywhere, then each rectangle in its colour, in drawing order (later
// ones cover earlier ones), cut to the canvas.
inline int pixelsOffLayout(const Canvas& canvas, uint16_t fill, const std::vector<RestRect>& rects) {
  std::vector<uint16_t> expected(240 * 320, fill);
  for (const RestRect& r : rects) {
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, 320); ++y) {
      for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, 240); ++x) expected[y * 240 + x] = r.colour ? r.colour : colourOf(r.picture);
    }
  }
  int wrong = 0;
  for (int y = 0; y < 320; ++y) {
    for (int x = 0; x < 240; ++x) wrong += canvas.at(x, y) != expected[y * 240 + x];
  }
  return wrong;
}

// Globals at the shell's start values, the fixture kelo.dat as gArchive, the
// sound set up and on, and a recording platform whose program folder is a
// fresh temporary one. A screen manager on request.
class MenuTest : public ::testing::Test {
 protected:
  MenuTest() : platform_(folder_.path()), archive_(menuPictures()) {}

  void SetUp() override {
    ASSERT_TRUE(archive_.ok());
    gActive = true;
    gRunning = true;
    gNextScreen = 0;
    gScreenChangePending = false;
    gDifficulty = 0;
    gPenX = gPenY = 0;
    setUpMedia();
    gSoundOn = true;
  }

  void TearDown() override {
    gScreenManager = nullptr;
    manager_.reset();
    shutDownMedia();
    gSoundOn = false;
    gScreenChangePending = false;
    gNextScreen = 0;
    gDifficulty = 0;
    gPenX = gPenY = 0;
  }

  // The effects asked for so far.
  const std::vector<EffectHeard>& effects() const { return platform_.effects; }
  int buttonSounds() const {
    int n = 0;
    for (const EffectHeard& e : platform_.effects) n += e.file == "btnup.wav";
    return n;
  }

  // The manager with its seven screens, the main menu started.
  ScreenManager& makeManager() {
    manager_ = std::make_unique<ScreenManager>();
    gScreenManager = manager_.get();
    manager_->createScreens();
    return *manager_;
  }

  // Ticks until the current screen is Shown with nothing on it moving, and
  // stays so for one more frame: between the two halves of a page switch
  // nothing moves for a moment.
  void settle() {
    auto rest = [this] {
      for (int i = 0; i < 1000; ++i) {
        if (manager_->current()->state() == Element::Shown && !manager_->current()->isBusy()) return true;
        manager_->tick(11);
      }
      return false;
    };
    ASSERT_TRUE(rest()) << "the screen never came to rest";
    manager_->tick(11);
    ASSERT_TRUE(rest()) << "the screen never came to rest";
  }

  // Ticks until screen `index` is current, at most `limit` ticks; whether
  // it got there. The loop ending counts as "index" -1.
  bool tickUntilCurrent(int index, int limit = 1000) {
    for (int i = 0; i < limit; ++i) {
      if (index == -1 && !gRunning) return true;
      if (index >= 0 && manager_->current() == manager_->screen(index)) return true;
      manager_->tick(11);
    }
    return false;
  }

  uitest::TempFolder folder_;
  SoundPlatform platform_;
  uitest::ArchiveFixture archive_;
  std::unique_ptr<ScreenManager> manager_;
};

}  // namespace menutest
