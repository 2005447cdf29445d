// SettingsFile: see SettingsFile.h.
#include "platform/SettingsFile.h"

#include <span>

#include "platform/SaveFile.h"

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
  notPlain_.clear();
  // Read as the saves are: a pipe, a device or a folder at its name is
  // named, never opened, and a file of any length gives its first lines.
  SaveFileRead file = readSaveFile(file_, kLongestFile);
  if (file.kind == SaveFileRead::Kind::NotPlain) notPlain_ = file.why;
  if (file.kind != SaveFileRead::Kind::Read) return false;
  existed_ = true;
  std::string_view text(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines_.emplace_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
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
  if (!notPlain_.empty()) return notPlain_;
  const std::filesystem::path folder = file_.parent_path();
  std::error_code error;
  if (!folder.empty()) std::filesystem::create_directories(folder, error);
  if (error) return error.message();
  std::string text;
  // A file the game makes says what it is.
  if (!existed_) text = kHeading;
  for (const std::string& line : lines_) text += line + '\n';
  return replaceSaveFile(file_, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace platform
