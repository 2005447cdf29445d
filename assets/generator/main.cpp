// kelo-assetgen: paints every picture of kelo.dat from our own drawing code
// and fonts, and packs them. Same inputs, same bytes: nothing depends on
// the time, the order of a hash or uninitialised memory.
//
//   kelo-assetgen OUT.dat --fonts DEJAVU_DIR --emoji NOTO_COLOR_EMOJI_TTF [--png DIR]
//   kelo-assetgen --icons DIR    the desktop icon, DIR/<N>x<N>/apps/kelo.png for
//                                N = 16, 24, 32, 48, 64, 128, 256
//   kelo-assetgen --version
//
// --png also writes each picture as PNG, as stored (ID.png) and turned
// upright the way the player sees it (ID-up.png), for review.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "AppIcon.h"
#include "EmojiFont.h"
#include "PictureSet.h"
#include "Pictures.h"
#include "platform/Png.h"
#include "TextFont.h"
#include "media/ArchiveWriter.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: kelo-assetgen OUT.dat --fonts DEJAVU_DIR --emoji EMOJI_TTF [--png DIR]\n"
               "       kelo-assetgen --icons DIR\n");
  return 2;
}

// The icon in every size the desktop's icon theme asks for.
int writeIcons(const std::filesystem::path& dir) {
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    const Raster icon = paintAppIcon(size);
    RgbaPicture picture{size, size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4)};
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const Colour c = icon.colourAt(x, y);
        uint8_t* p = &picture.rgba[4 * (static_cast<size_t>(y) * size + x)];
        auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        p[0] = byte(c.r), p[1] = byte(c.g), p[2] = byte(c.b), p[3] = byte(icon.at(x, y).a);
      }
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path folder = dir / name / "apps";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string error;
    if (ec || !writePng(folder / "kelo.png", picture, error, true)) {
      std::fprintf(stderr, "kelo-assetgen: cannot write %s: %s\n", (folder / "kelo.png").string().c_str(),
                   ec ? ec.message().c_str() : error.c_str());
      return 1;
    }
  }
  return 0;
}

void dumpPngs(const PictureSet& set, const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  for (const ArchivePicture& p : set.pictures()) {
    writePng565(dir / (std::to_string(p.id) + ".png"), p.pixels.data(), p.width, p.height);
    // Upright: canvas (x, y) is seen at (height - 1 - y, x).
    std::vector<uint16_t> up(p.pixels.size());
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) up[static_cast<size_t>(x) * p.height + (p.height - 1 - y)] = p.pixels[static_cast<size_t>(y) * p.width + x];
    writePng565(dir / (std::to_string(p.id) + "-up.png"), up.data(), p.height, p.width);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::printf("kelo-assetgen %s\n", KELO_VERSION);
    return 0;
  }
  if (argc == 3 && std::string(argv[1]) == "--icons") return writeIcons(argv[2]);
  std::filesystem::path out, fonts, emoji, png;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--fonts" && i + 1 < argc) fonts = argv[++i];
    else if (a == "--emoji" && i + 1 < argc) emoji = argv[++i];
    else if (a == "--png" && i + 1 < argc) png = argv[++i];
    else if (!a.empty() && a[0] != '-' && out.empty()) out = a;
    else return usage();
  }
  if (out.empty() || fonts.empty() || emoji.empty()) return usage();

  TextFont bold(fonts / "DejaVuSans-Bold.ttf");
  TextFont condensed(fonts / "DejaVuSansCondensed-Bold.ttf");
  TextFont book(fonts / "DejaVuSans.ttf");
  EmojiFont symbols(emoji);
  if (!bold.ok() || !condensed.ok() || !book.ok()) {
    std::fprintf(stderr, "kelo-assetgen: cannot open the DejaVu fonts in %s\n", fonts.string().c_str());
    return 1;
  }
  if (!symbols.ok()) {
    std::fprintf(stderr, "kelo-assetgen: cannot open the colour emoji font %s\n", emoji.string().c_str());
    return 1;
  }
  Kit kit{bold, condensed, book, symbols};

  PictureSet set;
  addShellPictures(set, kit);
  addTilePictures(set, kit);
  addGamePictures(set, kit);
  addMenuPictures(set, kit);
  addTabPictures(set, kit);
  addCoverPictures(set, kit);
  addPagerPictures(set, kit);
  addNameEntryPictures(set, kit);
  addScorePictures(set, kit);

  if (!writeArchive(out, set.pictures())) {
    std::fprintf(stderr, "kelo-assetgen: cannot write %s\n", out.string().c_str());
    return 1;
  }
  if (!png.empty()) dumpPngs(set, png);
  return 0;
}
