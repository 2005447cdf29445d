// HeadlessScript: see HeadlessScript.h.
#include "platform/headless/HeadlessScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/Platform.h"

namespace platform {

namespace {

// Whole-word integer in [low, high]; no sign games, no trailing junk.
bool parseNumber(const std::string& word, long long low, long long high, long long& value) {
  // The pointers bound the word itself, so `next == end` below proves that nothing trails the
  // number; for example "5x" stops at 'x' and fails.
  const char* begin = word.data();
  const char* end = word.data() + word.size();
  // One optional sign: "+5" is 5, "+-5" is nothing.
  if (begin != end && *begin == '+') {
    ++begin;
    if (begin != end && *begin == '-') return false;
  }
  // A value too big for long long gives result_out_of_range and fails here, before the range
  // check.
  auto [next, status] = std::from_chars(begin, end, value);
  return status == std::errc() && next == end && begin != end && value >= low && value <= high;
}

// Strips spaces, tabs and carriage returns (getline leaves the '\r' of a CRLF line). A blank line
// gives an empty string; for example "  ab \r" keeps positions 2 to 3, so "ab".
std::string trim(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Longest wait or sleep: the virtual clock compares times by their signed
// difference, so one step must stay below half its range.
constexpr long long kLongest = 0x7fffffff;
// Pen positions travel as signed 16-bit window coordinates.
constexpr long long kPenLow = -32768;
constexpr long long kPenHigh = 32767;

}  // namespace

// Case-insensitive: "ESC", "Esc" and "esc" all match. The cast to unsigned char keeps std::tolower
// defined for bytes above 127. Returns Key::None as an int when nothing matches, which parse
// reports as an unknown key.
int scriptKey(const std::string& name) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  struct Named {
    const char* name;
    Key key;
  };
  static constexpr Named kNames[] = {
      {"esc", Key::Escape},       {"escape", Key::Escape},       {"enter", Key::Enter},   {"return", Key::Enter},
      {"space", Key::Space},      {"up", Key::Up},               {"down", Key::Down},     {"left", Key::Left},
      {"right", Key::Right},      {"pause", Key::Pause},         {"backspace", Key::Backspace},
      {"period", Key::Period},    {"underscore", Key::Underscore}, {"ctrl+q", Key::Quit},
  };
  // The named entries are checked before the one-character rule.
  for (const Named& named : kNames)
    if (lower == named.name) return static_cast<int>(named.key);
  // Only a name of exactly one character reaches letterKey.
  if (lower.size() == 1) return static_cast<int>(letterKey(lower[0]));
  return static_cast<int>(Key::None);
}

bool HeadlessScript::load(const std::filesystem::path& file, std::string& error) {
  // Read in binary, so the bytes reach parse unchanged; trim drops any '\r' later.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read script " + file.string();
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!parse(text.str(), error)) {
    // The message becomes "FILE, line N: problem: text".
    error = file.string() + ", " + error;
    return false;
  }
  return true;
}

bool HeadlessScript::parse(const std::string& text, std::string& error) {
  // Cleared at the start, and again in `fail`, so after an error commands() is empty, never half a
  // script.
  commands_.clear();
  std::istringstream lines(text);
  std::string raw;
  int lineNumber = 0;
  while (std::getline(lines, raw)) {
    // Counted before blank and comment lines are skipped, so the numbers match the file's own
    // lines.
    ++lineNumber;
    std::string line = raw;
    // A '#' anywhere ends the line, including inside a shot's file name.
    if (std::size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    line = trim(line);
    if (line.empty()) continue;

    std::istringstream words(line);
    std::string name;
    words >> name;
    std::vector<std::string> args;
    for (std::string word; words >> word;) args.push_back(word);

    auto fail = [&](const std::string& problem) {
      // The message quotes the raw line, comment included, so the user sees what they typed.
      error = "line " + std::to_string(lineNumber) + ": " + problem + ": " + trim(raw);
      commands_.clear();
      return false;
    };

    ScriptCommand command;
    command.line = lineNumber;
    long long a = 0, b = 0;
    if (name == "wait" || name == "sleep") {
      command.kind = name == "wait" ? ScriptCommand::Kind::Wait : ScriptCommand::Kind::Sleep;
      if (args.size() != 1) return fail(name + " takes one number");
      // The low bound 0 rejects "wait -1"; the high bound keeps the value within uint32_t.
      if (!parseNumber(args[0], 0, kLongest, a)) return fail("not a count from 0 to 2147483647: " + args[0]);
      command.count = static_cast<uint32_t>(a);
    } else if (name == "down" || name == "move" || name == "up" || name == "tap") {
      command.kind = name == "down"   ? ScriptCommand::Kind::Down
                     : name == "move" ? ScriptCommand::Kind::Move
                     : name == "up"   ? ScriptCommand::Kind::Up
                                      : ScriptCommand::Kind::Tap;
      if (args.size() != 2) return fail(name + " takes two numbers, X and Y");
      // Both coordinates must fit in a signed 16-bit range, for example -32768 to 32767.
      if (!parseNumber(args[0], kPenLow, kPenHigh, a)) return fail("not a pixel position: " + args[0]);
      if (!parseNumber(args[1], kPenLow, kPenHigh, b)) return fail("not a pixel position: " + args[1]);
      command.x = static_cast<int>(a);
      command.y = static_cast<int>(b);
    } else if (name == "key" || name == "keydown" || name == "keyup") {
      command.kind = name == "key"       ? ScriptCommand::Kind::Key
                     : name == "keydown" ? ScriptCommand::Kind::KeyDown
                                         : ScriptCommand::Kind::KeyUp;
      if (args.size() != 1) return fail(name + " takes one key name");
      command.key = scriptKey(args[0]);
      if (command.key == static_cast<int>(Key::None)) return fail("unknown key \"" + args[0] + "\"");
    } else if (name == "shot") {
      command.kind = ScriptCommand::Kind::Shot;
      // The rest of the line is the file name, so names may hold blanks.
      command.file = trim(line.substr(name.size()));
      if (command.file.empty()) return fail("shot needs a file name");
    } else if (name == "focus") {
      // Checked before the kind is set, since the single word picks the kind.
      if (args.size() != 1 || (args[0] != "out" && args[0] != "in")) return fail("focus takes out or in");
      command.kind = args[0] == "out" ? ScriptCommand::Kind::FocusOut : ScriptCommand::Kind::FocusIn;
    } else if (name == "close") {
      command.kind = ScriptCommand::Kind::Close;
      if (!args.empty()) return fail("close takes nothing");
    } else {
      return fail("unknown command \"" + name + "\"");
    }
    // Only a line that passed every check is kept.
    commands_.push_back(std::move(command));
  }
  return true;
}

}  // namespace platform
