// Durable file replacement: push a written file, and then the folder entry
// that renamed it into place, to the disk, so a save that has returned
// survives a crash or a power cut. The standard library has no such call.
#pragma once

#include <filesystem>

namespace platform {

// Flushes an open file's data and size to the disk; false when it cannot.
bool syncDescriptor(int fd);
// Flushes the folder's entries (a rename into it) to the disk.
bool syncFolder(const std::filesystem::path& folder);

}  // namespace platform
