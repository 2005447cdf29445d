// Keys and game controllers on the desktop platform, on SDL's display-less
// video driver: keyboard keys become the game's keys (arrows turned with
// the view, Ctrl+Q the quit key, held keys acting once but held arrows
// walking on); a controller through SDL's own virtual joystick is plugged
// in, recognised through a controller mapping, its D-pad, A, B, Start and
// Back come out as the game's keys, and it is unplugged and plugged in
// again while the window is open.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <functional>
#include <string>

#include "platform/sdl/SdlPlatform.h"

namespace {

using platform::Event;
using platform::EventKind;
using platform::Key;
using platform::SdlPlatform;

// The pad's raw buttons are numbered unlike SDL's controller buttons, so
// only a working mapping gives the right keys.
constexpr int kRawButtons = 12;
constexpr const char* kMapping =
    ",kelo test pad,a:b3,b:b0,back:b1,start:b2,dpup:b4,dpdown:b5,dpleft:b6,dpright:b7,x:b8,y:b9,"
    "leftshoulder:b10,rightshoulder:b11,";

struct KeysSdlTest : ::testing::Test {
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // SDL drops pad events while none of the program's windows has the
    // keyboard focus, and the dummy driver's window never gets it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  }
  void TearDown() override {
    while (SDL_NumJoysticks() > 0 && SDL_JoystickIsVirtual(0)) SDL_JoystickDetachVirtual(0);
    SDL_Event drop;
    while (SDL_WasInit(SDL_INIT_VIDEO) && SDL_PollEvent(&drop)) {
    }
  }
};

// A plain joystick as far as SDL knows: SDL would map a virtual "game
// controller" by itself, and the point is to go through a mapping.
int attachPad() { return SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 0, kRawButtons, 0); }

// Polls until the platform has an event for the game or `done` holds.
bool pollUntil(SdlPlatform& sdl, Event& event, const std::function<bool()>& done = [] { return false; }) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (sdl.pollEvent(event)) return true;
    if (done()) return false;
    SDL_Delay(1);
  }
  return false;
}

// The virtual pad, plugged in with its mapping known to SDL before SDL
// announces it: attached once to learn its GUID (unmapped, it is no game
// controller and the platform leaves it alone), the mapping added, then
// plugged in again.
SDL_Joystick* plugInMappedPad(SdlPlatform& sdl) {
  int index = attachPad();
  if (index < 0) return nullptr;
  Event ignored;
  pollUntil(sdl, ignored);
  if (sdl.controllers() != 0) return nullptr;
  char guid[64];
  SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
  // The mapping is for every pad of this kind, whatever its name's checksum
  // (GUID bytes 2 and 3); SDL only finds a mapping stored that way.
  for (int digit = 4; digit < 8; ++digit) guid[digit] = '0';
  if (SDL_GameControllerAddMapping((std::string(guid) + kMapping).c_str()) < 0) return nullptr;
  SDL_JoystickDetachVirtual(index);
  pollUntil(sdl, ignored, [&] { return sdl.controllers() == 0; });
  index = attachPad();
  if (index < 0) return nullptr;
  pollUntil(sdl, ignored, [&] { return sdl.controllers() == 1; });
  return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
}

TEST_F(KeysSdlTest, KeyboardKeysArriveAsTheGamesKeysTurnedWithTheView) {
  struct Case {
    SDL_Keycode sym;
    Uint16 modifiers;
    bool repeat;
    Key landscape;  // Key::None: the game never hears of it
    Key portrait;
  } cases[] = {
      {SDLK_ESCAPE, 0, false, Key::Escape, Key::Escape},
      {SDLK_RETURN, 0, false, Key::Enter, Key::Enter},
      {SDLK_KP_ENTER, 0, false, Key::Enter, Key::Enter},
      {SDLK_SPACE, 0, false, Key::Space, Key::Space},
      {SDLK_p, 0, false, Key::LetterP, Key::LetterP},
      {SDLK_h, KMOD_LSHIFT, false, Key::LetterH, Key::LetterH},
      {SDLK_s, 0, false, Key::LetterS, Key::LetterS},
      {SDLK_BACKSPACE, 0, false, Key::Backspace, Key::Backspace},
      {SDLK_PERIOD, 0, false, Key::Period, Key::Period},
      {SDLK_MINUS, KMOD_RSHIFT, false, Key::Underscore, Key::Underscore},
      {SDLK_q, KMOD_LCTRL, false, Key::Quit, Key::Quit},
      {SDLK_q, 0, false, platform::letterKey('q'), platform::letterKey('q')},
      {SDLK_c, KMOD_RCTRL, false, Key::None, Key::None},  // a desktop shortcut, not a letter
      {SDLK_F1, 0, false, Key::None, Key::None},
      // Screen directions: the landscape view shows the canvas's top edge on the right.
      {SDLK_UP, 0, false, Key::Left, Key::Up},
      {SDLK_RIGHT, 0, false, Key::Up, Key::Right},
      {SDLK_DOWN, 0, false, Key::Right, Key::Down},
      {SDLK_LEFT, 0, false, Key::Down, Key::Left},
      // Held down: arrows walk on, anything else acts once.
      {SDLK_DOWN, 0, true, Key::Right, Key::Down},
      {SDLK_RETURN, 0, true, Key::None, Key::None},
      {SDLK_h, 0, true, Key::None, Key::None},
  };
  for (bool portrait : {false, true}) {
    SCOPED_TRACE(portrait ? "portrait" : "landscape");
    SdlPlatform sdl(2, portrait);
    ASSERT_TRUE(sdl.openWindow()) << SDL_GetError();
    for (const Case& c : cases) {
      SCOPED_TRACE(SDL_GetKeyName(c.sym));
      SDL_Event e{};
      e.type = SDL_KEYDOWN;
      e.key.keysym.sym = c.sym;
      e.key.keysym.mod = c.modifiers;
      e.key.repeat = c.repeat;
      SDL_PushEvent(&e);
      const Key expected = portrait ? c.portrait : c.landscape;
      Event event;
      if (expected == Key::None) {
        EXPECT_FALSE(pollUntil(sdl, event));
        continue;
      }
      ASSERT_TRUE(pollUntil(sdl, event));
      EXPECT_EQ(event.kind, EventKind::KeyDown);
      EXPECT_EQ(static_cast<Key>(event.value), expected);
      e.type = SDL_KEYUP;
      e.key.repeat = 0;
      SDL_PushEvent(&e);
      ASSERT_TRUE(pollUntil(sdl, event));
      EXPECT_EQ(event.kind, EventKind::KeyUp);
      EXPECT_EQ(static_cast<Key>(event.value), expected);
    }
  }
}

