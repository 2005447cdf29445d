// Fuzzes the headless script reader and the driver that plays a script:
// arbitrary text as a script file. A script is taken whole or refused with
// a message naming its line; what is taken has only sane values, reads the
// same when written out again, and played by the headless platform (shots
// left out: they would write files) delivers exactly its pen events, in
// order (and the keys and focus changes among them), and one close at the end.
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessScript.h"

namespace {

using platform::ScriptCommand;

void check(bool condition) {
  if (!condition) std::abort();
}

// A name the script reader takes for a key code.
std::string keyNameOf(int key) {
  static const char* const kNames[] = {"", "up", "down", "left", "right", "enter", "space", "esc",
                                       "pause", "backspace", "period", "underscore", "ctrl+q"};
  if (key > 0 && key < static_cast<int>(std::size(kNames))) return kNames[key];
  const char letter = platform::keyLetter(static_cast<platform::Key>(key));
  return letter ? std::string(1, letter) : std::string("?");
}

// One command as a script line.
std::string lineOf(const ScriptCommand& c) {
  const std::string at = " " + std::to_string(c.x) + " " + std::to_string(c.y);
  switch (c.kind) {
    case ScriptCommand::Kind::Wait: return "wait " + std::to_string(c.count);
    case ScriptCommand::Kind::Sleep: return "sleep " + std::to_string(c.count);
    case ScriptCommand::Kind::Down: return "down" + at;
    case ScriptCommand::Kind::Move: return "move" + at;
    case ScriptCommand::Kind::Up: return "up" + at;
    case ScriptCommand::Kind::Tap: return "tap" + at;
    case ScriptCommand::Kind::Key: return "key " + keyNameOf(c.key);
    case ScriptCommand::Kind::KeyDown: return "keydown " + keyNameOf(c.key);
    case ScriptCommand::Kind::KeyUp: return "keyup " + keyNameOf(c.key);
    case ScriptCommand::Kind::Shot: return "shot " + c.file;
    case ScriptCommand::Kind::Close: return "close";
    case ScriptCommand::Kind::FocusOut: return "focus out";
    case ScriptCommand::Kind::FocusIn: return "focus in";
  }
  return {};
}

bool same(const ScriptCommand& a, const ScriptCommand& b) {
  return a.kind == b.kind && a.count == b.count && a.x == b.x && a.y == b.y && a.file == b.file && a.key == b.key;
}

// A game loop without a game: at most this many passes of the driver.
constexpr int kPasses = 400;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  platform::HeadlessScript script;
  std::string error;
  if (!script.parse(text, error)) {
    check(error.rfind("line ", 0) == 0);
    check(script.commands().empty());
    return 0;
  }
  check(error.empty());

  std::vector<ScriptCommand> played;
  std::string again;
  int previousLine = 0;
  for (const ScriptCommand& c : script.commands()) {
    check(c.line > previousLine);
    previousLine = c.line;
    check(c.count <= 0x7fffffffu);
    check(c.x >= -32768 && c.x <= 32767 && c.y >= -32768 && c.y <= 32767);
    if (c.kind == ScriptCommand::Kind::Shot) {
      check(!c.file.empty() && c.file.find('\n') == std::string::npos && c.file.find('#') == std::string::npos);
    } else {
      played.push_back(c);
    }
    again += lineOf(c) + "\n";
  }
  // Written out and read again: the same commands.
  platform::HeadlessScript reread;
  check(reread.parse(again, error));
  check(reread.commands().size() == script.commands().size());
  for (std::size_t i = 0; i < script.commands().size(); ++i) check(same(reread.commands()[i], script.commands()[i]));

  // The driver hands out the pen events in script order and one close.
  std::vector<platform::Event> expected;
  for (const ScriptCommand& c : played) {
    using K = platform::EventKind;
    switch (c.kind) {
      case ScriptCommand::Kind::Down: expected.push_back({K::PenDown, 0, c.x, c.y}); break;
      case ScriptCommand::Kind::Move: expected.push_back({K::PenMove, 0, c.x, c.y}); break;
      case ScriptCommand::Kind::Up: expected.push_back({K::PenUp, 0, c.x, c.y}); break;
      case ScriptCommand::Kind::Tap:
        expected.push_back({K::PenDown, 0, c.x, c.y});
        expected.push_back({K::PenUp, 0, c.x, c.y});
        break;
      case ScriptCommand::Kind::Key:
        expected.push_back({K::KeyDown, c.key, 0, 0});
        expected.push_back({K::KeyUp, c.key, 0, 0});
        break;
      case ScriptCommand::Kind::KeyDown: expected.push_back({K::KeyDown, c.key, 0, 0}); break;
      case ScriptCommand::Kind::KeyUp: expected.push_back({K::KeyUp, c.key, 0, 0}); break;
      case ScriptCommand::Kind::FocusOut: expected.push_back({K::FocusLost, 0, 0, 0}); break;
      case ScriptCommand::Kind::FocusIn: expected.push_back({K::FocusGained, 0, 0, 0}); break;
      default: break;
    }
    if (c.kind == ScriptCommand::Kind::Close) break;
  }
  platform::HeadlessConfig config;
  config.script = played;
  platform::HeadlessPlatform driver(std::move(config));
  std::size_t next = 0;
  bool closed = false;
  for (int pass = 0; pass < kPasses && !closed; ++pass) {
    platform::Event event;
    while (driver.pollEvent(event)) {
      check(!closed);
      if (event.kind == platform::EventKind::Activate) {
        check(event.value == 0 && next == expected.size());
        closed = true;
        continue;
      }
      check(next < expected.size());
      const platform::Event& want = expected[next++];
      check(event.kind == want.kind && event.value == want.value && event.x == want.x && event.y == want.y);
    }
    driver.gameFrameDone();
    driver.waitForEvent(11);
  }
  return 0;
}
