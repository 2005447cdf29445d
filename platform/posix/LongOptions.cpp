// LongOptions: see LongOptions.h. getopt_long keeps its place in globals;
// they are reset before each reading, so the parser can be used again (by
// tests, or by one process reading several command lines).
#include "platform/posix/LongOptions.h"

#include <getopt.h>

#include <cstring>

namespace platform {

namespace {

// The table's options whose name starts with `typed` (without "--" and
// without any "=value").
std::vector<const LongOption*> matches(std::span<const LongOption> table, const std::string& typed) {
  std::vector<const LongOption*> out;
  for (const LongOption& option : table) {
    if (typed == option.name) return {&option};
    if (std::strncmp(option.name, typed.c_str(), typed.size()) == 0) out.push_back(&option);
  }
  return out;
}

// Why getopt refused the argument at `text`, in our own words.
std::string refusal(std::span<const LongOption> table, const std::string& text, bool missingValue) {
  if (text.rfind("--", 0) != 0 || text.size() == 2) {
    if (text.size() == 2 && text[0] == '-' && text[1] != '-') {
      for (const LongOption& option : table)
        if (option.shortName == text[1] && missingValue) return "-" + std::string(1, text[1]) + " needs a value";
    }
    return "unknown option \"" + text + "\"";
  }
  std::string typed = text.substr(2);
  std::size_t equals = typed.find('=');
  bool withValue = equals != std::string::npos;
  if (withValue) typed.resize(equals);
  std::vector<const LongOption*> candidates = matches(table, typed);
  if (candidates.empty()) return "unknown option \"" + text + "\"";
  if (candidates.size() > 1) {
    std::string names;
    for (const LongOption* option : candidates) names += (names.empty() ? "--" : ", --") + std::string(option->name);
    return "option \"--" + typed + "\" is ambiguous (" + names + ")";
  }
  const std::string full = "--" + std::string(candidates.front()->name);
  if (missingValue || candidates.front()->takesValue) return full + " needs a value";
  if (withValue) return full + " takes no value";
  return "unknown option \"" + text + "\"";
}

}  // namespace

bool readLongOptions(const std::vector<std::string>& args, std::span<const LongOption> table,
                     std::vector<FoundOption>& found, std::string& error) {
  found.clear();
  std::vector<std::string> copies;
  copies.reserve(args.size() + 1);
  copies.push_back("kelo");
  copies.insert(copies.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // "+": stop at the first argument that is no option instead of moving it
  // (there are none to take); ":": a missing value is told apart.
  std::string shortNames = "+:";
  std::vector<option> longs;
  // Each option answers with a value of its own: glibc takes an
  // abbreviation of several options that answer alike for the first.
  constexpr int kFirstValue = 256;
  for (const LongOption& entry : table) {
    longs.push_back({entry.name, entry.takesValue ? required_argument : no_argument, nullptr,
                     kFirstValue + static_cast<int>(longs.size())});
    if (entry.shortName) {
      shortNames += entry.shortName;
      if (entry.takesValue) shortNames += ':';
    }
  }
  longs.push_back({nullptr, 0, nullptr, 0});

  optind = 0;  // a full restart of getopt's own state
  opterr = 0;  // the refusals are ours to word
  const int argc = static_cast<int>(copies.size());
  for (;;) {
    int previous = optind == 0 ? 1 : optind;
    int result = getopt_long(argc, argv.data(), shortNames.c_str(), longs.data(), nullptr);
    if (result == -1) break;
    if (result == '?' || result == ':') {
      // The refused argument is the last one getopt stepped over.
      int at = optind > previous ? optind - 1 : previous;
      if (at >= argc) at = argc - 1;
      error = refusal(table, copies[static_cast<std::size_t>(at)], result == ':');
      return false;
    }
    const LongOption* entry = nullptr;
    if (result >= kFirstValue && result < kFirstValue + static_cast<int>(table.size())) {
      entry = &table[static_cast<std::size_t>(result - kFirstValue)];
    } else {
      for (const LongOption& option : table)
        if (option.shortName == result) entry = &option;
    }
    if (!entry) {
      error = "unknown option \"" + copies[static_cast<std::size_t>(previous)] + "\"";
      return false;
    }
    found.push_back({"--" + std::string(entry->name), entry->takesValue && optarg ? optarg : ""});
  }
  if (optind < argc) {
    // No operands: a word on its own is a mistake, before "--" or after it.
    error = "unexpected argument \"" + copies[static_cast<std::size_t>(optind)] + "\"";
    if (copies[static_cast<std::size_t>(optind - 1)] != "--")
      error = "unknown option \"" + copies[static_cast<std::size_t>(optind)] + "\"";
    return false;
  }
  return true;
}

}  // namespace platform
