// The browser's entry point: the page has loaded kelo.data and the saves
// kept in IndexedDB; the game runs as on the desktop, in the page's canvas,
// and its exchange talks to the server the page came from. The page's
// query may ask for the game's own options (?autoplay, ?portrait), or for
// a headless script to play instead of the player (?script=TEXT).
#include <emscripten.h>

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
  const int status = runProgram(page, options);
  kelo_page_ended(status);
  return status;
}
