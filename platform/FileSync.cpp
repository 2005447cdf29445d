// Durable file replacement over POSIX fsync; see FileSync.h.
#include "platform/FileSync.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool syncDescriptor(int fd) {
  int result;
  // fsync is tried again only while a signal interrupts it (EINTR); any other error ends the loop
  // and gives false.
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool syncFolder(const std::filesystem::path& folder) {
  // An empty path stands for the current directory, so a file named without a folder still has its
  // entry flushed.
  const std::filesystem::path path = folder.empty() ? std::filesystem::path(".") : folder;
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  const bool synced = syncDescriptor(fd);
  ::close(fd);
  return synced;
}

}  // namespace platform
