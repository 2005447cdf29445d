// Sound: placeholder until the sound lands; silent.
#include "app/Sound.h"

void playSound(int) {}
void setUpMedia() {}
void shutDownMedia() {}
