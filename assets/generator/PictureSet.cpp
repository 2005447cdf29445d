// PictureSet: reduction of finished pictures to RGB565; see PictureSet.h.
#include "PictureSet.h"

#include <algorithm>
#include <cmath>

namespace {

// A 4 x 4 ordered dither pattern: every threshold from 0 to 15 appears exactly once.
constexpr float kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

int quantise(float v, int levels, float offset) {
  // floor(v * levels + offset), kept in 0..levels. With offset 0.5 this rounds to the nearest
  // level: v 0.5 at 31 levels gives floor(16.0) = 16.
  return std::clamp(static_cast<int>(std::floor(v * levels + offset)), 0, levels);
}

Colour over(const Pixel& p, Colour matte) {
  // Pixels hold colour already multiplied by their opacity, so adding the matte weighted by the
  // transparency gives an opaque result.
  return Colour{p.r + matte.r * (1 - p.a), p.g + matte.g * (1 - p.a), p.b + matte.b * (1 - p.a), 1};
}

// A visible pixel that would come out equal to the key is moved to the nudged colour, so that it
// is never read as transparent.
uint16_t visible(uint16_t pixel) { return pixel == kKeyPixel ? kNudgedKeyPixel : pixel; }

}  // namespace

uint16_t toPixel565(Colour c, int x, int y, bool dither) {
  // Dither offsets (k + 0.5) / 16 run from 1/32 to 31/32, averaging 0.5, so over a 4 x 4 block the
  // rounding matches the undithered case.
  const float offset = dither ? (kBayer[y & 3][x & 3] + 0.5f) / 16.0f : 0.5f;
  const int r = quantise(c.r, 31, offset), g = quantise(c.g, 63, offset), b = quantise(c.b, 31, offset);
  // Packed as 5 bits red, 6 bits green, 5 bits blue, red in the top bits.
  return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

void PictureSet::put(uint16_t id, const Raster& canvas, std::vector<uint16_t> pixels) {
  ArchivePicture p;
  p.id = id;
  p.width = canvas.width();
  p.height = canvas.height();
  p.pixels = std::move(pixels);
  // A second picture with the same id replaces the first.
  pictures_[id] = std::move(p);
}

void PictureSet::addOpaque(uint16_t id, const Raster& canvas, Colour matte, bool dither) {
  std::vector<uint16_t> px;
  px.reserve(static_cast<size_t>(canvas.width()) * canvas.height());
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) px.push_back(visible(toPixel565(over(canvas.at(x, y), matte), x, y, dither)));
  put(id, canvas, std::move(px));
}

void PictureSet::addKeyed(uint16_t id, const Raster& canvas, Colour matte, float threshold) {
  std::vector<uint16_t> px;
  px.reserve(static_cast<size_t>(canvas.width()) * canvas.height());
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) {
      const Pixel& p = canvas.at(x, y);
      // Only pixels below the threshold become the key; the rest are composited without dithering.
      px.push_back(p.a < threshold ? kKeyPixel : visible(toPixel565(over(p, matte), x, y, false)));
    }
  put(id, canvas, std::move(px));
}

void PictureSet::addMasked(uint16_t id, int maskId, const Raster& canvas) {
  std::vector<uint16_t> px;
  px.reserve(static_cast<size_t>(canvas.width()) * canvas.height());
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) {
      // Opacity is rounded to 31 steps, so only pixels with opacity under 1/62 become the key.
      // colourAt removes the premultiplication, and the opacity itself goes to the mask.
      const int opacity = static_cast<int>(std::lround(canvas.at(x, y).a * 31));
      px.push_back(opacity == 0 ? kKeyPixel : visible(toPixel565(canvas.colourAt(x, y), x, y, false)));
    }
  put(id, canvas, std::move(px));
  // A negative maskId stores no mask.
  if (maskId >= 0) addMask(static_cast<uint16_t>(maskId), canvas);
}

void PictureSet::addMask(uint16_t id, const Raster& canvas) {
  std::vector<uint16_t> px;
  px.reserve(static_cast<size_t>(canvas.width()) * canvas.height());
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) {
      // A grey pixel: its blue channel, the opacity, is what the canvas reads.
      const int a = std::clamp(static_cast<int>(std::lround(canvas.at(x, y).a * 31)), 0, 31);
      // The same 5-bit value goes into red, into the top five bits of green (its lowest bit stays
      // 0) and into blue; opacity 31 gives 0xFFDF.
      px.push_back(static_cast<uint16_t>((a << 11) | (a << 6) | a));
    }
  put(id, canvas, std::move(px));
}

const ArchivePicture* PictureSet::find(uint16_t id) const {
  auto it = pictures_.find(id);
  // Null when no picture has that id.
  return it == pictures_.end() ? nullptr : &it->second;
}

std::vector<ArchivePicture> PictureSet::pictures() const {
  std::vector<ArchivePicture> out;
  out.reserve(pictures_.size());
  // A std::map iterates in ascending key order, so the copies come out in id order.
  for (const auto& [id, p] : pictures_) out.push_back(p);
  return out;
}
