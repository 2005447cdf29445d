// The desktop icon as the build paints it, size by size: each file is the
// size its folder names, and the 16 px one is drawn for 16 px: every pixel
// fully opaque or fully clear, a handful of colours of the palette, none
// of the half-covered edge pixels a picture shrunk from a larger one has.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/Png.h"

namespace {

namespace fs = std::filesystem;

fs::path iconFile(int size) {
  const std::string name = std::to_string(size) + "x" + std::to_string(size);
  return fs::path(KELO_BINARY_DIR) / "icons" / name / "apps" / "kelo.png";
}

TEST(DesktopIcon, EverySizeIsItsOwnAndTheSmallestIsDrawnForItsPixels) {
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    RgbaPicture icon;
    std::string error;
    ASSERT_TRUE(readPng(iconFile(size), icon, error)) << error;
    EXPECT_EQ(icon.width, size);
    EXPECT_EQ(icon.height, size);
    if (size != 16) continue;
    int partial = 0;
    std::set<uint32_t> colours;
    for (std::size_t i = 0; i < icon.rgba.size(); i += 4) {
      const uint8_t alpha = icon.rgba[i + 3];
      if (alpha != 0 && alpha != 255) ++partial;
      if (alpha == 255) colours.insert(icon.rgba[i] << 16 | icon.rgba[i + 1] << 8 | icon.rgba[i + 2]);
    }
    EXPECT_EQ(partial, 0) << "pixels neither opaque nor clear";
    // The board's sixteen rows of gradient and the tiles' five colours.
    EXPECT_LE(colours.size(), 22u);
    EXPECT_GE(colours.size(), 6u) << "the tiles and the line are told apart";
  }
}

}  // namespace
