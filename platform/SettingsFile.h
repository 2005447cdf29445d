// SettingsFile: kelo.conf, the few settings the game keeps between starts
// beside its saves: how the window was left (full screen, scale, size) and
// the score server. One "name = value" a line; "#" starts a comment line.
// The player may edit it while the game is not running: lines the game
// does not know are kept as they are when it writes the file again, and a
// value it cannot use is as good as none. It is replaced whole and
// atomically, like the saves, so a crash never leaves half a file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class SettingsFile {
 public:
  explicit SettingsFile(std::filesystem::path file = {}) : file_(std::move(file)) {}

  const std::filesystem::path& path() const { return file_; }
  // Reads the file's first 64 KiB without blocking; false (and nothing set)
  // when it is missing, unreadable or not a plain file.
  bool load();
  // The value of `name`, spaces around it taken off; none when not set.
  std::optional<std::string> get(std::string_view name) const;
  // Sets `name` (in its line if there is one, else in a new line at the end).
  void set(std::string_view name, const std::string& value);
  // Writes the file whole and atomically where its links lead, as the saves
  // are; the folder is made when missing. Empty when it was written, else
  // why not (never over what load() found is not a plain file).
  std::string save() const;

 private:
  std::filesystem::path file_;
  std::vector<std::string> lines_;  // the file's lines, values set in place
  bool existed_ = false;            // load() found the file: the game did not make it
  std::string notPlain_;            // load() found a pipe, a folder, ... there: why it is left alone
};

}  // namespace platform
