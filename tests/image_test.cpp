// Pictures and digit-strip numbers: loading, the missing-reader message,
// reload, pictures made in memory, cell sizes and decimal digits.
#include <gtest/gtest.h>

#include <climits>

#include "MediaTestSupport.h"
#include "media/Canvas.h"
#include "media/Image.h"
#include "media/Media.h"
#include "media/NumberImage.h"
#include "media/VexomZip.h"

using namespace mediatest;

namespace {

// Each test writes its own archive into a fresh scratch folder, and messages() gives the messages
// recorded so far, so a test can require that a load showed exactly one or none.
class PictureTest : public WithRecordingPlatform {
 protected:
  ScratchFolder folder;
  std::filesystem::path file = folder / "kelo.dat";

  // Writes the pictures and opens a reader on them.
  std::unique_ptr<VexomZip> archiveOf(const std::vector<ArchivePicture>& pictures) {
    // EXPECT rather than ASSERT, because a failing ASSERT can only return from a void function and
    // this one returns the reader; the reader is still opened on whatever was written.
    EXPECT_TRUE(writeArchive(file, pictures));
    return std::make_unique<VexomZip>(file);
  }
};

// The sizes are compared first, so the loop below never indexes past want.pixels; pixels are
// stored row by row, so (2, 1) in an 80-wide picture is entry 82, and the size_t cast keeps that
// product out of int.
bool samePixels(const Image& image, const ArchivePicture& want) {
  if (image.width() != want.width || image.height() != want.height) return false;
  for (int y = 0; y < want.height; ++y)
    for (int x = 0; x < want.width; ++x)
      if (image.at(x, y) != want.pixels[static_cast<size_t>(y) * want.width + x]) return false;
  return true;
}

TEST_F(PictureTest, NoReaderShowsTheMessageAndGivesAnEmptyPicture) {
  // A null reader gives an empty picture and exactly one message, which is the contrast with an
  // absent id below, where the picture is also empty but no message appears.
  Image picture(101, Media{gInstance, nullptr});
  EXPECT_TRUE(picture.empty());
  EXPECT_EQ(picture.width(), 0);
  EXPECT_EQ(picture.height(), 0);
  EXPECT_EQ(picture.pixels(), nullptr);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], "INVALID VEXOMZIP OBJECT");
  // A number's strip is a picture too.
  NumberImage number(316, Media{gInstance, nullptr}, 1);
  EXPECT_EQ(messages().size(), 2u);
  EXPECT_EQ(number.cellWidth(), 0);
  EXPECT_EQ(number.cellHeight(), 0);
}

// There is no fixture here, so with gInstance cleared there is no platform to carry a message; the
// saved pointer is put back because EXPECT does not leave the test early.
TEST(PictureWithoutPlatform, NoReaderAndNoPlatformStaysQuiet) {
  platform::Platform* saved = gInstance;
  gInstance = nullptr;
  EXPECT_TRUE(Image(101, nullptr).empty());
  gInstance = saved;
}

// The archive holds only 101, so 102 is absent, and the picture is empty without a message.
TEST_F(PictureTest, AnAbsentIdGivesAnEmptyPictureThatEveryDrawingRefuses) {
  auto zip = archiveOf({patternPicture(101, 4, 4)});
  Image picture(102, zip.get());
  EXPECT_TRUE(picture.empty());
  EXPECT_TRUE(messages().empty());
  Canvas canvas(0, 0);
  const Image mask(4, 4, std::vector<uint16_t>(16, 31));
  EXPECT_FALSE(canvas.blit(0, 0, 0, 0, &picture, 0, 0, kNoKey));
  EXPECT_FALSE(canvas.blit(0, 0, toFixed(4), toFixed(4), &picture, 0, 0, kBlueKey));
  EXPECT_FALSE(canvas.blitAlpha(0, 0, 0, 0, &picture, 0, 0, 31, kNoKey));
  EXPECT_FALSE(canvas.blitMasked(0, 0, 0, 0, &picture, &mask, 0, 0));
  const Image real(4, 4, std::vector<uint16_t>(16, 0xFFFF));
  // An empty picture is refused as a mask just as it is as a source; the loop then checks that
  // none of the canvas's 240 × 320 pixels was touched.
  EXPECT_FALSE(canvas.blitMasked(0, 0, 0, 0, &real, &picture, 0, 0));
  for (int i = 0; i < 240 * 320; ++i) ASSERT_EQ(canvas.pixels()[i], 0);
}

TEST_F(PictureTest, ReloadReplacesKeepsOrRefuses) {
  const ArchivePicture first = patternPicture(301, 80, 140, 0x1000);
  const ArchivePicture second = patternPicture(302, 20, 30, 0x5000);
  auto zip = archiveOf({first, second});
  Image tiles(301, zip.get());
  ASSERT_TRUE(samePixels(tiles, first));

  EXPECT_TRUE(tiles.reload(302, zip.get()));
  EXPECT_TRUE(samePixels(tiles, second));

  // Absent id: true, the picture stays.
  EXPECT_TRUE(tiles.reload(999, zip.get()));
  EXPECT_TRUE(samePixels(tiles, second));

  // No reader: false, the picture stays, and no message.
  EXPECT_FALSE(tiles.reload(301, nullptr));
  EXPECT_TRUE(samePixels(tiles, second));
  EXPECT_TRUE(messages().empty());

  // The id is cut to 16 bits like everywhere else.
  EXPECT_TRUE(tiles.reload(0x20000 + 301, zip.get()));
  EXPECT_TRUE(samePixels(tiles, first));

  // An empty picture can be reloaded into a real one.
  Image empty;
  EXPECT_TRUE(empty.reload(302, zip.get()));
  EXPECT_TRUE(samePixels(empty, second));
}

