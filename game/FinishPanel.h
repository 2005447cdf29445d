// FinishPanel: the panel after the eleventh level. Its inner button counts
// the time left into the score and ends the round.
#pragma once

#include <cstdint>

#include "game/PrimedPanel.h"

class FinishPanel : public PrimedPanel {
 public:
  // Picture 326; the inner button (x 128..155, y 117..201) answers only once
  // the panel stands, so the round cannot end while it slides in; its
  // pressed look (picture 343) stays where the button rests. `onFinish` runs
  // on the primed click.
  FinishPanel(GameContext& context, int32_t firstFrame, int32_t lastFrame, ClickAction onFinish = nullptr);
  ~FinishPanel() override;
};
