// GameOverBanner: see GameOverBanner.h.
#include "game/GameOverBanner.h"


// Same 105 x 237 frame and mask 330 as the in-game menu, but it leaves rightward to x 240.
GameOverBanner::GameOverBanner(Media media, int32_t firstFrame, int32_t lastFrame)
    : SlideImage(media, toFixed(-105), toFixed(38), toFixed(240), toFixed(38), toFixed(61), toFixed(38), toFixed(105),
                 toFixed(237), firstFrame, lastFrame, 327, 330) {}
