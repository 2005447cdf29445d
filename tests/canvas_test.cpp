// Canvas: the six drawing operations, their refusals and clipping as
// tables, and the fast row loops held bit for bit against a plain
// per-pixel reference on random pictures, positions, keys and opacities.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "MediaTestSupport.h"
#include "media/Canvas.h"
#include "media/Image.h"
#include "media/NumberImage.h"
#include "media/PixelRows.h"
#include "media/VexomZip.h"

using namespace mediatest;

namespace {

// ---- The plain reference: the drawing rules written out pixel by pixel ----

uint16_t refBlend(uint16_t s, uint16_t d, int a) {
  // Unpacks both pixels into three five-bit channels: red from bits 11 to 15, green from bits 6 to
  // 10 (so green's lowest bit, bit 5, is dropped) and blue from bits 0 to 4.
  const int sr = s >> 11, sg = (s >> 6) & 31, sb = s & 31;
  const int dr = d >> 11, dg = (d >> 6) & 31, db = d & 31;
  // Divides by 32 rather than 31, so even weight 31 loses a step. For white over black at 31: (31
  // * 31 + 0) >> 5 = 961 >> 5 = 30 per channel, which packs to 0xF79E.
  const int r = (a * sr + (31 - a) * dr) >> 5;
  const int g = (a * sg + (31 - a) * dg) >> 5;
  const int b = (a * sb + (31 - a) * db) >> 5;
  // Green goes back at bit 6, so bit 5 of every blended pixel is zero.
  return static_cast<uint16_t>(r << 11 | g << 6 | b);
}

// Converts a colour whose low byte is red, next byte green and third byte blue to RGB565. The top
// byte is ignored.
uint16_t refPixelOf(uint32_t colour) {
  // Worked example: 0x123456 gives red 0x56, green 0x34, blue 0x12. That is 0x5000 | 0x1A0 | 2 =
  // 0x51A2.
  const uint32_t red = colour & 0xff, green = (colour >> 8) & 0xff, blue = (colour >> 16) & 0xff;
  return static_cast<uint16_t>((red & 0xF8) << 8 | (green & 0xFC) << 3 | blue >> 3);
}

// Row-major pixel buffer with the width as stride. at() does no bounds check.
struct RefCanvas {
  int width, height;
  std::vector<uint16_t> pixels;
  uint16_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Only Blit changes the shared preparation: it alone refuses negative sizes.
enum class RefOp { Blit, Alpha, Masked };

// Prepares a picture operation's arguments; calls draw(canvasX, canvasY,
// pictureX, pictureY) for every pixel of the clipped rectangle, rows top
// to bottom. Returns the operation's answer.
bool refPicture(RefCanvas& c, RefOp op, Fixed fx, Fixed fy, Fixed fw, Fixed fh, const Image* image, Fixed fsx,
                Fixed fsy, const std::function<void(int, int, int, int)>& draw) {
  // Shifting the 16.16 values right by 16 drops the fraction toward minus infinity, so -1 becomes
  // pixel -1, not 0.
  int x = fx >> 16, y = fy >> 16, w = fw >> 16, h = fh >> 16, sx = fsx >> 16, sy = fsy >> 16;
  if (image == nullptr || image->pixels() == nullptr) return false;
  // Both sizes zero (which includes sizes under one pixel, such as 0x8000) means the whole
  // picture.
  if (w == 0 && h == 0) {
    w = image->width();
    h = image->height();
  } else if (w == 0 || h == 0) {
    // Exactly one zero size is a refusal.
    return false;
  }
  // The source rectangle must lie inside the picture. A negative w or h passes this check; for the
  // blended operations the loops then run zero times and the answer is true.
  if (sx < 0 || sy < 0 || sx + w > image->width() || sy + h > image->height()) return false;
  // Checked after the source test, so a blit with a negative size and a bad source is refused by
  // either test.
  if (op == RefOp::Blit && (w <= 0 || h <= 0)) return false;
  // Starting past the canvas edge is accepted without drawing. Starting exactly at the edge also
  // passes here, and clipping then makes the width or height zero.
  if (x > c.width || y > c.height) return true;
  // Left and top clipping move the source start by the same amount. For x -5 and width 20: w = 15,
  // sx = 5, x = 0. A picture wholly to the left ends with a width of zero or less and draws
  // nothing.
  if (x < 0) w += x, sx -= x, x = 0;
  if (y < 0) h += y, sy -= y, y = 0;
  // Right and bottom clipping only shorten; the source start stays.
  if (w > c.width - x) w = c.width - x;
  if (h > c.height - y) h = c.height - y;
  // Visits canvas pixels in rows from top to bottom and in columns from left to right inside each
  // row.
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) draw(x + col, y + row, sx + col, sy + row);
  return true;
}

bool refBlit(RefCanvas& c, Fixed x, Fixed y, Fixed w, Fixed h, const Image* image, Fixed sx, Fixed sy, int32_t key) {
  // A key of -1 means no key. Otherwise the key is compared after conversion to RGB565, so
  // 0xffffff and 0xf8fcf8 both skip white pixels.
  return refPicture(c, RefOp::Blit, x, y, w, h, image, sx, sy, [&](int cx, int cy, int px, int py) {
    const uint16_t s = image->at(px, py);
    if (key == -1 || s != refPixelOf(static_cast<uint32_t>(key))) c.at(cx, cy) = s;
  });
}

bool refBlitAlpha(RefCanvas& c, Fixed x, Fixed y, Fixed w, Fixed h, const Image* image, Fixed sx, Fixed sy, int alpha,
                  int32_t key) {
  // Opacity is clamped to 0..31 before any pixel is read, so 40 acts as 31 and -3 acts as 0.
  if (alpha > 31) alpha = 31;
  if (alpha < 0) alpha = 0;
  return refPicture(c, RefOp::Alpha, x, y, w, h, image, sx, sy, [&](int cx, int cy, int px, int py) {
    const uint16_t s = image->at(px, py);
    const uint16_t d = c.at(cx, cy);
    // The key test comes first: a keyed pixel is skipped at any opacity.
    if (key != -1 && s == refPixelOf(static_cast<uint32_t>(key))) return;
    // Equal pixels are skipped. Without this, white over white at 31 would darken to 0xF79E; alpha
    // 0 leaves the canvas unchanged.
    if (alpha == 0 || s == d) return;
    c.at(cx, cy) = refBlend(s, d, alpha);
  });
}

bool refBlitMasked(RefCanvas& c, Fixed x, Fixed y, Fixed w, Fixed h, const Image* image, const Image* mask, Fixed sx,
                   Fixed sy) {
  // The mask is validated before any geometry, so a mismatched mask is refused even when the
  // drawing would fall off the canvas.
  if (mask == nullptr || mask->pixels() == nullptr || image == nullptr || mask->width() != image->width() ||
      mask->height() != image->height())
    return false;
  return refPicture(c, RefOp::Masked, x, y, w, h, image, sx, sy, [&](int cx, int cy, int px, int py) {
    // Only the mask's low five bits (its blue) give the weight. Weight 31 copies exactly, weight 0
    // leaves the canvas, and any other weight blends even when the two pixels are equal.
    const int m = mask->at(px, py) & 31;
    if (m == 31)
      c.at(cx, cy) = image->at(px, py);
    else if (m != 0)
      c.at(cx, cy) = refBlend(image->at(px, py), c.at(cx, cy), m);
  });
}

// Fills the clipped rectangle with a colour, either written exactly or blended by opacity.
bool refFillRect(RefCanvas& c, Fixed fx, Fixed fy, Fixed fw, Fixed fh, uint32_t colour, int alpha) {
  // Unlike the picture operations, both sizes zero is not a whole-anything rule: any size of zero
  // or less, after dropping the fraction, is refused.
  int x = fx >> 16, y = fy >> 16, w = fw >> 16, h = fh >> 16;
  if (alpha > 31) alpha = 31;
  if (alpha < 0) alpha = 0;
  if (w <= 0 || h <= 0) return false;
  // Same edge rule as pictures: past the edge is accepted without drawing.
  if (x > c.width || y > c.height) return true;
  if (x < 0) w += x, x = 0;
  if (y < 0) h += y, y = 0;
  if (w > c.width - x) w = c.width - x;
  if (h > c.height - y) h = c.height - y;
  // The blend source is built with five bits per channel and green at bit 6, the layout refBlend
  // reads. Opacity 31 instead writes refPixelOf's six-bit green, which is why only exact fills
  // keep green's lowest bit.
  const uint16_t own = static_cast<uint16_t>(((colour & 0xff) >> 3) << 11 | (((colour >> 8) & 0xff) >> 3) << 6 |
                                             ((colour >> 16) & 0xff) >> 3);
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      uint16_t& d = c.at(x + col, y + row);
      // There is no equal-pixel skip, and opacity 0 still blends: (31 * 31) >> 5 = 30 turns white
      // into 0xF79E.
      d = alpha == 31 ? refPixelOf(colour) : refBlend(own, d, alpha);
    }
  return true;
}

