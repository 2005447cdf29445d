// DisplayList: one frame's canvas operations, noted in the order they were
// asked for with their arguments exactly as given. Two frames with equal
// lists draw the same pixels (a picture is named by its address and the
// version of its pixels), which lets the canvas leave out a frame equal to
// the one before.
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

  bool operator==(const DrawOp&) const = default;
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
