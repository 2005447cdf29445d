// Sound effects and the music's set-up: playSound for the seven effects,
// and the media set-up and shutdown of the shell (gMusic, gScore).
#pragma once

void playSound(int effect);  // 1..7; only while gSoundOn
void setUpMedia();
void shutDownMedia();
