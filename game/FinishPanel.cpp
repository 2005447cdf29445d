// FinishPanel: see FinishPanel.h.
#include "game/FinishPanel.h"

// Hands PrimedPanel picture 326, pressed picture 343 and the inner button (x 128..155, y
// 117..201), with onFinish.
FinishPanel::FinishPanel(GameContext& context, int32_t firstFrame, int32_t lastFrame, ClickAction onFinish)
    : PrimedPanel(context, firstFrame, lastFrame, 326, 343, Inner{128, 155, 117, 201}, false, true, onFinish) {}

FinishPanel::~FinishPanel() = default;
