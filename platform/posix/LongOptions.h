// LongOptions: the command line read the way GNU programs read theirs
// (getopt_long): "--scale=3" and "--scale 3", unambiguous abbreviations
// ("--port" for "--portrait"), and "--" ending the options. The caller
// gives its table of options and checks the values itself.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace platform {

struct LongOption {
  const char* name;  // without the leading "--"
  bool takesValue;
  char shortName;    // 0: none
};

struct FoundOption {
  std::string name;   // the option's full name, with "--"
  std::string value;  // empty for a switch
};

// Reads `args` (without the program name). False with a one-line `error`:
// an unknown or ambiguous option, a missing value, a value given to a
// switch, or an argument that is no option at all.
bool readLongOptions(const std::vector<std::string>& args, std::span<const LongOption> table,
                     std::vector<FoundOption>& found, std::string& error);

}  // namespace platform
