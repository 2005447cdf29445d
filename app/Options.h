// Options: the game's command line.
//   kelo [--headless] [--script FILE] [--home DIR] [--autoplay] [--replay FILE]
//        [--scale N] [--portrait] [--score-server HOST[:PORT]] [--version] [--help]
#pragma once

#include <string>
#include <vector>

struct Options {
  bool headless = false;    // no window: a script drives the run
  std::string script;       // the headless script
  std::string home;         // program folder of a headless run; empty: the executable's
  bool autoplay = false;    // the game plays itself
  std::string replay;       // a recorded round to show again; empty: play
  int scale = 0;            // whole-number window scale; 0: the largest that fits, at least 2
  bool portrait = false;    // show the canvas unturned
  std::string scoreServer;  // HOST or HOST:PORT; empty: the one in the settings
  bool version = false;
  bool help = false;
  // Not from the command line: the program's own entry sets it, so kelo.dat
  // is checked whole before the window opens (in-process tests of fixture
  // archives leave it off).
  bool checkData = false;
};

// Parses the arguments after the program name. False with a one-line
// `error` when an option is unknown, lacks its value or has a bad one.
bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

// The text --help prints.
std::string usageText();
// The text --version prints: the version, then the copyright and licence.
std::string versionText();
