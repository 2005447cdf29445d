// TimeBar: see TimeBar.h.
#include "game/TimeBar.h"

#include "media/Canvas.h"
#include "rules/Round.h"

namespace {
constexpr int32_t kBarPicture = 322;
constexpr int kColumnWidth = 13;
constexpr int kFoot = 248;  // the bar grows upward from here
// Above this many units the bar is in its first colour; above kLowUnits in
// its second; at kLowUnits and below in its third, and only while flashing.
constexpr int32_t kMiddleUnits = 71;
constexpr int32_t kLowUnits = 35;
}  // namespace

TimeBar::TimeBar(Media media, int32_t firstFrame, int32_t lastFrame, const Round& round)
    : SlideImage(media, toFixed(-32), toFixed(106), toFixed(-32), toFixed(106), toFixed(5), toFixed(106),
                 toFixed(kColumnWidth), toFixed(kFullTime), firstFrame, lastFrame, -1, -1),
      bar_(kBarPicture, media),
      round_(round) {}

TimeBar::~TimeBar() = default;

void TimeBar::draw(Canvas& canvas) {
  const int32_t remaining = round_.remaining;
  const bool flashOn = round_.flashOn;
  if (remaining <= 0) return;
  int column = 0;
  if (remaining > kMiddleUnits) {
    column = 0;
  } else if (remaining > kLowUnits) {
    column = 1;
  } else if (flashOn) {
    column = 2;
  } else {
    return;  // the dark half of the flash
  }
  // The column's lowest rows: each row of the picture keeps its place on
  // the screen as the bar shrinks. A value beyond a full bar does not fit
  // the picture and the canvas refuses it.
  canvas.blit(x_, toFixed(kFoot - remaining), toFixed(kColumnWidth), toFixed(remaining), &bar_,
              toFixed(kColumnWidth * column), toFixed(kFullTime - remaining), kBlueKey);
}