TEST_F(PictureTest, ReloadOfADamagedEntryLeavesAnEmptyPicture) {
  const ArchivePicture good = patternPicture(301, 8, 8);
  const ArchivePicture damaged = patternPicture(302, 8, 8);
  ASSERT_TRUE(writeArchive(file, {good, damaged}));
  std::vector<uint8_t> bytes = readBytes(file);
  set32(bytes, 2 + 16 + 12, 3);  // the second entry's unpacked size: far too small
  writeBytes(file, bytes);
  // The reader is opened only after the bytes were changed on disk, so it sees the damaged size.
  VexomZip zip(file);
  Image tiles(301, &zip);
  ASSERT_TRUE(samePixels(tiles, good));
  // Unlike an absent id, which keeps the old picture, a damaged entry still returns true but
  // leaves the picture empty.
  EXPECT_TRUE(tiles.reload(302, &zip));
  EXPECT_TRUE(tiles.empty());
  EXPECT_EQ(tiles.width(), 0);
  EXPECT_EQ(tiles.height(), 0);
}

TEST(PictureInMemory, OnlyAWholeNonEmptyPictureIsKept) {
  struct Case {
    int width, height;
    size_t pixels;
    bool kept;
  };
  // A picture is kept only when both sides are positive and the pixel count is exactly width times
  // height; -2 × -3 matches the 6 pixels but is still refused.
  const Case cases[] = {{3, 2, 6, true}, {3, 2, 5, false}, {3, 2, 7, false}, {0, 0, 0, false},
                        {0, 4, 0, false}, {4, 0, 0, false}, {-2, -3, 6, false}, {1, 1, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.pixels << " pixels");
    std::vector<uint16_t> pixels(c.pixels);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint16_t>(100 + i);
    const Image picture(c.width, c.height, pixels);
    EXPECT_EQ(!picture.empty(), c.kept);
    EXPECT_EQ(picture.width(), c.kept ? c.width : 0);
    EXPECT_EQ(picture.height(), c.kept ? c.height : 0);
    if (c.kept) {
      // Pixels are 100 + i, so the last one of a 3 × 2 picture is 105.
      EXPECT_EQ(picture.at(c.width - 1, c.height - 1), 100 + c.pixels - 1);
    }
  }
}

TEST_F(PictureTest, DigitCellsAreTheStripWidthOverTenTruncated) {
  // 105 and 109 both truncate to 10-pixel cells like 100, 9 gives a zero-width cell, and 250 gives
  // 25.
  const int widths[] = {100, 105, 109, 110, 9, 250};
  std::vector<ArchivePicture> strips;
  for (int i = 0; i < 6; ++i) strips.push_back(patternPicture(static_cast<uint16_t>(316 + i), widths[i], 7));
  auto zip = archiveOf(strips);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(widths[i]);
    NumberImage number(316 + i, zip.get(), 1);
    EXPECT_EQ(number.cellWidth(), widths[i] / 10);
    EXPECT_EQ(number.cellHeight(), 7);
    EXPECT_EQ(number.picture().width(), widths[i]);
    EXPECT_EQ(number.vertical(), 1);
    EXPECT_EQ(number.digitCount(), 0);
    EXPECT_EQ(number.value(), 0);
  }
  // An absent strip has zero-sized cells, keeps the vertical flag it was given (0 here), and shows
  // no message.
  NumberImage missing(999, zip.get(), 0);
  EXPECT_EQ(missing.cellWidth(), 0);
  EXPECT_EQ(missing.cellHeight(), 0);
  EXPECT_EQ(missing.vertical(), 0);
  EXPECT_TRUE(messages().empty());
}

TEST_F(PictureTest, SetValueKeepsTheDecimalDigitsWithoutTheSign) {
  auto zip = archiveOf({patternPicture(316, 100, 10)});
  NumberImage number(316, zip.get(), 1);
  struct Case {
    int value;
    std::vector<int> digits;
  };
  // The one number is reused through all cases in order, so each value replaces the one before;
  // the final 10 checks that the count drops from INT_MIN's ten digits to two.
  const Case cases[] = {
      {0, {0}},
      {7, {7}},
      {1234, {1, 2, 3, 4}},
      {-56, {5, 6}},
      {1000000, {1, 0, 0, 0, 0, 0, 0}},
      {INT_MAX, {2, 1, 4, 7, 4, 8, 3, 6, 4, 7}},
      {INT_MIN, {2, 1, 4, 7, 4, 8, 3, 6, 4, 8}},
      {-1, {1}},
      {10, {1, 0}},  // after a longer value: nothing left over
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    number.setValue(c.value);
    EXPECT_EQ(number.value(), c.value);
    // ASSERT here stops the loop below from reading digits beyond the stored count.
    ASSERT_EQ(number.digitCount(), static_cast<int>(c.digits.size()));
    for (size_t i = 0; i < c.digits.size(); ++i) EXPECT_EQ(number.digit(static_cast<int>(i)), c.digits[i]);
  }
}

}  // namespace
