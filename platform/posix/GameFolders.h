// GameFolders: where the game finds its data and keeps its saves on a
// Linux desktop. The data (kelo.dat, sound/) is read from the program
// folder when it is there (the build and a portable copy), else from the
// installed data folder, found relative to the executable so that a moved
// installation still finds it. The saves stay in the program folder while
// the player may write there and the game lives there (its kelo.dat is
// beside the executable, or the folder was named on purpose, as a headless
// --home), else they go to $XDG_DATA_HOME/kelo (~/.local/share/kelo), made
// when first needed and named on stderr when it is made. So an installed game never
// writes beside its executable, even in a prefix the player owns. A game
// that plays itself in the window (an attract run) keeps its saves apart,
// in a scratch folder of its own removed at the end: the player's saves are
// never touched by it.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

class GameFolders {
 public:
  // installedData: the data folder relative to the executable's folder
  // (e.g. "../share/kelo"); empty: there is no installed layout. chosen: the
  // program folder was named on purpose and holds the saves whatever else
  // it holds.
  explicit GameFolders(std::filesystem::path programFolder, bool chosen = false,
                       std::filesystem::path installedData = defaultInstalledData());
  ~GameFolders();
  GameFolders(const GameFolders&) = delete;
  GameFolders& operator=(const GameFolders&) = delete;

  // From now on the saves go to a scratch folder of this object's own
  // (made at the first save, removed with the object), not the player's.
  void keepSavesApart() { apart_ = true; }

  const std::filesystem::path& programFolder() const { return program_; }
  // The folder holding kelo.dat: the program folder when it holds one, else
  // the installed data folder when that does, else the program folder (so
  // that a missing file is named where it was looked for first).
  std::filesystem::path dataFolder() const;
  // The folder of the save files, decided again at every call; empty when
  // the player has no folder to write to at all.
  std::filesystem::path saveFolder();
  // The folder whose save files this copy would use, chosen as saveFolder()
  // chooses it but without making it or saying anything; the program
  // folder when the player has no folder of their own. Two copies with the
  // same one would overwrite each other's saves: they are one game.
  std::filesystem::path instanceFolder() const;

  // kelo.conf, the settings file, beside the saves (where they go or will
  // go); nothing is made to tell. Empty when there is nowhere to keep it.
  std::filesystem::path settingsFile() const;

  // $XDG_DATA_HOME/kelo, or $HOME/.local/share/kelo; empty without either.
  static std::filesystem::path userDataFolder();
  // The relative path the build was configured with.
  static std::filesystem::path defaultInstalledData();

 private:
  // The program folder is where the game lives and the player may write.
  bool savesBesideProgram() const;

  std::filesystem::path program_;    // the executable's folder
  std::filesystem::path installed_;  // relative to program_
  bool chosen_ = false;              // program_ was named on purpose
  bool told_ = false;                // the fallback was named on stderr
  bool apart_ = false;               // saves go to scratch_, not the player's folders
  std::filesystem::path scratch_;    // the scratch folder, once made
};

}  // namespace platform
