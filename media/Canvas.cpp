// Canvas: the off-screen RGB565 surface; see Canvas.h. Every picture
// operation first prepares its arguments the same way (whole pixels, the
// whole picture for a 0 x 0 size, refusals, clipping), then hands the
// rectangle that is left to the row loops in one call (PixelRows). The canvas's pixels
// lie side by side in a row (pixelStep 1), which the row loops rely on.
#include "media/Canvas.h"

#include <algorithm>
#include <cstring>

#include "media/Image.h"
#include "media/NumberImage.h"
#include "media/PixelRows.h"

namespace {

// The rectangle an operation will touch, after clipping; whole pixels.
struct Area {
  int64_t x = 0, y = 0, w = 0, h = 0, srcX = 0, srcY = 0;
};

enum class Prepared { Refused, Nothing, Draw };

int64_t toPixels(int32_t fixedCoords, Fixed v) { return fixedCoords == 1 ? fixedToInt(v) : v; }

// Argument preparation shared by blit, blitAlpha and blitMasked.
// refuseEmptySize: blit alone refuses a size of 0 or less.
Prepared preparePicture(int32_t fixedCoords, int64_t canvasW, int64_t canvasH, Fixed x, Fixed y, Fixed w, Fixed h,
                        const Image* image, Fixed srcX, Fixed srcY, bool refuseEmptySize, Area& a) {
  a = Area{toPixels(fixedCoords, x), toPixels(fixedCoords, y), toPixels(fixedCoords, w),
           toPixels(fixedCoords, h), toPixels(fixedCoords, srcX), toPixels(fixedCoords, srcY)};
  if (!image || image->empty()) return Prepared::Refused;
  if (a.w == 0 && a.h == 0) {
    a.w = image->width();
    a.h = image->height();
  } else if (a.w == 0 || a.h == 0) {
    return Prepared::Refused;
  }
  if (a.srcX < 0 || a.srcY < 0 || a.srcX + a.w > image->width() || a.srcY + a.h > image->height())
    return Prepared::Refused;
  if (refuseEmptySize && (a.w <= 0 || a.h <= 0)) return Prepared::Refused;
  if (a.x > canvasW || a.y > canvasH) return Prepared::Nothing;
  if (a.x < 0) {
    a.w += a.x;
    a.srcX -= a.x;
    a.x = 0;
  }
  if (a.y < 0) {
    a.h += a.y;
    a.srcY -= a.y;
    a.y = 0;
  }
  a.w = std::min(a.w, canvasW - a.x);
  a.h = std::min(a.h, canvasH - a.y);
  return a.w <= 0 || a.h <= 0 ? Prepared::Nothing : Prepared::Draw;
}

int clampAlpha(int alpha) { return std::clamp(alpha, 0, 31); }

// Argument preparation of fillRect: a size of 0 or less is refused, a
// rectangle past the canvas draws nothing, the rest is clipped.
Prepared prepareFill(int32_t fixedCoords, int64_t canvasW, int64_t canvasH, Fixed x, Fixed y, Fixed w, Fixed h,
                     Area& a) {
  int64_t px = toPixels(fixedCoords, x), py = toPixels(fixedCoords, y);
  int64_t pw = toPixels(fixedCoords, w), ph = toPixels(fixedCoords, h);
  if (pw <= 0 || ph <= 0) return Prepared::Refused;
  if (px > canvasW || py > canvasH) return Prepared::Nothing;
  if (px < 0) {
    pw += px;
    px = 0;
  }
  if (py < 0) {
    ph += py;
    py = 0;
  }
  a = Area{px, py, std::min<int64_t>(pw, canvasW - px), std::min<int64_t>(ph, canvasH - py), 0, 0};
  return a.w <= 0 || a.h <= 0 ? Prepared::Nothing : Prepared::Draw;
}

}  // namespace

Canvas::Canvas(Fixed width, Fixed height) {
  width_ = fixedToInt(width);
  if (width_ <= 0) width_ = 240;
  height_ = fixedToInt(height);
  if (height_ <= 0) height_ = 320;
  rowStride_ = width_;
  pixels_ = std::make_unique<uint16_t[]>(static_cast<size_t>(width_) * static_cast<size_t>(height_));
}

