// SideBar: see SideBar.h.
#include "game/SideBar.h"

#include "media/Canvas.h"
#include "rules/Round.h"

namespace {
constexpr int32_t kPicture = 321;
constexpr int32_t kMask = 334;
constexpr int32_t kDigits = 316;
// The score sits centred on y 31, the level on y 268, both 4 px in.
constexpr Fixed kNumberInset = toFixed(4);
constexpr Fixed kScoreY = toFixed(31);
constexpr Fixed kLevelY = toFixed(268);
}  // namespace

SideBar::SideBar(Media media, int32_t firstFrame, int32_t lastFrame, const Round& round)
    : SlideImage(media, toFixed(-37), 0, toFixed(-37), 0, 0, 0, toFixed(37), toFixed(320), firstFrame, lastFrame, kPicture,
                 kMask),
      round_(round),
      score_(kDigits, media, 1),
      levelNumber_(kDigits, media, 1) {}

SideBar::~SideBar() = default;

// score_ is refreshed from the round on every call, which is why it is mutable: even a const
// caller gets the round's current score, and draw reads through here rather than through the
// field.
const NumberImage& SideBar::score() const {
  score_.setValue(round_.score);
  return score_;
}

const NumberImage& SideBar::levelNumber() const {
  // round_.level counts from 0 and the player sees it counted from 1, so level index 0 shows as 1.
  levelNumber_.setValue(round_.level + 1);
  return levelNumber_;
}

void SideBar::draw(Canvas& canvas) {
  SlideImage::draw(canvas);
  // Both numbers ride x_, the bar's slide position, plus the inset, so they enter and leave with
  // the bar.
  canvas.drawNumber(x_ + kNumberInset, kScoreY, &score(), kBlueKey, 1);
  canvas.drawNumber(x_ + kNumberInset, kLevelY, &levelNumber(), kBlueKey, 1);
}
