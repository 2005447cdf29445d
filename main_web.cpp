// The browser's entry point: the page has loaded kelo.data and the saves
// kept in IndexedDB; the game runs as on the desktop, in the page's canvas,
// and its exchange talks to the server the page came from. The page's
// query may ask for the game's own options (?autoplay, ?portrait), or for
// a headless script to play instead of the player (?script=TEXT).
// The page's thread belongs to the browser, so the program runs in steps:
// main starts it, and each kelo_web_step runs steps until the program
// waits, then hands the thread back until the wait is over.
#include <emscripten.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Options.h"
#include "app/Program.h"
#include "app/ScreenManager.h"
#include "platform/headless/HeadlessScript.h"
#include "platform/web/WebPlatform.h"
#include "scores/ScoreServer.h"

namespace {

platform::WebPlatform* gPage = nullptr;  // the page the tests read
std::unique_ptr<ProgramRun> gRun;        // the program, until it ends

// The longest a run of steps keeps the page's thread (ms): the page draws
// and takes its events between runs.
constexpr double kStepRunMs = 10;

// The page's own choices: its shape picks the view (and turns it when the
// shape changes) unless the query names one; its host:port is the score
// server.
EM_JS(int, kelo_page_portrait, (), {
  var query = new URLSearchParams(window.location.search);
  if (query.has('portrait')) return 1;
  if (query.has('landscape')) return 0;
  return window.innerHeight > window.innerWidth ? 1 : 0;
});
EM_JS(int, kelo_page_names_view, (), {
  var query = new URLSearchParams(window.location.search);
  return query.has('portrait') || query.has('landscape') ? 1 : 0;
});
EM_JS(int, kelo_page_autoplay, (), { return new URLSearchParams(window.location.search).has('autoplay') ? 1 : 0; });
// The text of ?script=, or null when the query names none.
EM_JS(char*, kelo_page_script, (), {
  var query = new URLSearchParams(window.location.search);
  if (!query.has('script')) return 0;
  var text = query.get('script');
  var bytes = lengthBytesUTF8(text) + 1;
  var out = _malloc(bytes);
  stringToUTF8(text, out, bytes);
  return out;
});
// The program has ended (a script's close): its status, for the tests.
EM_JS(void, kelo_page_ended, (int status), { Module['keloEnded'] = { status: status }; });
EM_JS(char*, kelo_page_host, (), {
  var host = String(window.location.host);
  var bytes = lengthBytesUTF8(host) + 1;
  var out = _malloc(bytes);
  stringToUTF8(host, out, bytes);
  return out;
});

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const uint16_t* kelo_web_pixels(int first) {
  if (!gPage) return nullptr;
  return first ? gPage->firstPixels() : gPage->lastPixels();
}

// The canvas a script's `shot NAME` kept; null when none did.
extern "C" EMSCRIPTEN_KEEPALIVE const uint16_t* kelo_web_shot(const char* name) {
  return gPage ? gPage->shotPixels(name) : nullptr;
}

extern "C" EMSCRIPTEN_KEEPALIVE uint32_t kelo_web_frames() { return gPage ? gPage->gameFrames() : 0; }

// The index of the screen now current (ScreenManager's), -1 before the
// screens exist: the tests wait on it.
extern "C" EMSCRIPTEN_KEEPALIVE int kelo_web_screen() {
  if (!gScreenManager) return -1;
  for (int index = 0; index < ScreenManager::kScreenCount; ++index) {
    if (gScreenManager->screen(index) == gScreenManager->current()) return index;
  }
  return -1;
}

// 1 while the screen stands still waiting for the player (the game rests).
extern "C" EMSCRIPTEN_KEEPALIVE int kelo_web_at_rest() { return gScreenManager && gScreenManager->atRest() ? 1 : 0; }

// Runs the program's steps until it waits; the page calls again when the
// wait is over (or an event cuts it short). A script's waits move its
// virtual clock and cost no time, so its steps go on until the run has
// held the thread long enough.
extern "C" EMSCRIPTEN_KEEPALIVE void kelo_web_step() {
  if (!gRun) return;
  platform::WebPlatform& page = *gPage;
  const double began = emscripten_get_now();
  for (;;) {
    const ProgramWait wait = gRun->step();
    if (wait.kind == ProgramWait::Kind::Ended) {
      const int status = gRun->status();
      gRun.reset();
      kelo_page_ended(status);
      return;
    }
    if (page.virtualClock()) {
      waitThrough(page, wait);
    } else if (wait.kind == ProgramWait::Kind::Sleep && wait.ms > 0) {
      page.stepAfter(wait.ms, false);
      return;
    } else if (wait.kind == ProgramWait::Kind::Event) {
      page.stepAfter(wait.ms, true);
      return;
    } else if (wait.kind == ProgramWait::Kind::Rest) {
      page.comeToRest();
      page.stepAfter(wait.timeoutMs, true);
      return;
    }
    if (emscripten_get_now() - began >= kStepRunMs) {
      page.stepAfter(0, true);
      return;
    }
  }
}

int main() {
  Options options;
  options.checkData = true;
  options.portrait = kelo_page_portrait() != 0;
  options.autoplay = kelo_page_autoplay() != 0;
  if (char* host = kelo_page_host()) {
    if (*host) setScoreServer(host);
    free(host);
  }
  static platform::WebPlatform page(options.portrait, kelo_page_names_view() == 0);
  gPage = &page;
  if (char* text = kelo_page_script()) {
    platform::HeadlessScript script;
    std::string error;
    const bool parsed = script.parse(text, error);
    free(text);
    if (!parsed) {
      page.warn("the page's script: " + error);
      kelo_page_ended(2);
      return 2;
    }
    page.playScript(script.commands());
  }
  // The runtime stays when main returns: the page steps the program on.
  gRun = std::make_unique<ProgramRun>(page, options);
  kelo_web_step();
  return 0;
}
