// The desktop platform on SDL's display-less video driver: what the window
// shows for a canvas, and how mouse, touch, keys and window events reach the
// game, in both views.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <vector>

#include "platform/sdl/SdlPlatform.h"

namespace {

using platform::Event;
using platform::EventKind;
using platform::SdlPlatform;

struct SdlPlatformTest : ::testing::Test {
  void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
  void TearDown() override {
    // Leave no event of this test for the next one.
    SDL_Event drop;
    while (SDL_WasInit(SDL_INIT_VIDEO) && SDL_PollEvent(&drop)) {
    }
  }
};

// A canvas with a different colour in nearly every pixel.
std::vector<uint16_t> patternCanvas() {
  std::vector<uint16_t> canvas(240 * 320);
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 240; ++x) canvas[y * 240 + x] = static_cast<uint16_t>((x * 263 + y * 157) ^ (y << 8));
  return canvas;
}

// The RGB565 value an ARGB8888 window pixel was widened from.
uint16_t to565(uint32_t argb) {
  return static_cast<uint16_t>((((argb >> 19) & 0x1f) << 11) | (((argb >> 10) & 0x3f) << 5) | ((argb >> 3) & 0x1f));
}

// SDL ends a round of polling at a marker it queues, so an event pushed
// after that marker needs a second call.
bool pollSoon(SdlPlatform& sdl, Event& event) {
  for (int attempt = 0; attempt < 3; ++attempt)
    if (sdl.pollEvent(event)) return true;
  return false;
}

Event pollOne(SdlPlatform& sdl) {
  Event event;
  EXPECT_TRUE(pollSoon(sdl, event));
  return event;
}

void pushMouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
  } else {
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
    e.button.which = which;
  }
  SDL_PushEvent(&e);
}

TEST_F(SdlPlatformTest, WindowShowsEveryCanvasPixelWhereTheViewSays) {
  std::vector<uint16_t> canvas = patternCanvas();
  for (bool portrait : {false, true}) {
    SCOPED_TRACE(portrait ? "portrait" : "landscape");
    SdlPlatform sdl(2, portrait);
    ASSERT_TRUE(sdl.openWindow()) << SDL_GetError();
    sdl.present(canvas.data());
    std::vector<uint32_t> shown;
    int width = 0, height = 0;
    ASSERT_TRUE(sdl.readPixels(shown, width, height));
    EXPECT_EQ(width, portrait ? 480 : 640);
    EXPECT_EQ(height, portrait ? 640 : 480);
    const auto& view = sdl.view();
    ASSERT_EQ(view.scale(), 2);
    for (int y = 0; y < 320; ++y)
      for (int x = 0; x < 240; ++x) {
        int ox = 0, oy = 0;
        view.toOutput(x, y, ox, oy);
        for (int d = 0; d < 4; ++d) {
          int px = ox + (d & 1), py = oy + (d >> 1);
          ASSERT_EQ(to565(shown[py * width + px]), canvas[y * 240 + x]) << x << "," << y << " at " << px << "," << py;
        }
      }
    // The canvas's top-left corner is at the top-right of the landscape window.
    int ox = 0, oy = 0;
    view.toOutput(0, 0, ox, oy);
    EXPECT_EQ(ox, portrait ? 0 : 638);
    EXPECT_EQ(oy, 0);
  }
}

TEST_F(SdlPlatformTest, MousePositionsComeBackAsTheCanvasPixelsShownThere) {
  for (bool portrait : {false, true}) {
    SCOPED_TRACE(portrait ? "portrait" : "landscape");
    SdlPlatform sdl(3, portrait);
    ASSERT_TRUE(sdl.openWindow()) << SDL_GetError();
    struct Point {
      int x, y;
    } corners[] = {{0, 0}, {239, 0}, {0, 319}, {239, 319}, {120, 160}};
    for (const Point& p : corners) {
      int ox = 0, oy = 0;
      sdl.view().toOutput(p.x, p.y, ox, oy);
      // The far corner of the pixel's 3 x 3 square, too.
      pushMouse(SDL_MOUSEBUTTONDOWN, ox, oy);
      pushMouse(SDL_MOUSEMOTION, ox + 2, oy + 2);
      pushMouse(SDL_MOUSEBUTTONUP, ox + 2, oy);
      Event down = pollOne(sdl), move = pollOne(sdl), up = pollOne(sdl);
      EXPECT_EQ(down.kind, EventKind::PenDown);
      EXPECT_EQ(move.kind, EventKind::PenMove);
      EXPECT_EQ(up.kind, EventKind::PenUp);
      for (const Event& e : {down, move, up}) {
        EXPECT_EQ(e.x, p.x);
        EXPECT_EQ(e.y, p.y);
      }
    }
    // Other buttons and SDL's mouse imitation of a touch are not the pen.
    pushMouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT);
    pushMouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    Event none;
    EXPECT_FALSE(pollSoon(sdl, none));
  }
}

