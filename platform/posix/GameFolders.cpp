// GameFolders: see GameFolders.h. Writability is asked of the kernel for
// the real user (access), so a folder the player cannot write is seen as
// such even when its mode bits would say otherwise; when it fails, errno
// says why.
#include "platform/posix/GameFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#ifndef KELO_INSTALLED_DATA
#define KELO_INSTALLED_DATA "../share/kelo"
#endif

namespace platform {

namespace {

bool holdsData(const std::filesystem::path& folder) {
  std::error_code error;
  return std::filesystem::exists(folder / "kelo.dat", error);
}

bool writable(const std::filesystem::path& folder) {
  return !folder.empty() && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

GameFolders::GameFolders(std::filesystem::path programFolder, bool chosen, std::filesystem::path installedData)
    : program_(std::move(programFolder)), installed_(std::move(installedData)), chosen_(chosen) {}

GameFolders::~GameFolders() {
  std::error_code ignored;
  if (!scratch_.empty()) std::filesystem::remove_all(scratch_, ignored);
}

std::filesystem::path GameFolders::defaultInstalledData() { return KELO_INSTALLED_DATA; }

std::filesystem::path GameFolders::dataFolder() const {
  if (holdsData(program_) || installed_.empty()) return program_;
  std::filesystem::path installed = (program_ / installed_).lexically_normal();
  if (holdsData(installed)) return installed;
  return program_;
}

std::filesystem::path GameFolders::userDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // The base directory rules ignore a relative value.
  if (xdg && *xdg == '/') return std::filesystem::path(xdg) / "kelo";
  std::filesystem::path home;
  if (const char* value = std::getenv("HOME"); value && *value) {
    home = value;
  } else if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) {
    home = entry->pw_dir;
  }
  if (home.empty()) return {};
  return home / ".local" / "share" / "kelo";
}

bool GameFolders::savesBesideProgram() const { return (chosen_ || holdsData(program_)) && writable(program_); }

std::filesystem::path GameFolders::instanceFolder() const {
  if (savesBesideProgram()) return program_;
  std::filesystem::path user = userDataFolder();
  return user.empty() ? program_ : user;
}

std::filesystem::path GameFolders::settingsFile() const {
  if (savesBesideProgram()) return program_ / "kelo.conf";
  const std::filesystem::path user = userDataFolder();
  return user.empty() ? user : user / "kelo.conf";
}

std::filesystem::path GameFolders::saveFolder() {
  if (apart_) {
    if (scratch_.empty()) {
      std::error_code error;
      std::string pattern = (std::filesystem::temp_directory_path(error) / "kelo-autoplay-XXXXXX").string();
      // Nowhere to make one: nothing is saved, which is as good.
      if (!error && ::mkdtemp(pattern.data())) scratch_ = pattern;
    }
    return scratch_;
  }
  if (savesBesideProgram()) return program_;
  std::filesystem::path user = userDataFolder();
  if (user.empty()) return {};
  std::error_code error;
  const bool made = std::filesystem::create_directories(user, error);
  if (error || !writable(user)) {
    const std::string why = error ? error.message() : std::strerror(errno);
    if (!told_) std::cerr << "kelo: cannot save in " << program_.string() << " or " << user.string() << ": " << why << "\n";
    told_ = true;
    return {};
  }
  // Said once, when the folder is made: after that the player knows.
  if (made && !told_) std::cerr << "kelo: saves go to " << user.string() << "\n";
  told_ = true;
  return user;
}

}  // namespace platform
