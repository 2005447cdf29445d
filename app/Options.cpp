// Options: see Options.h.
#include "app/Options.h"

#include <cctype>
#include <charconv>

#include "platform/Platform.h"
#include "scores/ScoreServer.h"

namespace {

// The second field marks the options that take a value. Only help has a nonzero third field, 'h'.
constexpr platform::LongOption kOptions[] = {
    {"headless", false, 0}, {"script", true, 0},   {"home", true, 0},
    {"autoplay", false, 0}, {"replay", true, 0},  {"scale", true, 0},    {"portrait", false, 0},
    {"score-server", true, 0}, {"version", false, 0}, {"help", false, 'h'},
};

}  // namespace

bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
  // The options are reset first, so nothing from an earlier call remains. A false return may still
  // leave the options partly filled.
  options = Options{};
  std::vector<platform::FoundOption> found;
  if (!platform::readLongOptions(args, kOptions, found, error)) return false;
  // The found options are applied in order, so an option given twice keeps the value it was given
  // last.
  for (const platform::FoundOption& option : found) {
    const std::string& name = option.name;
    const std::string& text = option.value;
    if (name == "--headless") {
      options.headless = true;
    } else if (name == "--script") {
      options.script = text;
    } else if (name == "--home") {
      options.home = text;
    } else if (name == "--autoplay") {
      options.autoplay = true;
    } else if (name == "--replay") {
      // An empty value such as --replay= is refused here. --script and --home accept an empty
      // value, which leaves them as if not given.
      if (text.empty()) {
        error = "--replay takes the file of a recorded round";
        return false;
      }
      options.replay = text;
    } else if (name == "--scale") {
      int n = 0;
      // from_chars takes no leading space or plus sign, and end must reach the text's end. So "3x"
      // fails, 0 and 17 fall outside the range, and "4" gives 4.
      auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), n);
      if (text.empty() || status != std::errc() || end != text.data() + text.size() || n < 1 || n > 16) {
        error = "--scale takes a whole number from 1 to 16, not \"" + text + "\"";
        return false;
      }
      options.scale = n;
    } else if (name == "--portrait") {
      options.portrait = true;
    } else if (name == "--score-server") {
      // The value is stored before the check so that the message can quote it. On failure it is
      // left in the options.
      options.scoreServer = text;
      if (!isValidScoreServer(options.scoreServer)) {
        error = "--score-server takes HOST or HOST:PORT, not \"" + options.scoreServer + "\"";
        return false;
      }
    } else if (name == "--version") {
      options.version = true;
    } else if (name == "--help") {
      options.help = true;
    }
  }
  // The cross-checks run only after every option is read, so the order on the command line does
  // not matter.
  if (!options.headless && !options.script.empty()) {
    error = "--script needs --headless";
    return false;
  }
  if (options.autoplay && !options.replay.empty()) {
    error = "--replay and --autoplay do not go together";
    return false;
  }
  // A headless run without a script would run nothing and still save, in
  // the executable's folder; a replay runs by itself and saves nothing.
  if (options.headless && options.script.empty() && options.replay.empty() && !options.help && !options.version) {
    error = "--headless needs --script";
    return false;
  }
  // The first failing check wins. With --script and --home but no --headless, only the --script
  // message is given.
  if (!options.headless && !options.home.empty()) {
    error = "--home needs --headless";
    return false;
  }
  return true;
}

// KELO_VERSION is appended to a std::string, so it must expand to a C string.
std::string versionText() {
  return std::string("kelo ") + KELO_VERSION +
         "\n"
         "Copyright (c) 2026 the kelo developers\n"
         "License: MIT\n";
}

// The adjacent literals join into one string, which ends in a newline just as versionText's does.
std::string usageText() {
  return "usage: kelo [--headless] [--script FILE] [--home DIR] [--autoplay] [--replay FILE]\n"
         "            [--scale N] [--portrait] [--score-server HOST[:PORT]] [--version] [--help]\n"
         "\n"
         "  --headless             run without a window, driven by --script (which it needs,\n"
         "                         unless it shows a --replay)\n"
         "  --script FILE          headless commands, one a line (see kelo(6))\n"
         "  --home DIR             program folder of a headless run (kelo.dat, saves)\n"
         "  --autoplay             the game plays itself (in the window, without touching\n"
         "                         the player's saves)\n"
         "  --replay FILE          show a recorded round again, with its own frames and\n"
         "                         sounds; Space pauses, F or Right held runs it fast,\n"
         "                         Escape leaves; the player's saves are not touched\n"
         "  --scale N              whole-number window scale 1-16, lowered to fit the screen\n"
         "                         (default: the largest that fits, at least 2)\n"
         "  --portrait             show the picture in the handheld's own orientation,\n"
         "                         240 x 320 as stored: its words then read sideways\n"
         "  --score-server HOST[:PORT]  where high scores are exchanged\n"
         "  --version              print the version and exit\n"
         "  --help                 print this help and exit\n"
         "\n"
         "Options may be abbreviated while unambiguous; values follow a space or '='.\n"
         "In the window, F11 toggles full screen.\n"
         "Data is read from the program's folder, or from the installed share/kelo;\n"
         "saves stay beside a game that runs in place while that folder is writable,\n"
         "else they go to $XDG_DATA_HOME/kelo (~/.local/share/kelo).\n"
         "The keys, the files and the headless scripts are described in kelo(6).\n";
}
