// Shared fixtures of the element tests: a kelo.dat written into a fresh
// temporary folder from pictures made in the test, installed as gArchive
// for the lifetime of the fixture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "app/AppGameContext.h"
#include "app/AppScreenHost.h"
#include "app/Globals.h"
#include "media/ArchiveWriter.h"
#include "media/Canvas.h"
#include "media/VexomZip.h"
#include "tests/scratch_folder.h"

namespace uitest {

// The program's host for screens built alone: their requests reach the same
// globals as under the screen manager.
inline AppScreenHost& appHost() {
  static AppScreenHost host;
  return host;
}

// A game screen built alone on the program's context, answered by the
// program's host.
template <class S>
struct Hosted : S {
  Hosted() : S(appContext()) { this->setHost(&appHost()); }
};

// RGB565 values used by the pictures of the tests.
constexpr uint16_t kBluePixel = 0x001F;  // the transparent key
constexpr uint16_t kRed = 0xF800;
constexpr uint16_t kGreen = 0x07E0;
constexpr uint16_t kWhite = 0xFFFF;
constexpr uint16_t kGrey = 0x8410;

// A fresh empty folder under the system's temporary folder, removed again
// with everything in it.
using TempFolder = testfs::ScratchFolder;

inline ArchivePicture solidPicture(uint16_t id, int width, int height, uint16_t pixel) {
  return ArchivePicture{id, width, height, std::vector<uint16_t>(static_cast<size_t>(width) * height, pixel)};
}

// Two faces side by side, each faceWidth x height: the normal face in
// `normal`, the pressed face in `pressed`.
inline ArchivePicture facesPicture(uint16_t id, int faceWidth, int height, uint16_t normal, uint16_t pressed) {
  ArchivePicture picture{id, 2 * faceWidth, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < 2 * faceWidth; ++x) picture.pixels.push_back(x < faceWidth ? normal : pressed);
  }
  return picture;
}

// kelo.dat with the given pictures, open as gArchive while the fixture lives.
class ArchiveFixture {
 public:
  explicit ArchiveFixture(const std::vector<ArchivePicture>& pictures) {
    file_ = folder_.path() / "kelo.dat";
    ok_ = writeArchive(file_, pictures);
    reader_ = std::make_unique<VexomZip>(file_);
    previous_ = gArchive;
    gArchive = reader_.get();
  }
  ~ArchiveFixture() { gArchive = previous_; }
  bool ok() const { return ok_ && reader_->isOpen(); }

 private:
  TempFolder folder_;
  std::filesystem::path file_;
  bool ok_ = false;
  std::unique_ptr<VexomZip> reader_;
  VexomZip* previous_ = nullptr;
};

// A canvas cleared to one colour.
inline std::unique_ptr<Canvas> plainCanvas(uint16_t fill) {
  auto canvas = std::make_unique<Canvas>(toFixed(240), toFixed(320));
  for (int i = 0; i < 240 * 320; ++i) canvas->pixels()[i] = fill;
  return canvas;
}

inline bool canvasIsPlain(const Canvas& canvas, uint16_t fill) {
  for (int i = 0; i < canvas.width() * canvas.height(); ++i) {
    if (canvas.pixels()[i] != fill) return false;
  }
  return true;
}

}  // namespace uitest
