// The heaviest game frame in the browser: HeaviestFrameScene, the scene the
// native kelo_bench times, played for a warm-up and then in rounds of
// frames, each round timed with the page's clock. The page reads the
// nanoseconds a frame took in each round (Module.keloFrameNs) and knows the
// run is over when Module.keloFrameDone is set. Between rounds the page has
// its thread back for a moment, as between the game's frames. The page's
// query may set ?rounds=N&frames=N&warmup=N.
#include <emscripten.h>

#include <cstdint>

#include "bench/HeaviestFrameScene.h"

namespace {

EM_JS(int, frame_page_number, (const char* name, int fallback), {
  var value = Number(new URLSearchParams(window.location.search).get(UTF8ToString(name)));
  return value > 0 ? Math.floor(value) : fallback;
});
EM_JS(void, frame_page_round, (double nsPerFrame), {
  (Module['keloFrameNs'] = Module['keloFrameNs'] || []).push(nsPerFrame);
});
EM_JS(void, frame_page_done, (uint32_t check), {
  Module['keloFrameCheck'] = check;
  Module['keloFrameDone'] = true;
});

}  // namespace

int main() {
  const int rounds = frame_page_number("rounds", 15);
  const int frames = frame_page_number("frames", 400);
  const int warmup = frame_page_number("warmup", 1000);
  uint32_t check = 0;
  {
    HeaviestFrameScene scene("/tmp/kelo_frame_bench");
    for (int i = 0; i < warmup; ++i) scene.frame();
    for (int round = 0; round < rounds; ++round) {
      const double start = emscripten_get_now();
      for (int i = 0; i < frames; ++i) scene.frame();
      const double ms = emscripten_get_now() - start;
      // A pixel of the last frame: the frames were drawn, not skipped.
      check += scene.canvas().pixels()[120 * 240 + 120];
      frame_page_round(ms * 1e6 / frames);
      emscripten_sleep(0);
    }
  }
  frame_page_done(check);
  return 0;
}
