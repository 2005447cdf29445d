// Platform: the shared defaults of the interface; see Platform.h.
#include "platform/Platform.h"

#include <iostream>

namespace platform {

void Platform::warn(const std::string& line) { std::cerr << "kelo: " << line << "\n"; }

}  // namespace platform
