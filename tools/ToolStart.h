// ToolStart: how the command-line tools (kelo-archive, kelo-replay) take
// their first word. A leading "--" is dropped; "--help" or "-h" alone prints
// the usage, "--version" alone the tool's name and version; anything else
// goes on to the tool's own commands.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace toolstart {

// The exit status when the command line was answered here, else nothing:
// `args` (the words after the program's name) then holds the tool's own.
inline std::optional<int> answerHelpOrVersion(std::vector<std::string>& args, const char* tool, const char* usage,
                                              const char* version) {
  if (!args.empty() && args[0] == "--") args.erase(args.begin());
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::printf("%s", usage);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("%s %s\n", tool, version);
    return 0;
  }
  return std::nullopt;
}

}  // namespace toolstart