// ---- Fixtures ----

RefCanvas copyOf(const Canvas& canvas) {
  // Snapshot of a canvas as a reference, used to compare two canvases.
  RefCanvas r{canvas.width(), canvas.height(), {}};
  r.pixels.assign(canvas.pixels(), canvas.pixels() + static_cast<size_t>(canvas.width()) * canvas.height());
  return r;
}

::testing::AssertionResult sameCanvas(const Canvas& canvas, const RefCanvas& ref) {
  // Reports the first mismatch in row-major order. The canvas is read at the reference's size, so
  // the two must match in size.
  for (int y = 0; y < ref.height; ++y)
    for (int x = 0; x < ref.width; ++x)
      if (canvas.at(x, y) != ref.pixels[static_cast<size_t>(y) * ref.width + x])
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex << canvas.at(x, y)
                                             << ", reference " << ref.pixels[static_cast<size_t>(y) * ref.width + x];
  return ::testing::AssertionSuccess();
}

// Wraps an archive picture's size and pixels as an Image.
Image imageOf(const ArchivePicture& p) { return Image(p.width, p.height, p.pixels); }

// Overwrites the whole canvas with one pixel value, giving the operations a known background.
void fillCanvas(Canvas& canvas, uint16_t pixel) {
  std::fill_n(canvas.pixels(), static_cast<size_t>(canvas.width()) * canvas.height(), pixel);
}

// Checks that exactly the rectangle (x, y, w, h) changed from `background`,
// to want(pictureX, pictureY) with the picture read from (sx, sy).
::testing::AssertionResult drewRectangle(const Canvas& canvas, uint16_t background, int x, int y, int w, int h, int sx,
                                         int sy, const std::function<uint16_t(int, int)>& want) {
  // Scans the whole canvas, so any stray write outside the rectangle fails as well as a wrong
  // pixel inside it.
  for (int cy = 0; cy < canvas.height(); ++cy)
    for (int cx = 0; cx < canvas.width(); ++cx) {
      const bool inside = cx >= x && cx < x + w && cy >= y && cy < y + h;
      // want is only called for pixels inside. With a zero-sized rectangle it is never called, so
      // a null function may be passed.
      const uint16_t expected = inside ? want(sx + cx - x, sy + cy - y) : background;
      if (canvas.at(cx, cy) != expected)
        return ::testing::AssertionFailure() << "pixel (" << cx << ", " << cy << ") is " << std::hex
                                             << canvas.at(cx, cy) << ", want " << expected;
    }
  return ::testing::AssertionSuccess();
}

// ---- Construction, colours, clear ----

TEST(Canvas, SizesComeFromFixedWithTheHandheldScreenAsDefault) {
  struct Case {
    Fixed width, height;
    int wantWidth, wantHeight;
  };
  // Zero, negative and sub-pixel sizes (0x8000, 0xffff) all give the 240 x 320 default. Fractions
  // of larger sizes are dropped, so 17 + 0xffff gives 17.
  const Case cases[] = {{toFixed(240), toFixed(320), 240, 320}, {0, 0, 240, 320},
                        {-toFixed(5), toFixed(-1), 240, 320},   {toFixed(17) + 0xffff, toFixed(3) + 1, 17, 3},
                        {0x8000, 0xffff, 240, 320},             {toFixed(1), toFixed(1), 1, 1}};
  for (const Case& c : cases) {
    Canvas canvas(c.width, c.height);
    EXPECT_EQ(canvas.width(), c.wantWidth);
    EXPECT_EQ(canvas.height(), c.wantHeight);
    // A new canvas is entirely black.
    for (int y = 0; y < canvas.height(); ++y)
      for (int x = 0; x < canvas.width(); ++x) ASSERT_EQ(canvas.at(x, y), 0) << x << "," << y;
    EXPECT_EQ(&canvas.pixels()[canvas.width() * (canvas.height() - 1)], &canvas.pixels()[0] +
                                                                              (canvas.height() - 1) * canvas.width());
  }
}

