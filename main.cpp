// kelo's entry point: reads the command line and runs the program on the
// desktop, or headless under a script.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Program.h"
#include "app/ReplayPlayback.h"
#include "platform/SettingsFile.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessScript.h"
#include "platform/sdl/SdlPlatform.h"
#include "scores/ScoreServer.h"

namespace {

// The score server: the command line wins over the environment, which wins
// over the settings file; with none of them there is none.
void chooseScoreServer(const Options& options, const std::filesystem::path& settingsFile) {
  clearScoreServer();
  platform::SettingsFile settings(settingsFile);
  if (!settingsFile.empty() && settings.load()) {
    if (std::optional<std::string> server = settings.get("score-server"); server && !server->empty()) {
      if (!setScoreServer(*server))
        std::cerr << "kelo: " << settingsFile.string() << ": score-server takes HOST or HOST:PORT, not \""
                  << *server << "\"; none is used\n";
    }
  }
  scoreServerFromEnvironment();
  if (!options.scoreServer.empty()) setScoreServer(options.scoreServer);
}

}  // namespace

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
  const bool showingReplay = !options.replay.empty();
  if (showingReplay) {
    // A damaged or forged round is refused before anything opens.
    ReplayFile replay;
    if (!ReplayPlayback::load(options.replay, replay, error)) {
      std::cerr << "kelo: " << options.replay << ": " << error << "\n";
      return 1;
    }
  }
  if (options.headless) {
    // A headless run keeps its settings in its program folder.
    const std::filesystem::path home =
        options.home.empty() ? std::filesystem::read_symlink("/proc/self/exe").parent_path()
                             : std::filesystem::path(options.home);
    // A round shown again exchanges nothing.
    if (showingReplay) {
      clearScoreServer();
    } else {
      chooseScoreServer(options, home / "kelo.conf");
    }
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
    // A round shown again runs to its own end (a script's end does not
    // close it) and writes nothing into the program folder.
    config.closeAtScriptEnd = !showingReplay;
    config.keepSavesApart = showingReplay;
    platform::HeadlessPlatform headless(std::move(config));
    int status = runProgram(headless, options);
    // A shot that could not be written fails the run.
    return headless.failed() && status == 0 ? 2 : status;
  }
  platform::SdlPlatform desktop(options.scale, options.portrait);
  desktop.setSaveOnDisplayLoss(saveOnDisplayLoss);
  if (showingReplay) {
    clearScoreServer();
  } else {
    chooseScoreServer(options, desktop.settingsFile());
  }
  // The game playing itself in the window, or a recorded round shown
  // again, is a show: its rounds and scores are not the player's (a
  // headless run keeps using the folder --home names, unless it shows a
  // replay).
  if (options.autoplay || showingReplay) desktop.keepSavesApart();
  return runProgram(desktop, options);
}
