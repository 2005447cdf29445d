// DisplayList: one frame's canvas operations, noted in the order they were
// asked for: their arguments as given, to draw them, and what decides
// their pixels (the whole-pixel rectangle left after clipping, the picture
// by its address and the version of its pixels, key, colour and opacity),
// to compare them. Two frames with equal lists draw the same pixels, which
// lets the canvas leave out a frame equal to the one before.
#pragma once

#include <cstdint>
#include <vector>

#include "media/Fixed.h"

class Image;

struct DrawOp {
  enum class Kind : uint8_t { Blit, BlitAlpha, BlitMasked, Fill, Clear };
  Kind kind = Kind::Clear;
  Fixed x = 0, y = 0, w = 0, h = 0;
  Fixed srcX = 0, srcY = 0;
  const Image* image = nullptr;
  uint64_t imageVersion = 0;
  const Image* mask = nullptr;
  uint64_t maskVersion = 0;
  int32_t keyOrColour = 0;  // the key of a picture, the colour of a fill or clear
  int32_t alpha = 0;
  // Filled in as the operation is noted: the canvas rectangle it draws and
  // the picture's part, in whole pixels, and the opacity as drawn.
  int32_t drawX = 0, drawY = 0, drawW = 0, drawH = 0, drawSrcX = 0, drawSrcY = 0;
  int32_t drawAlpha = 0;

  // Equal operations draw the same pixels, whatever their arguments were.
  bool operator==(const DrawOp& o) const {
    return kind == o.kind && drawX == o.drawX && drawY == o.drawY && drawW == o.drawW && drawH == o.drawH &&
           drawSrcX == o.drawSrcX && drawSrcY == o.drawSrcY && image == o.image && imageVersion == o.imageVersion &&
           mask == o.mask && maskVersion == o.maskVersion && keyOrColour == o.keyOrColour && drawAlpha == o.drawAlpha;
  }
};

class DisplayList {
 public:
  void add(const DrawOp& op) { ops_.push_back(op); }
  void clear() { ops_.clear(); }
  bool empty() const { return ops_.empty(); }
  std::size_t size() const { return ops_.size(); }
  const std::vector<DrawOp>& ops() const { return ops_; }
  bool operator==(const DisplayList& other) const { return ops_ == other.ops_; }

 private:
  std::vector<DrawOp> ops_;  // keeps its room from frame to frame
};
