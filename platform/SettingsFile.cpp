// SettingsFile: see SettingsFile.h.
#include "platform/SettingsFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/FileSync.h"

namespace platform {

namespace {

constexpr std::size_t kLongestFile = 64 * 1024;  // a settings file is a few lines

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// The name of a "name = value" line; empty for a comment or anything else.
std::string_view nameOf(std::string_view line) {
  line = trimmed(line);
  if (line.empty() || line.front() == '#') return {};
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return {};
  return trimmed(line.substr(0, equals));
}

const char* const kHeading =
    "# kelo's settings, kept by the game (see kelo(6)): one NAME = VALUE a line.\n"
    "# Edit them while the game is not running; unknown lines are kept.\n";

}  // namespace

bool SettingsFile::load() {
  lines_.clear();
  existed_ = false;
  std::ifstream in(file_, std::ios::binary);
  if (!in.is_open()) return false;
  existed_ = true;
  std::string line;
  std::size_t read = 0;
  while (std::getline(in, line) && read < kLongestFile) {
    read += line.size() + 1;
    lines_.push_back(line);
  }
  return true;
}

std::optional<std::string> SettingsFile::get(std::string_view name) const {
  std::optional<std::string> value;
  // The last line of a name counts, as a later line overrides an earlier one.
  for (const std::string& line : lines_) {
    if (nameOf(line) != name) continue;
    value = std::string(trimmed(std::string_view(line).substr(line.find('=') + 1)));
  }
  return value;
}

void SettingsFile::set(std::string_view name, const std::string& value) {
  const std::string line = std::string(name) + " = " + value;
  std::string* last = nullptr;
  for (std::string& existing : lines_)
    if (nameOf(existing) == name) last = &existing;
  if (last) {
    *last = line;
  } else {
    lines_.push_back(line);
  }
}

std::string SettingsFile::save() const {
  if (file_.empty()) return "there is no settings file";
  const std::filesystem::path folder = file_.parent_path();
  std::error_code error;
  if (!folder.empty()) std::filesystem::create_directories(folder, error);
  if (error) return error.message();
  std::filesystem::path temp = file_;
  temp += ".tmp";
  bool written = false;
  {
    errno = 0;
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out.is_open()) return errno ? std::strerror(errno) : "cannot create " + temp.string();
    // A file the game makes says what it is.
    if (!existed_) out << kHeading;
    for (const std::string& line : lines_) out << line << '\n';
    out.close();
    written = !out.fail();
  }
  std::error_code ignored;
  if (!written || !syncFile(temp)) {
    std::filesystem::remove(temp, ignored);
    return "the file could not be written whole";
  }
  std::filesystem::rename(temp, file_, error);
  if (error) {
    std::filesystem::remove(temp, ignored);
    return error.message();
  }
  syncFolder(folder.empty() ? std::filesystem::path(".") : folder);
  return {};
}

}  // namespace platform