Canvas::~Canvas() = default;

bool Canvas::blit(Fixed x, Fixed y, Fixed w, Fixed h, const Image* image, Fixed srcX, Fixed srcY, int32_t key) {
  if (noting_)
    return note({DrawOp::Kind::Blit, x, y, w, h, srcX, srcY, image, image ? image->version() : 0, nullptr, 0, key, 31});
  lastKnown_ = false;
  Area a;
  const Prepared p = preparePicture(fixedCoords_, width_, height_, x, y, w, h, image, srcX, srcY, true, a);
  if (p != Prepared::Draw) return p != Prepared::Refused;
  const int64_t srcStride = image->width();
  const uint16_t* src = image->pixels() + a.srcY * srcStride + a.srcX;
  uint16_t* dst = pixels_.get() + a.y * rowStride_ + a.x * pixelStep_;
  const size_t n = static_cast<size_t>(a.w);
  const PixelRows& rows = fastPixelRows();
  if (key == kNoKey) {
    // Rows that follow each other in both picture and canvas are one copy.
    if (a.w == srcStride && a.w == rowStride_) {
      std::memcpy(dst, src, n * static_cast<size_t>(a.h) * sizeof(uint16_t));
      return true;
    }
    rows.copy(dst, rowStride_, src, srcStride, n, static_cast<size_t>(a.h));
    return true;
  }
  rows.copyKeyed(dst, rowStride_, src, srcStride, n, static_cast<size_t>(a.h), colourToPixel(static_cast<uint32_t>(key)));
  return true;
}

bool Canvas::blitAlpha(Fixed x, Fixed y, Fixed w, Fixed h, const Image* image, Fixed srcX, Fixed srcY, int alpha,
                       int32_t key) {
  if (noting_)
    return note({DrawOp::Kind::BlitAlpha, x, y, w, h, srcX, srcY, image, image ? image->version() : 0, nullptr, 0, key,
                 alpha});
  lastKnown_ = false;
  alpha = clampAlpha(alpha);
  Area a;
  const Prepared p = preparePicture(fixedCoords_, width_, height_, x, y, w, h, image, srcX, srcY, false, a);
  if (p != Prepared::Draw) return p != Prepared::Refused;
  if (alpha == 0) return true;  // every pixel would be skipped
  const int64_t srcStride = image->width();
  const uint16_t* src = image->pixels() + a.srcY * srcStride + a.srcX;
  uint16_t* dst = pixels_.get() + a.y * rowStride_ + a.x * pixelStep_;
  const size_t n = static_cast<size_t>(a.w);
  const PixelRows& rows = fastPixelRows();
  if (key == kNoKey)
    rows.blendAlpha(dst, rowStride_, src, srcStride, n, static_cast<size_t>(a.h), alpha);
  else
    rows.blendAlphaKeyed(dst, rowStride_, src, srcStride, n, static_cast<size_t>(a.h), alpha,
                         colourToPixel(static_cast<uint32_t>(key)));
  return true;
}

bool Canvas::blitMasked(Fixed x, Fixed y, Fixed w, Fixed h, const Image* image, const Image* mask, Fixed srcX,
                        Fixed srcY) {
  if (noting_)
    return note({DrawOp::Kind::BlitMasked, x, y, w, h, srcX, srcY, image, image ? image->version() : 0, mask,
                 mask ? mask->version() : 0, kNoKey, 31});
  lastKnown_ = false;
  if (!pixels_ || !mask || mask->empty() || !image || mask->width() != image->width() ||
      mask->height() != image->height())
    return false;
  Area a;
  const Prepared p = preparePicture(fixedCoords_, width_, height_, x, y, w, h, image, srcX, srcY, false, a);
  if (p != Prepared::Draw) return p != Prepared::Refused;
  const int64_t srcStride = image->width();
  const int64_t start = a.srcY * srcStride + a.srcX;
  const uint16_t* src = image->pixels() + start;
  const uint16_t* msk = mask->pixels() + start;
  uint16_t* dst = pixels_.get() + a.y * rowStride_ + a.x * pixelStep_;
  const size_t n = static_cast<size_t>(a.w);
  const PixelRows& rows = fastPixelRows();
  rows.blendMasked(dst, rowStride_, src, msk, srcStride, n, static_cast<size_t>(a.h));
  return true;
}