TEST_F(KeysSdlTest, PadButtonsArriveAsTheGamesKeysTurnedWithTheView) {
  struct Case {
    int rawButton;
    Key landscape;  // the default view: the canvas shown turned clockwise
    Key portrait;
  } cases[] = {
      {3, Key::Enter, Key::Enter},    // A
      {0, Key::Escape, Key::Escape},  // B
      {1, Key::Escape, Key::Escape},  // Back
      {2, Key::Pause, Key::Pause},    // Start
      // On the landscape screen the canvas's top edge is on the right.
      {4, Key::Left, Key::Up},        // D-pad up
      {5, Key::Right, Key::Down},
      {6, Key::Down, Key::Left},
      {7, Key::Up, Key::Right},
  };
  for (bool portrait : {false, true}) {
    SCOPED_TRACE(portrait ? "portrait" : "landscape");
    SdlPlatform sdl(2, portrait);
    ASSERT_TRUE(sdl.openWindow()) << SDL_GetError();
    SDL_Joystick* pad = plugInMappedPad(sdl);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    ASSERT_EQ(sdl.controllers(), 1u) << "the mapped pad is opened as a game controller";
    for (const Case& c : cases) {
      SCOPED_TRACE(c.rawButton);
      const Key expected = portrait ? c.portrait : c.landscape;
      Event event;
      ASSERT_EQ(SDL_JoystickSetVirtualButton(pad, c.rawButton, SDL_PRESSED), 0) << SDL_GetError();
      ASSERT_TRUE(pollUntil(sdl, event));
      EXPECT_EQ(event.kind, EventKind::KeyDown);
      EXPECT_EQ(static_cast<Key>(event.value), expected);
      ASSERT_EQ(SDL_JoystickSetVirtualButton(pad, c.rawButton, SDL_RELEASED), 0);
      ASSERT_TRUE(pollUntil(sdl, event));
      EXPECT_EQ(event.kind, EventKind::KeyUp);
      EXPECT_EQ(static_cast<Key>(event.value), expected);
    }
    // Buttons the game has no use for say nothing.
    Event event;
    SDL_JoystickSetVirtualButton(pad, 8, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(pad, 8, SDL_RELEASED);
    EXPECT_FALSE(pollUntil(sdl, event)) << "X is not a game key";
    SDL_JoystickDetachVirtual(0);
    pollUntil(sdl, event, [&] { return sdl.controllers() == 0; });
  }
}

TEST_F(KeysSdlTest, PadsComeAndGoWhileTheWindowIsOpen) {
  SdlPlatform sdl(2, false);
  ASSERT_TRUE(sdl.openWindow()) << SDL_GetError();
  ASSERT_NE(plugInMappedPad(sdl), nullptr) << SDL_GetError();
  EXPECT_EQ(sdl.controllers(), 1u);
  Event event;
  // Unplugged: closed; its buttons can no longer be pressed.
  SDL_JoystickDetachVirtual(0);
  pollUntil(sdl, event, [&] { return sdl.controllers() == 0; });
  EXPECT_EQ(sdl.controllers(), 0u);
  // Plugged in again: opened again and working at once.
  const int index = attachPad();
  ASSERT_GE(index, 0);
  pollUntil(sdl, event, [&] { return sdl.controllers() == 1; });
  ASSERT_EQ(sdl.controllers(), 1u);
  SDL_Joystick* pad = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  ASSERT_NE(pad, nullptr);
  SDL_JoystickSetVirtualButton(pad, 3, SDL_PRESSED);
  ASSERT_TRUE(pollUntil(sdl, event));
  EXPECT_EQ(event.kind, EventKind::KeyDown);
  EXPECT_EQ(static_cast<Key>(event.value), Key::Enter);
}

}  // namespace
