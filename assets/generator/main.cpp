// kelo-assetgen: paints every picture of kelo.dat from our own drawing code
// and fonts, and packs them. Same inputs, same bytes: nothing depends on
// the time, the order of a hash or uninitialised memory.
//
//   kelo-assetgen OUT.dat --fonts DEJAVU_DIR --emoji NOTO_COLOR_EMOJI_TTF [--png DIR]
//
// --png also writes each picture as PNG, as stored (ID.png) and turned
// upright the way the player sees it (ID-up.png), for review.
#include <cstdio>
#include <filesystem>
#include <string>

#include "EmojiFont.h"
#include "PictureSet.h"
#include "Pictures.h"
#include "PngFile.h"
#include "TextFont.h"
#include "media/ArchiveWriter.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: kelo-assetgen OUT.dat --fonts DEJAVU_DIR --emoji EMOJI_TTF [--png DIR]\n");
  return 2;
}

void dumpPngs(const PictureSet& set, const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  for (const ArchivePicture& p : set.pictures()) {
    writePng565(dir / (std::to_string(p.id) + ".png"), p.width, p.height, p.pixels);
    // Upright: canvas (x, y) is seen at (height - 1 - y, x).
    std::vector<uint16_t> up(p.pixels.size());
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) up[static_cast<size_t>(x) * p.height + (p.height - 1 - y)] = p.pixels[static_cast<size_t>(y) * p.width + x];
    writePng565(dir / (std::to_string(p.id) + "-up.png"), p.height, p.width, up);
  }
}

}  // namespace

int main(int argc, char** argv) {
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