bool Canvas::fillRect(Fixed x, Fixed y, Fixed w, Fixed h, uint32_t colour, int alpha) {
  if (noting_)
    return note({DrawOp::Kind::Fill, x, y, w, h, 0, 0, nullptr, 0, nullptr, 0, static_cast<int32_t>(colour), alpha});
  lastKnown_ = false;
  alpha = clampAlpha(alpha);
  Area a;
  const Prepared p = prepareFill(fixedCoords_, width_, height_, x, y, w, h, a);
  if (p != Prepared::Draw) return p != Prepared::Refused;
  const int64_t ph = a.h;
  uint16_t* dst = pixels_.get() + a.y * rowStride_ + a.x * pixelStep_;
  const size_t n = static_cast<size_t>(a.w);
  const PixelRows& rows = fastPixelRows();
  if (alpha == 31) {
    const uint16_t pixel = colourToPixel(colour);
    rows.fill(dst, rowStride_, n, static_cast<size_t>(ph), pixel);
    return true;
  }
  // The colour's own five-bit channels (green from its top five bits).
  const uint16_t source = static_cast<uint16_t>((((colour & 0xff) >> 3) << 11) |
                                                ((((colour >> 8) & 0xff) >> 3) << 6) | (((colour >> 16) & 0xff) >> 3));
  rows.blendFill(dst, rowStride_, n, static_cast<size_t>(ph), source, alpha);
  return true;
}

void Canvas::clear(uint32_t colour) {
  if (noting_) {
    note({DrawOp::Kind::Clear, 0, 0, 0, 0, 0, 0, nullptr, 0, nullptr, 0, static_cast<int32_t>(colour), 31});
    return;
  }
  lastKnown_ = false;
  fastPixelRows().fill(pixels_.get(), 0, static_cast<size_t>(width_) * static_cast<size_t>(height_), 1,
                       colourToPixel(colour));
}

bool Canvas::drawNumber(Fixed x, Fixed y, const NumberImage* number, int32_t key, int align) {
  if (!number) return false;
  const int64_t n = number->digitCount();
  const int64_t cw = number->cellWidth();
  const int64_t ch = number->cellHeight();
  const Image& strip = number->picture();
  // Positions are Fixed and wrap as 32-bit values, like every canvas argument.
  auto fixedAt = [](int64_t v) { return static_cast<Fixed>(static_cast<uint32_t>(static_cast<uint64_t>(v))); };
  bool drawn = true;
  if (number->vertical() == 0) {
    int64_t left = x;
    if (align == 1)
      left -= n * cw * 32768;
    else if (align == 2)
      left -= n * cw * 65536;
    for (int64_t i = 0; i < n; ++i)
      drawn &= blit(fixedAt(left + i * cw * 65536), y, fixedAt(cw * 65536), fixedAt(ch * 65536), &strip,
                    fixedAt(number->digit(static_cast<int>(i)) * cw * 65536), 0, key);
  } else if (number->vertical() == 1) {
    int64_t bottom = y;
    if (align == 0)
      bottom -= ch * 65536;
    else if (align == 1)
      bottom += n * ch * 32768 - ch * 65536;
    else if (align == 2)
      bottom += (n - 1) * ch * 65536;
    for (int64_t i = 0; i < n; ++i)
      drawn &= blit(x, fixedAt(bottom - i * ch * 65536), fixedAt(cw * 65536), fixedAt(ch * 65536), &strip,
                    fixedAt(number->digit(static_cast<int>(i)) * cw * 65536), 0, key);
  }
  return drawn;
}

// --- noted frames ----------------------------------------------------------

void Canvas::beginFrame() {
  frame_.clear();
  noting_ = true;
  settled_ = false;
  frameCovers_ = false;
}