TEST_F(SdlPlatformTest, FirstFingerIsThePen) {
  SdlPlatform sdl(2, false);
  ASSERT_TRUE(sdl.openWindow()) << SDL_GetError();
  auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
  };
  // Window 640 x 480: (0.5, 0.25) is output (320, 120), canvas (60, 159).
  finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
  finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f);   // a second finger: ignored
  finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f);
  finger(SDL_FINGERMOTION, 7, 0.0f, 0.0f);  // output (0, 0): canvas (0, 319)
  finger(SDL_FINGERUP, 8, 0.2f, 0.2f);
  finger(SDL_FINGERUP, 7, 0.0f, 0.0f);
  finger(SDL_FINGERDOWN, 8, 0.5f, 0.25f);  // after the first lifts, the next is the pen
  Event e = pollOne(sdl);
  EXPECT_EQ(e.kind, EventKind::PenDown);
  EXPECT_EQ(e.x, 60);
  EXPECT_EQ(e.y, 159);
  e = pollOne(sdl);
  EXPECT_EQ(e.kind, EventKind::PenMove);
  EXPECT_EQ(e.x, 0);
  EXPECT_EQ(e.y, 319);
  EXPECT_EQ(pollOne(sdl).kind, EventKind::PenUp);
  EXPECT_EQ(pollOne(sdl).kind, EventKind::PenDown);
  Event none;
  EXPECT_FALSE(pollSoon(sdl, none));
}

TEST_F(SdlPlatformTest, KeysFocusAndClosing) {
  SdlPlatform sdl(2, false);
  ASSERT_TRUE(sdl.openWindow()) << SDL_GetError();
  auto key = [](Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
  };
  auto window = [](Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
  };
  key(SDL_KEYDOWN, SDLK_a);
  key(SDL_KEYUP, SDLK_a);
  key(SDL_KEYDOWN, SDLK_F11);  // full screen: the platform's, not the game's
  key(SDL_KEYUP, SDLK_F11);
  window(SDL_WINDOWEVENT_FOCUS_LOST);
  window(SDL_WINDOWEVENT_FOCUS_GAINED);
  window(SDL_WINDOWEVENT_CLOSE);
  SDL_Event quit{};
  quit.type = SDL_QUIT;  // the last window closed by other means
  SDL_PushEvent(&quit);
  const EventKind expected[] = {EventKind::KeyDown, EventKind::KeyUp, EventKind::FocusLost, EventKind::FocusGained,
                                EventKind::Activate};
  for (EventKind kind : expected) {
    Event e = pollOne(sdl);
    EXPECT_EQ(e.kind, kind);
    if (kind == EventKind::Activate) {
      EXPECT_EQ(e.value, 0);
    }
  }
  Event none;
  EXPECT_FALSE(pollSoon(sdl, none)) << "closing and quitting deactivate once";
}

TEST_F(SdlPlatformTest, EveryPresentIsUploadedAndTheWindowIsShownAnewWhenItNeedsIt) {
  // The game presents only canvases that changed, so the window uploads
  // each one without comparing it; with the focus back it shows its last
  // canvas again at the next poll, as no present may come.
  SdlPlatform sdl(2, false);
  ASSERT_TRUE(sdl.openWindow()) << SDL_GetError();
  std::vector<uint16_t> canvas = patternCanvas();
  sdl.present(canvas.data());
  EXPECT_EQ(sdl.uploads(), 1u);
  canvas[1234] ^= 0xffff;
  sdl.present(canvas.data());
  EXPECT_EQ(sdl.uploads(), 2u);
  Event event;
  while (sdl.pollEvent(event)) {  // the window's own showing and exposing
  }
  const uint64_t redraws = sdl.redraws();
  while (sdl.pollEvent(event)) {
  }
  EXPECT_EQ(sdl.redraws(), redraws) << "nothing to show anew";
  sdl.resumeDisplay();  // focus came back
  while (sdl.pollEvent(event)) {
  }
  EXPECT_EQ(sdl.redraws(), redraws + 1);
  EXPECT_EQ(sdl.uploads(), 2u) << "shown from what was uploaded";
  while (sdl.pollEvent(event)) {
  }
  EXPECT_EQ(sdl.redraws(), redraws + 1) << "once";
  // The window shows the changed pixel.
  std::vector<uint32_t> shown;
  int width = 0, height = 0;
  ASSERT_TRUE(sdl.readPixels(shown, width, height));
  int ox = 0, oy = 0;
  sdl.view().toOutput(1234 % 240, 1234 / 240, ox, oy);
  EXPECT_EQ(to565(shown[oy * width + ox]), canvas[1234]);
}

}  // namespace