TEST(Canvas, ColourArgumentsBecomeRgb565) {
  // Worked example: 0x080408 gives red 8 → 0x0800, green 4 << 3 → 0x20, blue 8 >> 3 → 1, so
  // 0x0821. 0x070307 is below one step in every channel and gives 0. The top byte of 0xfff8fcf8 is
  // ignored.
  const std::pair<uint32_t, uint16_t> cases[] = {
      {0xff0000, 0x001F}, {0xffffff, 0xFFFF}, {0x0000ff, 0xF800}, {0x00ff00, 0x07E0}, {0x000000, 0x0000},
      {0x123456, 0x51A2}, {0x070307, 0x0000}, {0xfff8fcf8, 0xFFFF}, {0x080408, 0x0821}};
  // Checks the canvas conversion and the reference conversion against the same table.
  for (const auto& [colour, pixel] : cases) {
    EXPECT_EQ(colourToPixel(colour), pixel) << std::hex << colour;
    EXPECT_EQ(refPixelOf(colour), pixel) << std::hex << colour;
  }
  // The blue key converts to the pure blue pixel 0x001F, the value the keyed cases below skip.
  EXPECT_EQ(colourToPixel(kBlueKey), 0x001F);
}

TEST(Canvas, ClearSetsEveryPixel) {
  // Odd sizes make sure the fill covers every row up to the last pixel, with no whole-row
  // shortcut.
  Canvas canvas(toFixed(13), toFixed(7));
  canvas.clear(0x123456);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) ASSERT_EQ(canvas.at(x, y), 0x51A2);
  canvas.clear(0);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) ASSERT_EQ(canvas.at(x, y), 0);
}

// ---- Argument preparation and clipping, shared by the picture operations ----

struct Geometry {
  const char* name;
  // The call's arguments in 16.16 fixed point, before any preparation.
  Fixed x, y, w, h, srcX, srcY;
  bool blitAnswer;     // blit's result
  bool blendedAnswer;  // blitAlpha's and blitMasked's result
  int dx, dy, dw, dh;  // the rectangle drawn (dw 0: nothing)
  int sx, sy;          // picture position drawn at (dx, dy)
};

const Fixed P = 65536;  // one pixel

// A 20 x 15 picture on a 240 x 320 canvas.
const Geometry kGeometry[] = {
    {"whole picture", 10 * P, 20 * P, 0, 0, 0, 0, true, true, 10, 20, 20, 15, 0, 0},
    {"part of the picture", 30 * P, 40 * P, 5 * P, 4 * P, 3 * P, 2 * P, true, true, 30, 40, 5, 4, 3, 2},
    {"only the width 0", 0, 0, 0, 4 * P, 0, 0, false, false, 0, 0, 0, 0, 0, 0},
    {"only the height 0", 0, 0, 4 * P, 0, 0, 0, false, false, 0, 0, 0, 0, 0, 0},
    {"negative width", 0, 0, -3 * P, 4 * P, 5 * P, 0, false, true, 0, 0, 0, 0, 0, 0},
    {"negative height", 0, 0, 3 * P, -4 * P, 0, 5 * P, false, true, 0, 0, 0, 0, 0, 0},
    {"negative source x", 0, 0, 3 * P, 3 * P, -1 * P, 0, false, false, 0, 0, 0, 0, 0, 0},
    {"negative source y", 0, 0, 3 * P, 3 * P, 0, -1, false, false, 0, 0, 0, 0, 0, 0},
    {"source past the right", 0, 0, 5 * P, 3 * P, 16 * P, 0, false, false, 0, 0, 0, 0, 0, 0},
    {"source past the bottom", 0, 0, 3 * P, 5 * P, 0, 11 * P, false, false, 0, 0, 0, 0, 0, 0},
    {"source exactly to the corner", 0, 0, 5 * P, 5 * P, 15 * P, 10 * P, true, true, 0, 0, 5, 5, 15, 10},
    {"wholly left", -30 * P, 5 * P, 0, 0, 0, 0, true, true, 0, 0, 0, 0, 0, 0},
    {"just left", -20 * P, 5 * P, 0, 0, 0, 0, true, true, 0, 0, 0, 0, 0, 0},
    {"wholly above", 5 * P, -15 * P, 0, 0, 0, 0, true, true, 0, 0, 0, 0, 0, 0},
    {"x at the canvas width", 240 * P, 0, 0, 0, 0, 0, true, true, 0, 0, 0, 0, 0, 0},
    {"x past the canvas width", 241 * P, 0, 0, 0, 0, 0, true, true, 0, 0, 0, 0, 0, 0},
    {"y at the canvas height", 0, 320 * P, 0, 0, 0, 0, true, true, 0, 0, 0, 0, 0, 0},
    {"y far below", 0, 30000 * P, 0, 0, 0, 0, true, true, 0, 0, 0, 0, 0, 0},
    {"left clipped at x -5", -5 * P, 50 * P, 0, 0, 0, 0, true, true, 0, 50, 15, 15, 5, 0},
    {"top clipped at y -3", 7 * P, -3 * P, 0, 0, 0, 0, true, true, 7, 0, 20, 12, 0, 3},
    {"right clipped", 230 * P, 0, 0, 0, 0, 0, true, true, 230, 0, 10, 15, 0, 0},
    {"bottom clipped", 0, 310 * P, 0, 0, 0, 0, true, true, 0, 310, 20, 10, 0, 0},
    {"corner clipped with a source offset", -5 * P, -4 * P, 10 * P, 8 * P, 2 * P, 1 * P, true, true, 0, 0, 5, 4, 7,
     5},
    {"both far edges clipped", 235 * P, 317 * P, 0, 0, 0, 0, true, true, 235, 317, 5, 3, 0, 0},
    {"fractions drop toward minus infinity", 10 * P + 0xffff, -1, 0, 0, 0, 0, true, true, 10, 0, 20, 14, 0, 1},
    {"fractional size and source", 0, 0, 5 * P + 0x8000, 4 * P + 0xffff, 2 * P + 0xffff, 0x8000, true, true, 0, 0, 5,
     4, 2, 0},
    {"a size under one pixel is the whole picture", P, 2 * P, 0x8000, 0xffff, 0, 0, true, true, 1, 2, 20, 15, 0, 0},
};

// Each Canvas(0, 0) is a fresh 240 x 320 black canvas, so drewRectangle can check both the
// placement and that nothing else changed.
TEST(CanvasGeometry, BlitRefusesClipsAndPlaces) {
  const Image picture = imageOf(patternPicture(1, 20, 15));
  for (const Geometry& g : kGeometry) {
    SCOPED_TRACE(g.name);
    Canvas canvas(0, 0);
    EXPECT_EQ(canvas.blit(g.x, g.y, g.w, g.h, &picture, g.srcX, g.srcY, kNoKey), g.blitAnswer);
    EXPECT_TRUE(drewRectangle(canvas, 0, g.dx, g.dy, g.dw, g.dh, g.sx, g.sy,
                              [&](int px, int py) { return picture.at(px, py); }));
    // The keyed blit must draw the same as the plain one. This holds as long as patternPicture
    // yields no pixel equal to the key's 0x001F.
    Canvas keyed(0, 0);
    EXPECT_EQ(keyed.blit(g.x, g.y, g.w, g.h, &picture, g.srcX, g.srcY, kBlueKey), g.blitAnswer);
    EXPECT_TRUE(sameCanvas(keyed, copyOf(canvas)));
  }
}

