// Options: see Options.h.
#include "app/Options.h"

#include <cctype>
#include <charconv>

#include "scores/ScoreServer.h"

bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
  options = Options{};
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--script") {
      if (!value(options.script)) return false;
    } else if (arg == "--home") {
      if (!value(options.home)) return false;
    } else if (arg == "--autoplay") {
      options.autoplay = true;
    } else if (arg == "--scale") {
      std::string text;
      if (!value(text)) return false;
      int n = 0;
      auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), n);
      if (text.empty() || status != std::errc() || end != text.data() + text.size() || n < 1 || n > 16) {
        error = "--scale takes a whole number from 1 to 16, not \"" + text + "\"";
        return false;
      }
      options.scale = n;
    } else if (arg == "--portrait") {
      options.portrait = true;
    } else if (arg == "--score-server") {
      if (!value(options.scoreServer)) return false;
      if (!isValidScoreServer(options.scoreServer)) {
        error = "--score-server takes HOST or HOST:PORT, not \"" + options.scoreServer + "\"";
        return false;
      }
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else {
      error = "unknown option \"" + arg + "\"";
      return false;
    }
  }
  if (!options.headless && !options.script.empty()) {
    error = "--script needs --headless";
    return false;
  }
  if (!options.headless && !options.home.empty()) {
    error = "--home needs --headless";
    return false;
  }
  return true;
}

std::string usageText() {
  return "usage: kelo [--headless] [--script FILE] [--home DIR] [--autoplay] [--scale N]\n"
         "            [--portrait] [--score-server HOST[:PORT]] [--version] [--help]\n"
         "\n"
         "  --headless             run without a window, driven by --script\n"
         "  --script FILE          headless commands, one a line (see README.md)\n"
         "  --home DIR             program folder of a headless run (kelo.dat, saves)\n"
         "  --autoplay             the game plays itself\n"
         "  --scale N              whole-number window scale (default: the largest that fits)\n"
         "  --portrait             show the board upright instead of turned for landscape\n"
         "  --score-server HOST[:PORT]  where high scores are exchanged\n"
         "  --version              print the version and exit\n"
         "  --help                 print this help and exit\n"
         "\n"
         "In the window, F11 toggles full screen.\n";
}
