// Media: what the game's pictures come from and where their troubles are
// said: the platform the program runs on and the reader of kelo.dat. Every
// element is handed it at construction; neither is owned.
#pragma once

namespace platform {
class Platform;
}
class VexomZip;

struct Media {
  platform::Platform* platform = nullptr;  // messages go here; none: nowhere
  const VexomZip* archive = nullptr;       // none: every picture is empty, and says so
};