TEST(CanvasGeometry, BlitAlphaRefusesClipsAndPlaces) {
  const Image picture = imageOf(patternPicture(1, 20, 15));
  for (const Geometry& g : kGeometry) {
    SCOPED_TRACE(g.name);
    Canvas canvas(0, 0);
    // Opacity 31 over black is not an exact copy: each channel loses up to one step through
    // refBlend's divide by 32.
    EXPECT_EQ(canvas.blitAlpha(g.x, g.y, g.w, g.h, &picture, g.srcX, g.srcY, 31, kNoKey), g.blendedAnswer);
    EXPECT_TRUE(drewRectangle(canvas, 0, g.dx, g.dy, g.dw, g.dh, g.sx, g.sy,
                              [&](int px, int py) { return refBlend(picture.at(px, py), 0, 31); }));
  }
}

TEST(CanvasGeometry, BlitMaskedRefusesClipsAndPlaces) {
  const Image picture = imageOf(patternPicture(1, 20, 15));
  // A mask with weight 31 everywhere makes blitMasked copy the picture exactly.
  const Image opaque(20, 15, std::vector<uint16_t>(300, 31));
  for (const Geometry& g : kGeometry) {
    SCOPED_TRACE(g.name);
    Canvas canvas(0, 0);
    EXPECT_EQ(canvas.blitMasked(g.x, g.y, g.w, g.h, &picture, &opaque, g.srcX, g.srcY), g.blendedAnswer);
    EXPECT_TRUE(drewRectangle(canvas, 0, g.dx, g.dy, g.dw, g.dh, g.sx, g.sy,
                              [&](int px, int py) { return picture.at(px, py); }));
  }
}

TEST(CanvasGeometry, MissingPicturesAndMismatchedMasksAreRefused) {
  const Image picture = imageOf(patternPicture(1, 20, 15));
  // A default Image has no pixels and is refused like a null picture.
  const Image empty;
  const Image mask(20, 15, std::vector<uint16_t>(300, 31));
  const Image narrow(19, 15, std::vector<uint16_t>(285, 31));
  const Image short_(20, 14, std::vector<uint16_t>(280, 31));
  Canvas canvas(0, 0);
  // Every call uses the whole-picture size at the origin, so any false answer here comes from the
  // picture or mask test alone.
  EXPECT_FALSE(canvas.blit(0, 0, 0, 0, nullptr, 0, 0, kNoKey));
  EXPECT_FALSE(canvas.blit(0, 0, 0, 0, &empty, 0, 0, kNoKey));
  EXPECT_FALSE(canvas.blitAlpha(0, 0, 0, 0, nullptr, 0, 0, 31, kNoKey));
  EXPECT_FALSE(canvas.blitAlpha(0, 0, 0, 0, &empty, 0, 0, 31, kBlueKey));
  EXPECT_FALSE(canvas.blitMasked(0, 0, 0, 0, nullptr, &mask, 0, 0));
  EXPECT_FALSE(canvas.blitMasked(0, 0, 0, 0, &picture, nullptr, 0, 0));
  EXPECT_FALSE(canvas.blitMasked(0, 0, 0, 0, &picture, &empty, 0, 0));
  EXPECT_FALSE(canvas.blitMasked(0, 0, 0, 0, &picture, &narrow, 0, 0));
  EXPECT_FALSE(canvas.blitMasked(0, 0, 0, 0, &picture, &short_, 0, 0));
  // A mismatched mask is refused even when nothing would be drawn.
  EXPECT_FALSE(canvas.blitMasked(300 * P, 0, 0, 0, &picture, &narrow, 0, 0));
  // None of the refused calls may have drawn anything.
  EXPECT_TRUE(drewRectangle(canvas, 0, 0, 0, 0, 0, 0, 0, nullptr));
}

// ---- Per-pixel rules ----

TEST(CanvasPixels, BlitSkipsOnlyTheKeysPixel) {
  // One pure pixel per column, so a key skips exactly one column.
  const Image picture(5, 1, {0x001F, 0xF800, 0x07E0, 0xFFFF, 0x0000});
  const uint16_t background = 0x1111;
  struct Case {
    int32_t key;
    int skipped;  // column left unchanged, -1 none
  };
  // Keys that convert to the same pixel skip the same column: 0xf8fcf8 skips white like 0xffffff,
  // and 0x070307 skips black. 0x123456 becomes 0x51A2, which is absent, so nothing is skipped.
  const Case cases[] = {{kNoKey, -1},   {kBlueKey, 0},   {0x0000ff, 1}, {0x00ff00, 2},
                        {0xffffff, 3},  {0xf8fcf8, 3},   {0x070307, 4}, {0x123456, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.key);
    Canvas canvas(toFixed(5), toFixed(1));
    fillCanvas(canvas, background);
    EXPECT_TRUE(canvas.blit(0, 0, 0, 0, &picture, 0, 0, c.key));
    // The skipped column keeps the background and every other column takes the picture's pixel.
    for (int x = 0; x < 5; ++x) EXPECT_EQ(canvas.at(x, 0), x == c.skipped ? background : picture.at(x, 0)) << x;
  }
}

TEST(CanvasPixels, BlitAlphaBlendsSkipsAndClamps) {
  struct Case {
    const char* name;
    uint16_t source, destination;
    int alpha;
    int32_t key;
    uint16_t result;
  };
  // Worked example for red over blue at 16: red (16 * 31) >> 5 = 15 and blue (15 * 31) >> 5 = 14,
  // so 0x7800 | 0x000E = 0x780E.
  const Case cases[] = {
      {"white over white is skipped as equal", 0xFFFF, 0xFFFF, 31, kNoKey, 0xFFFF},
      {"white over black at 31", 0xFFFF, 0x0000, 31, kNoKey, 0xF79E},
      {"alpha 40 acts as 31", 0xFFFF, 0x0000, 40, kNoKey, 0xF79E},
      {"alpha 0 draws nothing", 0xFFFF, 0x0000, 0, kNoKey, 0x0000},
      {"alpha -3 draws nothing", 0xFFFF, 0x1234, -3, kNoKey, 0x1234},
      {"red over blue at 16", 0xF800, 0x001F, 16, kNoKey, 0x780E},
      {"the key's pixel is skipped", 0x001F, 0x0000, 31, kBlueKey, 0x0000},
      {"without a key blue is blended", 0x001F, 0x0000, 31, kNoKey, 0x001E},
      {"another key does not skip blue", 0x001F, 0x0000, 31, 0x0000ff, 0x001E},
      {"green keeps its upper five bits", 0x07E0, 0x0000, 31, kNoKey, 0x0780},
      {"green's lowest bit is dropped", 0x0000, 0x0020, 1, kNoKey, 0x0000},
      {"weight 1 of a faint source", 0x0001, 0x0000, 1, kNoKey, 0x0000},
      {"mid grey over white at 10", 0x8410, 0xFFFF, 10, kNoKey, 0xCE59},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Eleven pixels so that the vector loops and the tail both see the case.
    const Image picture(11, 1, std::vector<uint16_t>(11, c.source));
    Canvas canvas(toFixed(11), toFixed(1));
    fillCanvas(canvas, c.destination);
    // The whole-picture form draws all eleven pixels at the origin.
    EXPECT_TRUE(canvas.blitAlpha(0, 0, 0, 0, &picture, 0, 0, c.alpha, c.key));
    for (int x = 0; x < 11; ++x) EXPECT_EQ(canvas.at(x, 0), c.result) << x;
  }
}

