// The heaviest game frame in the browser: HeaviestFrameScene, the scene the
// native kelo_bench times. main sets it up and plays it for a warm-up (the
// page's ?warmup=N frames, 1000 by default), hands the thread back to the
// page once as the game's frame loop does, and tells the page it is ready
// (Module.keloFrameReady); then each Module._kelo_frame_round(N) plays N
// frames more and answers the nanoseconds a frame took on the page's clock,
// so the runner can take the browser's rounds turn about with native ones.
#include <emscripten.h>

#include "bench/HeaviestFrameScene.h"

namespace {

HeaviestFrameScene* gScene = nullptr;  // the scene the rounds play

EM_JS(int, frame_page_warmup, (), {
  var value = Number(new URLSearchParams(window.location.search).get('warmup'));
  return value > 0 ? Math.floor(value) : 1000;
});
EM_JS(void, frame_page_ready, (), { Module['keloFrameReady'] = true; });

// Called once the page has had the thread back.
void ready(void*) { frame_page_ready(); }

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE double kelo_frame_round(int frames) {
  if (!gScene || frames <= 0) return 0;
  const double start = emscripten_get_now();
  for (int i = 0; i < frames; ++i) gScene->frame();
  return (emscripten_get_now() - start) * 1e6 / frames;
}

int main() {
  // Lives as long as the page (the runtime never exits).
  static HeaviestFrameScene scene("/tmp/kelo_frame_bench");
  gScene = &scene;
  const int warmup = frame_page_warmup();
  for (int i = 0; i < warmup; ++i) scene.frame();
  emscripten_async_call(ready, nullptr, 0);
  return 0;
}