bool Canvas::note(DrawOp op) {
  // The answer, the rectangle and whether the operation covers the whole
  // canvas come from the same preparation drawing does; nothing is drawn.
  Prepared p = Prepared::Draw;
  Area a;
  switch (op.kind) {
    case DrawOp::Kind::Blit:
      p = preparePicture(fixedCoords_, width_, height_, op.x, op.y, op.w, op.h, op.image, op.srcX, op.srcY, true, a);
      op.drawAlpha = 31;
      break;
    case DrawOp::Kind::BlitAlpha:
      p = preparePicture(fixedCoords_, width_, height_, op.x, op.y, op.w, op.h, op.image, op.srcX, op.srcY, false, a);
      op.drawAlpha = clampAlpha(op.alpha);
      if (p == Prepared::Draw && op.drawAlpha == 0) p = Prepared::Nothing;
      break;
    case DrawOp::Kind::BlitMasked:
      if (!pixels_ || !op.mask || op.mask->empty() || !op.image || op.mask->width() != op.image->width() ||
          op.mask->height() != op.image->height())
        p = Prepared::Refused;
      else
        p = preparePicture(fixedCoords_, width_, height_, op.x, op.y, op.w, op.h, op.image, op.srcX, op.srcY, false,
                           a);
      op.drawAlpha = 31;
      break;
    case DrawOp::Kind::Fill:
      p = prepareFill(fixedCoords_, width_, height_, op.x, op.y, op.w, op.h, a);
      op.drawAlpha = clampAlpha(op.alpha);
      break;
    case DrawOp::Kind::Clear:
      a = Area{0, 0, width_, height_, 0, 0};
      op.drawAlpha = 31;
      break;
  }
  if (p == Prepared::Refused) return false;
  // An operation that draws nothing is no part of the frame's pixels.
  if (p == Prepared::Nothing) return true;
  op.drawX = static_cast<int32_t>(a.x);
  op.drawY = static_cast<int32_t>(a.y);
  op.drawW = static_cast<int32_t>(a.w);
  op.drawH = static_cast<int32_t>(a.h);
  op.drawSrcX = static_cast<int32_t>(a.srcX);
  op.drawSrcY = static_cast<int32_t>(a.srcY);
  // Only an opaque first operation over every pixel makes the frame's
  // pixels independent of what the canvas held before.
  const bool opaque = op.kind == DrawOp::Kind::Clear || (op.kind == DrawOp::Kind::Blit && op.keyOrColour == kNoKey) ||
                      (op.kind == DrawOp::Kind::Fill && op.drawAlpha == 31);
  if (frame_.empty()) frameCovers_ = opaque && a.x == 0 && a.y == 0 && a.w == width_ && a.h == height_;
  frame_.add(op);
  return true;
}

void Canvas::play(const DrawOp& op) {
  switch (op.kind) {
    case DrawOp::Kind::Blit:
      blit(op.x, op.y, op.w, op.h, op.image, op.srcX, op.srcY, op.keyOrColour);
      break;
    case DrawOp::Kind::BlitAlpha:
      blitAlpha(op.x, op.y, op.w, op.h, op.image, op.srcX, op.srcY, op.alpha, op.keyOrColour);
      break;
    case DrawOp::Kind::BlitMasked:
      blitMasked(op.x, op.y, op.w, op.h, op.image, op.mask, op.srcX, op.srcY);
      break;
    case DrawOp::Kind::Fill:
      fillRect(op.x, op.y, op.w, op.h, static_cast<uint32_t>(op.keyOrColour), op.alpha);
      break;
    case DrawOp::Kind::Clear:
      clear(static_cast<uint32_t>(op.keyOrColour));
      break;
  }
}

void Canvas::drawNotedSoFar() {
  noting_ = false;
  settled_ = true;
  for (const DrawOp& op : frame_.ops()) play(op);
  frame_.clear();
}

bool Canvas::endFrame() {
  if (!noting_) {
    // Drawn as it went (or no frame was begun): a change, as far as anyone
    // can tell, and no list describes the canvas.
    settled_ = false;
    ++framesDrawn_;
    return true;
  }
  noting_ = false;
  // A list that does not start by covering the canvas draws over what the
  // one before left, so even an equal one may change the pixels.
  if (lastKnown_ && frameCovers_ && frame_ == last_) {
    ++framesLeftOut_;
    return false;
  }
  for (const DrawOp& op : frame_.ops()) play(op);
  std::swap(frame_, last_);
  lastKnown_ = frameCovers_;
  ++framesDrawn_;
  return true;
}