TEST(CanvasPixels, BlitMaskedTakesTheWeightFromTheMasksBlue) {
  struct Case {
    const char* name;
    uint16_t source, destination, mask, result;
  };
  // Equal pixels are blended here, unlike in blitAlpha: white over white at 16 gives (16 * 31 + 15
  // * 31) >> 5 = 30 per channel, or 0xF79E.
  const Case cases[] = {
      {"blue 31 copies exactly", 0x07E1, 0xFFFF, 0x001F, 0x07E1},
      {"only blue counts (31)", 0x07E1, 0xFFFF, 0xFFFF, 0x07E1},
      {"blue 0 leaves the canvas", 0x07E1, 0x1234, 0x0000, 0x1234},
      {"only blue counts (0)", 0x07E1, 0x1234, 0xFFE0, 0x1234},
      {"blue 16 blends", 0xF800, 0x001F, 0x0010, 0x780E},
      {"blue 1 of white over black", 0xFFFF, 0x0000, 0x0001, 0x0000},
      {"equal pixels are still blended", 0xFFFF, 0xFFFF, 0x0010, 0xF79E},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Image picture(11, 1, std::vector<uint16_t>(11, c.source));
    const Image mask(11, 1, std::vector<uint16_t>(11, c.mask));
    Canvas canvas(toFixed(11), toFixed(1));
    fillCanvas(canvas, c.destination);
    EXPECT_TRUE(canvas.blitMasked(0, 0, 0, 0, &picture, &mask, 0, 0));
    for (int x = 0; x < 11; ++x) EXPECT_EQ(canvas.at(x, 0), c.result) << x;
  }
}

TEST(CanvasPixels, BlitMaskedReadsTheMaskAtThePicturesPosition) {
  // Mask opaque only in column 3 of row 2; drawn from (2, 1) at (10, 10).
  const Image picture = imageOf(patternPicture(1, 6, 4));
  // Mask column 3, row 2 has weight 31; every other mask pixel has weight 0 and leaves the canvas.
  std::vector<uint16_t> maskPixels(24, 0);
  maskPixels[2 * 6 + 3] = 31;
  const Image mask(6, 4, maskPixels);
  Canvas canvas(toFixed(20), toFixed(20));
  // A 3 x 2 rectangle from source (2, 1) drawn at (10, 10) maps picture (3, 2) to canvas (11, 11).
  EXPECT_TRUE(canvas.blitMasked(10 * P, 10 * P, 3 * P, 2 * P, &picture, &mask, 2 * P, 1 * P));
  // The single opaque mask pixel must produce exactly one changed canvas pixel.
  EXPECT_TRUE(drewRectangle(canvas, 0, 11, 11, 1, 1, 3, 2, [&](int px, int py) { return picture.at(px, py); }));
}

TEST(CanvasPixels, FillRectColoursAndOpacities) {
  struct Case {
    const char* name;
    uint32_t colour;
    int alpha;
    uint16_t under, result;
  };
  // Worked example for blue (0xff0000) at 15 over white: red and green give (16 * 31) >> 5 = 15,
  // blue gives (15 * 31 + 16 * 31) >> 5 = 30, so 0x7BDE.
  const Case cases[] = {
      {"alpha 31 writes the exact colour", 0x123456, 31, 0xFFFF, 0x51A2},
      {"alpha 40 acts as 31", 0x123456, 40, 0xFFFF, 0x51A2},
      {"alpha 31 keeps green's lowest bit", 0x00ff00, 31, 0x0000, 0x07E0},
      {"alpha 0 darkens white one step", 0x000000, 0, 0xFFFF, 0xF79E},
      {"alpha -5 acts as 0", 0xffffff, -5, 0xFFFF, 0xF79E},
      {"alpha 0 over black stays black", 0xffffff, 0, 0x0000, 0x0000},
      {"the board's blue at 15", 0xff0000, 15, 0xFFFF, 0x7BDE},
      {"the board's red at 16", 0x0000ff, 16, 0xFFFF, 0xF38E},
      {"green at 16", 0x00ff00, 16, 0xFFFF, 0x778E},
      {"white at 30 over white is still blended", 0xffffff, 30, 0xFFFF, 0xF79E},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rectangle (2, 3, 19, 4) lies inside the 30 x 8 canvas, so only the colour rule is tested
    // here.
    Canvas canvas(toFixed(30), toFixed(8));
    fillCanvas(canvas, c.under);
    EXPECT_TRUE(canvas.fillRect(2 * P, 3 * P, 19 * P, 4 * P, c.colour, c.alpha));
    EXPECT_TRUE(drewRectangle(canvas, c.under, 2, 3, 19, 4, 0, 0, [&](int, int) { return c.result; }));
  }
}

