// Keys in the browser: the DOM's key names become the same game keys the
// desktop gives (letters in either case, Ctrl+Q the quit key, the browser's
// own Ctrl shortcuts and every other key dropped), arrows are turned with
// the view, and only held arrows repeat.
#include <gtest/gtest.h>

#include <string>

#include "platform/web/WebKeys.h"

namespace {

using platform::Key;
using platform::WebKeys;

TEST(KeysWeb, DomNamesBecomeTheDesktopsKeys) {
  struct Case {
    const char* name;
    bool ctrl;
    Key key;
  };
  const Case cases[] = {
      {"ArrowUp", false, Key::Up},       {"ArrowDown", false, Key::Down},
      {"ArrowLeft", false, Key::Left},   {"ArrowRight", false, Key::Right},
      {"Enter", false, Key::Enter},      {" ", false, Key::Space},
      {"Escape", false, Key::Escape},    {"GoBack", false, Key::Escape},
      {"Pause", false, Key::Pause},      {"Backspace", false, Key::Backspace},
      {"Delete", false, Key::Backspace}, {".", false, Key::Period},
      {"-", false, Key::Underscore},     {"_", false, Key::Underscore},
      {"a", false, Key::LetterA},        {"A", false, Key::LetterA},
      {"h", false, Key::LetterH},        {"z", false, Key::LetterZ},
      {"Z", false, Key::LetterZ},        {"q", true, Key::Quit},
      {"Q", true, Key::Quit},
      // The browser's own shortcuts and keys the game has no use for.
      {"r", true, Key::None},            {"ArrowUp", true, Key::None},
      {"Enter", true, Key::None},        {"F11", false, Key::None},
      {"Tab", false, Key::None},         {"Shift", false, Key::None},
      {"1", false, Key::None},           {"é", false, Key::None},
      {"", false, Key::None},            {"Escape2", false, Key::None},
      {"Arrow", false, Key::None},       {"ArrowUpX", false, Key::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("key '") + c.name + "'" + (c.ctrl ? " with Ctrl" : ""));
    EXPECT_EQ(WebKeys::fromDom(c.name, c.ctrl), c.key);
  }
}

TEST(KeysWeb, OnlyHeldArrowsRepeat) {
  for (Key key : {Key::Up, Key::Down, Key::Left, Key::Right}) EXPECT_TRUE(WebKeys::repeats(key));
  for (Key key : {Key::Enter, Key::Space, Key::Escape, Key::Pause, Key::Backspace, Key::LetterS, Key::Quit})
    EXPECT_FALSE(WebKeys::repeats(key));
}

}  // namespace
