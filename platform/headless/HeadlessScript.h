// HeadlessScript: the commands that drive a headless run, one a line
// (`#` starts a comment): wait N, sleep MS, down/move/up/tap X Y, shot FILE,
// close, focus out / focus in (the window loses or regains the focus). The whole script is checked before the run starts, so a typo never
// leaves a half-played session behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct ScriptCommand {
  enum class Kind { Wait, Sleep, Down, Move, Up, Tap, Shot, Close, FocusOut, FocusIn };
  Kind kind = Kind::Close;
  int line = 0;        // 1-based line in the script, for messages
  uint32_t count = 0;  // frames (wait) or milliseconds (sleep)
  int x = 0;           // canvas pixel for the pen commands
  int y = 0;
  std::string file;    // PNG to write (shot)
};

class HeadlessScript {
 public:
  // Reads a script; false with `error` naming the file and line.
  bool load(const std::filesystem::path& file, std::string& error);
  // Parses script text; false with `error` naming the line.
  bool parse(const std::string& text, std::string& error);

  const std::vector<ScriptCommand>& commands() const { return commands_; }

 private:
  std::vector<ScriptCommand> commands_;  // in script order
};

}  // namespace platform