TEST(CanvasGeometry, FillRectRefusesAndClips) {
  struct Case {
    const char* name;
    Fixed x, y, w, h;
    bool answer;
    int dx, dy, dw, dh;
  };
  // On a 40 x 30 canvas. Sizes below one pixel drop to 0 and are refused. x -1 (from -1 fixed)
  // clips a width of 3 down to 2.
  const Case cases[] = {
      {"inside", 5 * P, 6 * P, 7 * P, 8 * P, true, 5, 6, 7, 8},
      {"width 0", 5 * P, 6 * P, 0, 8 * P, false, 0, 0, 0, 0},
      {"height -1", 5 * P, 6 * P, 7 * P, -P, false, 0, 0, 0, 0},
      {"under one pixel wide", 5 * P, 6 * P, 0xffff, 8 * P, false, 0, 0, 0, 0},
      {"both 0 is not the whole canvas", 0, 0, 0, 0, false, 0, 0, 0, 0},
      {"x past the width", 41 * P, 0, 5 * P, 5 * P, true, 0, 0, 0, 0},
      {"x at the width", 40 * P, 0, 5 * P, 5 * P, true, 0, 0, 0, 0},
      {"y at the height", 0, 30 * P, 5 * P, 5 * P, true, 0, 0, 0, 0},
      {"wholly left", -10 * P, 0, 10 * P, 5 * P, true, 0, 0, 0, 0},
      {"left and top clipped", -3 * P, -2 * P, 10 * P, 5 * P, true, 0, 0, 7, 3},
      {"right and bottom clipped", 35 * P, 27 * P, 10 * P, 5 * P, true, 35, 27, 5, 3},
      {"larger than the canvas", -100 * P, -100 * P, 1000 * P, 1000 * P, true, 0, 0, 40, 30},
      {"fraction toward minus infinity", -1, 0, 3 * P, P, true, 0, 0, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(toFixed(40), toFixed(30));
    // Exact white fill, so every drawn pixel must be 0xFFFF.
    EXPECT_EQ(canvas.fillRect(c.x, c.y, c.w, c.h, 0xffffff, 31), c.answer);
    EXPECT_TRUE(drewRectangle(canvas, 0, c.dx, c.dy, c.dw, c.dh, 0, 0, [](int, int) { return uint16_t{0xFFFF}; }));
  }
}

// ---- Numbers ----

class CanvasNumbers : public WithRecordingPlatform {
 protected:
  // Holds the archive file that each case writes and reads.
  ScratchFolder folder;
};

// A strip whose cell d is filled with 0x0800 * (d + 1) + column, except its
// top-left pixel, which is the blue key.
ArchivePicture digitStrip(uint16_t id, int cellWidth, int cellHeight) {
  // Ten cells side by side, one for each digit, in a picture with that id.
  ArchivePicture p{id, cellWidth * 10, cellHeight, {}};
  for (int y = 0; y < cellHeight; ++y)
    for (int x = 0; x < cellWidth * 10; ++x)
      p.pixels.push_back(x % cellWidth == 0 && y == 0 ? 0x001F
                                                      : static_cast<uint16_t>(0x0800 * (x / cellWidth + 1) + x % cellWidth + 64 * y));
  return p;
}

TEST_F(CanvasNumbers, DigitsArePlacedByDirectionAndAlignment) {
  struct Case {
    const char* name;
    int vertical, align, value;
    int cellWidth, cellHeight;
    Fixed x, y;
    std::vector<std::pair<int, int>> places;  // top-left of digit i, most significant first
  };
  // Vertical digits run upward with the most significant lowest. Align 0 puts its bottom at y
  // (90), align 2 puts the last digit's top at y (100), and centring spans 85..115. Odd sizes
  // round half a pixel toward lower coordinates (100 - 5.5 → 94, 50 - 5.5 → 44).
  const Case cases[] = {
      {"vertical centred", 1, 1, 123, 8, 10, 50 * P, 100 * P, {{50, 105}, {50, 95}, {50, 85}}},
      {"vertical ending at y", 1, 0, 123, 8, 10, 50 * P, 100 * P, {{50, 90}, {50, 80}, {50, 70}}},
      {"vertical starting at y", 1, 2, 123, 8, 10, 50 * P, 100 * P, {{50, 120}, {50, 110}, {50, 100}}},
      {"vertical other align", 1, 7, 123, 8, 10, 50 * P, 100 * P, {{50, 100}, {50, 90}, {50, 80}}},
      {"vertical centred, half pixel", 1, 1, 4, 8, 11, 50 * P, 100 * P, {{50, 94}}},
      {"horizontal left", 0, 0, 907, 10, 6, 50 * P, 9 * P, {{50, 9}, {60, 9}, {70, 9}}},
      {"horizontal centred", 0, 1, 907, 10, 6, 50 * P, 9 * P, {{35, 9}, {45, 9}, {55, 9}}},
      {"horizontal right", 0, 2, 907, 10, 6, 50 * P, 9 * P, {{20, 9}, {30, 9}, {40, 9}}},
      {"horizontal centred, half pixel", 0, 1, 5, 11, 6, 50 * P, 9 * P, {{44, 9}}},
      {"minus sign dropped", 1, 1, -42, 8, 10, 0, 200 * P, {{0, 200}, {0, 190}}},
      {"other direction draws nothing", 2, 1, 123, 8, 10, 50 * P, 100 * P, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ArchivePicture strip = digitStrip(316, c.cellWidth, c.cellHeight);
    // Each case rewrites the archive so that the strip matches its cell size.
    ASSERT_TRUE(writeArchive(folder / "digits.dat", {strip}));
    VexomZip zip(folder / "digits.dat");
    NumberImage number(316, &zip, c.vertical);
    number.setValue(c.value);
    Canvas canvas(0, 0);
    // The answer is not checked here; only the pixels are compared.
    canvas.drawNumber(c.x, c.y, &number, kBlueKey, c.align);
    // Expected canvas: each digit cell at its place, the key pixel left out.
    RefCanvas want{240, 320, std::vector<uint16_t>(240 * 320, 0)};
    for (size_t i = 0; i < c.places.size(); ++i) {
      // The number's own digit for place i, most significant first, selects which strip cell to
      // copy.
      const int d = number.digit(static_cast<int>(i));
      for (int y = 0; y < c.cellHeight; ++y)
        for (int x = 0; x < c.cellWidth; ++x) {
          // Row y of the strip, inside cell d.
          const uint16_t v = strip.pixels[static_cast<size_t>(y) * strip.width + d * c.cellWidth + x];
          // Skips key pixels, matching drawNumber's use of the blue key.
          if (v != 0x001F) want.at(c.places[i].first + x, c.places[i].second + y) = v;
        }
    }
    EXPECT_TRUE(sameCanvas(canvas, want));
  }
}

TEST_F(CanvasNumbers, NothingIsDrawnUntilAValueIsSetOrWithoutAStrip) {
  ASSERT_TRUE(writeArchive(folder / "digits.dat", {digitStrip(316, 8, 10)}));
  VexomZip zip(folder / "digits.dat");
  Canvas canvas(0, 0);
  NumberImage unset(316, &zip, 1);
  // A number without a value draws nothing. Its answer is not checked, only the canvas at the end.
  canvas.drawNumber(100 * P, 100 * P, &unset, kBlueKey, 1);
  NumberImage missing(999, &zip, 1);
  missing.setValue(77);
  // Id 999 is absent from the archive, so the number has no strip and the call is refused.
  EXPECT_FALSE(canvas.drawNumber(100 * P, 100 * P, &missing, kBlueKey, 1));
  EXPECT_FALSE(canvas.drawNumber(100 * P, 100 * P, nullptr, kBlueKey, 1));
  // No case above may have drawn anything.
  EXPECT_TRUE(drewRectangle(canvas, 0, 0, 0, 0, 0, 0, 0, nullptr));
  // Without a key the key pixels are drawn too; a number runs off the top
  // of the canvas clipped, not refused.
  NumberImage score(316, &zip, 1);
  score.setValue(90);
  // Centred vertically on y 5 with cells 10 high, the two digits span -5..15.
  EXPECT_TRUE(canvas.drawNumber(10 * P, 5 * P, &score, kNoKey, 1));
  // Digits at y 5 + 10 - 10 = 5 ("9") and -5 ("0", rows 5..9 of its cell).
  EXPECT_EQ(canvas.at(10, 5), 0x001F);
  // Column 1, row 0 of cell 9: 0x0800 * 10 + 1.
  EXPECT_EQ(canvas.at(11, 5), 0x0800 * 10 + 1);
  // Canvas row 0 is row 5 of the clipped "0" cell: 0x0800 * 1 + 1 + 64 * 5.
  EXPECT_EQ(canvas.at(11, 0), 0x0800 * 1 + 1 + 64 * 5);
  // Canvas row 4 is the last row, row 9, of that cell.
  EXPECT_EQ(canvas.at(11, 4), 0x0800 * 1 + 1 + 64 * 9);
}

// ---- Fast loops against the reference ----

// Pictures drawn from a small palette hit keys and equal pixels often;
// random ones cover the arithmetic.
std::vector<uint16_t> randomPixels(std::mt19937& rng, size_t n, const std::vector<uint16_t>& palette) {
  std::vector<uint16_t> v(n);
  // Chosen once per picture, so each picture is either all palette pixels or all random pixels.
  const bool fromPalette = rng() % 2 == 0;
  for (auto& p : v) p = fromPalette ? palette[rng() % palette.size()] : static_cast<uint16_t>(rng());
  return v;
}

std::vector<uint16_t> randomMask(std::mt19937& rng, size_t n) {
  std::vector<uint16_t> v(n);
  // Kind 0 is fully random. Kind 1 uses weights 0 or 31 mostly, with the other bits clear. Kind 2
  // uses the same weights with random upper bits, to check that only the low five bits count. When
  // r % 4 is 0, r % 32 is also a multiple of 4, so kinds 1 and 2 draw partial weights 4, 8 … 28.
  const int kind = static_cast<int>(rng() % 3);
  for (auto& p : v) {
    const uint32_t r = rng();
    if (kind == 0)
      p = static_cast<uint16_t>(r);  // any weight, any other bits
    else
      p = static_cast<uint16_t>((r % 4 == 0 ? r % 32 : (r % 4 == 1 ? 0 : 31)) | (kind == 2 ? (r & 0xFFE0) : 0));
  }
  return v;
}

TEST(CanvasFastPaths, EveryOperationMatchesTheReferenceOnRandomInput) {
  // A fixed seed makes a failing iteration reproducible from the trace number.
  std::mt19937 rng(20240611);
  const std::vector<uint16_t> palette = {0x001F, 0xFFFF, 0x0000, 0xF800, 0x07E0, 0x1234, 0x0020};
  const int32_t keys[] = {kNoKey, kBlueKey, 0xffffff, 0x000000, 0x0000ff};
  for (int iteration = 0; iteration < 3000; ++iteration) {
    SCOPED_TRACE(iteration);
    // Every tenth iteration uses the full 240 x 320 canvas; the others use small canvases so that
    // edges are hit often.
    const int cw = iteration % 10 == 0 ? 240 : 1 + static_cast<int>(rng() % 90);
    const int ch = iteration % 10 == 0 ? 320 : 1 + static_cast<int>(rng() % 40);
    Canvas canvas(toFixed(cw), toFixed(ch));
    const std::vector<uint16_t> start = randomPixels(rng, static_cast<size_t>(cw) * ch, palette);
    std::copy(start.begin(), start.end(), canvas.pixels());
    // The reference starts from the same pixels as the canvas.
    RefCanvas ref{cw, ch, start};

    const int pw = 1 + static_cast<int>(rng() % 70), ph = 1 + static_cast<int>(rng() % 30);
    const Image picture(pw, ph, randomPixels(rng, static_cast<size_t>(pw) * ph, palette));
    const Image mask(pw, ph, randomMask(rng, static_cast<size_t>(pw) * ph));
    // Returns a random whole pixel in [low, high] as fixed point, plus a random fraction one time
    // in three.
    const auto coord = [&](int low, int high) {
      return toFixed(low + static_cast<int>(rng() % static_cast<uint32_t>(high - low + 1))) +
             (rng() % 3 == 0 ? static_cast<Fixed>(rng() & 0xffff) : 0);
    };
    // The ranges reach past every edge by a few pixels, so clipping, off-canvas starts, bad
    // sources and zero or negative sizes all occur.
    Fixed x = coord(-pw - 5, cw + 3), y = coord(-ph - 5, ch + 3);
    Fixed sx = coord(-1, pw), sy = coord(-1, ph);
    Fixed w = coord(-2, pw + 1), h = coord(-2, ph + 1);
    // One time in four, the whole-picture form is used.
    if (rng() % 4 == 0) w = h = sx = sy = 0;
    // The key is a random 24-bit colour one time in three, otherwise one from the list, which
    // includes no key and colours that occur in the palette.
    const int32_t key = rng() % 3 == 0 ? static_cast<int32_t>(rng() & 0xffffff) : keys[rng() % 5];
    // Opacity ranges from -6 to 38, so both clamps are exercised.
    const int alpha = static_cast<int>(rng() % 45) - 6;
    const uint32_t colour = rng() & 0xffffff;

    bool got = false, want = false;
    // Cycles through the five operations, giving each one 600 iterations.
    const int op = iteration % 5;
    switch (op) {
      case 0:
        got = canvas.blit(x, y, w, h, &picture, sx, sy, key);
        want = refBlit(ref, x, y, w, h, &picture, sx, sy, key);
        break;
      case 1:
        got = canvas.blitAlpha(x, y, w, h, &picture, sx, sy, alpha, key);
        want = refBlitAlpha(ref, x, y, w, h, &picture, sx, sy, alpha, key);
        break;
      case 2:
        got = canvas.blitMasked(x, y, w, h, &picture, &mask, sx, sy);
        want = refBlitMasked(ref, x, y, w, h, &picture, &mask, sx, sy);
        break;
      case 3:
        // Fills get their own ranges relative to the canvas, with sizes up to 40 pixels past it.
        x = coord(-40, cw + 3), y = coord(-40, ch + 3), w = coord(-2, cw + 40), h = coord(-2, ch + 40);
        got = canvas.fillRect(x, y, w, h, colour, alpha);
        want = refFillRect(ref, x, y, w, h, colour, alpha);
        break;
      case 4:
        // Clear has no answer, so only the pixels are compared.
        canvas.clear(colour);
        std::fill(ref.pixels.begin(), ref.pixels.end(), refPixelOf(colour));
        got = want = true;
        break;
    }
    // ASSERT stops at the first divergence, so later iterations do not pile up failures from a
    // corrupted canvas.
    ASSERT_EQ(got, want) << "operation " << op;
    ASSERT_TRUE(sameCanvas(canvas, ref)) << "operation " << op;
  }
}

TEST(CanvasFastPaths, VectorRowLoopsMatchThePlainOnesBitForBit) {
  const PixelRows& plain = plainPixelRows();
  const std::vector<const PixelRows*> sets = vectorPixelRows();
#if defined(__SSE2__)
  // On SSE2 builds, at least one vector set must exist, so the comparison cannot pass by having
  // nothing to check.
  ASSERT_FALSE(sets.empty());
#endif
  for (const PixelRows* fastSet : sets) {
    const PixelRows& fast = *fastSet;
    SCOPED_TRACE(fast.name);
    // Reseeded for each set, so every vector set sees the same inputs.
    std::mt19937 rng(7);
    const std::vector<uint16_t> palette = {0x001F, 0xFFFF, 0x0000, 0xF800, 0x07E0, 0x0020};
    for (int iteration = 0; iteration < 4000; ++iteration) {
      SCOPED_TRACE(iteration);
      // Every width up to a few of the widest vectors, at every alignment,
      // one to three rows, the rows side by side or apart. The pixels
      // around the rectangle are compared too: a loop must not touch them.
      const size_t n = static_cast<size_t>(iteration % 70);
      const size_t offset = static_cast<size_t>(rng() % 16);
      const size_t rows = 1 + rng() % 3;
      // Strides are at least the width; a gap of 0 puts rows side by side.
      const ptrdiff_t srcStride = static_cast<ptrdiff_t>(n + rng() % 10);
      const ptrdiff_t dstStride = static_cast<ptrdiff_t>(n + rng() % 10);
      // The 16 extra pixels after the last row let a write past the rectangle show up in the
      // comparison.
      const size_t srcSize = offset + rows * static_cast<size_t>(srcStride) + 16;
      const size_t dstSize = offset + rows * static_cast<size_t>(dstStride) + 16;
      const std::vector<uint16_t> src = randomPixels(rng, srcSize, palette);
      // The destination sometimes holds the source's own pixels, which the
      // blends skip.
      std::vector<uint16_t> dst = randomPixels(rng, dstSize, palette);
      // One time in four, about half of the destination pixels are made equal to the source pixels
      // at the same index.
      if (rng() % 4 == 0)
        for (size_t i = 0; i < std::min(srcSize, dstSize); ++i)
          if (rng() % 2 == 0) dst[i] = src[i];
      const std::vector<uint16_t> mask = randomMask(rng, srcSize);
      // A pixel value from the palette, not a colour, since the row loops work on pixels.
      const uint16_t key = palette[rng() % palette.size()];
      // blendAlpha gets opacity 1..31, while blendFill's opacity is 0..30.
      const int alpha = 1 + static_cast<int>(rng() % 31);
      const int weakAlpha = static_cast<int>(rng() % 31);
      const uint16_t source = static_cast<uint16_t>(rng());
      // a receives the vector loop and b receives the plain loop; both start from the same
      // destination.
      std::vector<uint16_t> a = dst, b = dst;
      uint16_t* const da = a.data() + offset;
      uint16_t* const db = b.data() + offset;
      const uint16_t* const s = src.data() + offset;
      const uint16_t* const m = mask.data() + offset;
      // Compares the whole buffers, including the offset and the slack, then resets both so that
      // each operation starts from the original destination.
      const auto check = [&](const char* what) {
        ASSERT_EQ(a, b) << what << ", width " << n << ", rows " << rows << ", offset " << offset;
        a = dst, b = dst;
      };
      fast.copy(da, dstStride, s, srcStride, n, rows);
      plain.copy(db, dstStride, s, srcStride, n, rows);
      check("copy");
      fast.copyKeyed(da, dstStride, s, srcStride, n, rows, key);
      plain.copyKeyed(db, dstStride, s, srcStride, n, rows, key);
      check("copyKeyed");
      fast.blendAlpha(da, dstStride, s, srcStride, n, rows, alpha);
      plain.blendAlpha(db, dstStride, s, srcStride, n, rows, alpha);
      check("blendAlpha");
      fast.blendAlphaKeyed(da, dstStride, s, srcStride, n, rows, alpha, key);
      plain.blendAlphaKeyed(db, dstStride, s, srcStride, n, rows, alpha, key);
      check("blendAlphaKeyed");
      fast.blendMasked(da, dstStride, s, m, srcStride, n, rows);
      plain.blendMasked(db, dstStride, s, m, srcStride, n, rows);
      check("blendMasked");
      fast.fill(da, dstStride, n, rows, source);
      plain.fill(db, dstStride, n, rows, source);
      check("fill");
      fast.blendFill(da, dstStride, n, rows, source, weakAlpha);
      plain.blendFill(db, dstStride, n, rows, source, weakAlpha);
      check("blendFill");
    }
  }
}

TEST(CanvasFastPaths, PlainRowLoopsFollowTheBlendRule) {
  // The plain loops are the portable path on machines without SSE2: they
  // answer to the reference formula on every pair of pixels' channels.
  std::mt19937 rng(99);
  // Random pixels, so every channel value and the unused green bit 5 occur.
  for (int i = 0; i < 20000; ++i) {
    const uint16_t s = static_cast<uint16_t>(rng()), d = static_cast<uint16_t>(rng());
    const int a = 1 + static_cast<int>(rng() % 31);
    uint16_t got = d;
    plainPixelRows().blendAlpha(&got, 1, &s, 1, 1, 1, a);
    // blendAlpha skips equal pixels and otherwise follows refBlend.
    ASSERT_EQ(got, s == d ? d : refBlend(s, d, a));
    uint16_t filled = d;
    // blendFill is given 0..30, has no equal-pixel skip, and still blends at 0.
    plainPixelRows().blendFill(&filled, 1, 1, 1, s, a - 1);
    ASSERT_EQ(filled, refBlend(s, d, a - 1));
    const uint16_t m = static_cast<uint16_t>(rng());
    uint16_t masked = d;
    plainPixelRows().blendMasked(&masked, 1, &s, &m, 1, 1, 1);
    const int w = m & 31;
    // The mask weight rule: 31 copies, 0 leaves the pixel, and anything else blends.
    ASSERT_EQ(masked, w == 31 ? s : w == 0 ? d : refBlend(s, d, w));
  }
}

}  // namespace
