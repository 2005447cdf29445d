// kelo's entry point: reads the command line and runs the program on the
// desktop, or headless under a script.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Program.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessScript.h"
#include "platform/sdl/SdlPlatform.h"
#include "scores/ScoreServer.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Options options;
  std::string error;
  if (!parseOptions(args, options, error)) {
    std::cerr << "kelo: " << error << "\nTry 'kelo --help'.\n";
    return 2;
  }
  if (options.help) {
    std::cout << usageText();
    return 0;
  }
  if (options.version) {
    std::cout << versionText();
    return 0;
  }
  options.checkData = true;
  // The score server: the command line wins over the environment.
  scoreServerFromEnvironment();
  if (!options.scoreServer.empty()) setScoreServer(options.scoreServer);
  if (options.headless) {
    platform::HeadlessConfig config;
    if (!options.script.empty()) {
      platform::HeadlessScript script;
      if (!script.load(options.script, error)) {
        std::cerr << "kelo: " << error << "\n";
        return 2;
      }
      config.script = script.commands();
    }
    if (!options.home.empty() && !std::filesystem::is_directory(options.home)) {
      std::cerr << "kelo: --home " << options.home << " is not a folder\n";
      return 2;
    }
    config.home = options.home;
    config.catchSignals = true;
    platform::HeadlessPlatform headless(std::move(config));
    int status = runProgram(headless, options);
    // A shot that could not be written fails the run.
    return headless.failed() && status == 0 ? 2 : status;
  }
  platform::SdlPlatform desktop(options.scale, options.portrait);
  // The game playing itself in the window is a show: its rounds and scores
  // are not the player's (a headless run keeps using the folder --home names).
  if (options.autoplay) desktop.keepSavesApart();
  return runProgram(desktop, options);
}
