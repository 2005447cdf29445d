// Platform: the shared defaults of the interface; see Platform.h.
#include "platform/Platform.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

namespace platform {

// Each warning is one line on standard error, prefixed with the program name.
void Platform::warn(const std::string& line) { std::cerr << "kelo: " << line << "\n"; }

std::string Platform::loginName() {
  // LOGNAME is tried first, then USER, each skipped when unset or empty. After both, the password
  // entry of the real user id is used.
  for (const char* variable : {"LOGNAME", "USER"}) {
    if (const char* value = std::getenv(variable); value != nullptr && *value != 0) return value;
  }
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr) return entry->pw_name;
  return {};
}

}  // namespace platform
