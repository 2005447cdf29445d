// LevelDonePanel: the panel between two levels. It shows the running total
// while the time left flows into it, and its inner button takes the player
// on to the next level.
#pragma once

#include <cstdint>

#include "game/PrimedPanel.h"
#include "media/NumberImage.h"

class LevelDonePanel : public PrimedPanel {
 public:
  // Picture 331; the inner button (x 126..153, y 111..208) and its pressed
  // look (picture 336) ride with the panel. `onNext` runs on the primed
  // click.
  LevelDonePanel(GameContext& context, int32_t firstFrame, int32_t lastFrame, ClickAction onNext = nullptr);
  ~LevelDonePanel() override;

  NumberImage& total() { return total_; }
  const NumberImage& total() const { return total_; }

 protected:
  // The total, centred on y 160 at x + 28.
  void drawContents(Canvas& canvas) override;

 private:
  NumberImage total_;  // the score with the time bonus counted in so far
};
