// KeyFocus: see KeyFocus.h.
#include "ui/KeyFocus.h"

#include <cstdlib>
#include <limits>

#include "media/Canvas.h"

namespace {

// On an empty list this is the lowest int, which matches no place, so resolve returns null.
int topLayer(const std::vector<FocusTarget>& targets) {
  int top = std::numeric_limits<int>::min();
  for (const FocusTarget& t : targets)
    if (t.layer > top) top = t.layer;
  return top;
}

// Each bar lies inside the rectangle, and the four overlap at the corners; an empty rectangle
// draws nothing.
void frame(Canvas& canvas, int x, int y, int width, int height, int thickness, uint32_t colour) {
  if (width <= 0 || height <= 0) return;
  canvas.fillRect(toFixed(x), toFixed(y), toFixed(width), toFixed(thickness), colour, 31);
  canvas.fillRect(toFixed(x), toFixed(y + height - thickness), toFixed(width), toFixed(thickness), colour, 31);
  canvas.fillRect(toFixed(x), toFixed(y), toFixed(thickness), toFixed(height), colour, 31);
  canvas.fillRect(toFixed(x + width - thickness), toFixed(y), toFixed(thickness), toFixed(height), colour, 31);
}

constexpr uint32_t kRingColour = 0x00ffff;  // yellow (0x00BBGGRR)
constexpr uint32_t kRingLining = 0x000000;

}  // namespace

// Only places of the top layer are considered; the remembered owner and index win, and otherwise
// the earliest such place in list order is used.
const FocusTarget* KeyFocus::resolve(const std::vector<FocusTarget>& targets) const {
  const int top = topLayer(targets);
  const FocusTarget* first = nullptr;
  for (const FocusTarget& t : targets) {
    if (t.layer != top) continue;
    if (t.owner == owner_ && t.index == index_) return &t;
    if (!first) first = &t;
  }
  return first;
}

bool KeyFocus::move(const std::vector<FocusTarget>& targets, Direction direction) {
  const FocusTarget* from = resolve(targets);
  if (!from) return false;
  const int top = topLayer(targets);
  // A place counts as lying that way when its centre is past the focused
  // place's far edge, so a tall button beside the focused one is not
  // "below" it; only when nothing lies that way does a centre past the
  // focused centre do.
  const FocusTarget* best = nullptr;
  // The first pass demands a centre past the focused place's edge, and the second accepts any
  // centre ahead. The second pass runs only when the first finds nothing.
  for (bool pastEdge : {true, false}) {
    long bestScore = std::numeric_limits<long>::max();
    for (const FocusTarget& t : targets) {
      if (t.layer != top || &t == from) continue;
      const int dx = t.centreX() - from->centreX();
      const int dy = t.centreY() - from->centreY();
      int along = 0, across = 0, edge = 0;
      switch (direction) {
        // Edge is half the extent rounded up: a height of 9 gives 9 - 4 = 5.
        case Direction::Up: along = -dy; across = dx; edge = from->height - from->height / 2; break;
        case Direction::Down: along = dy; across = dx; edge = from->height - from->height / 2; break;
        case Direction::Left: along = -dx; across = dy; edge = from->width - from->width / 2; break;
        case Direction::Right: along = dx; across = dy; edge = from->width - from->width / 2; break;
      }
      // Places level with or behind the focused one never count.
      if (along <= 0 || (pastEdge && along < edge)) continue;
      // Along 10 and across 3 scores 16, and along 4 and across 8 scores 20, so the straighter
      // place wins; on a tie the earlier place in the list is kept.
      const long score = along + 2L * std::abs(across);
      if (score < bestScore) {
        bestScore = score;
        best = &t;
      }
    }
    if (best) break;
  }
  // Moving to `from` when nothing lies that way pins the focus to the place resolve chose.
  moveTo(best ? *best : *from);
  return best != nullptr;
}

void KeyFocus::moveTo(const FocusTarget& target) {
  owner_ = target.owner;
  index_ = target.index;
}

void KeyFocus::hold(int x, int y) {
  holding_ = true;
  heldX_ = x;
  heldY_ = y;
}

void KeyFocus::drawRing(Canvas& canvas, const FocusTarget& target) {
  frame(canvas, target.x, target.y, target.width, target.height, 2, kRingColour);
  // The lining is drawn inset by the ring's 2 pixels, and 4 narrower and shorter, so it touches
  // the yellow frame from inside.
  frame(canvas, target.x + 2, target.y + 2, target.width - 4, target.height - 4, 1, kRingLining);
}
