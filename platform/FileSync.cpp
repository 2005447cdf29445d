// syncFile: the disk flush behind the atomic replacement of save files.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Platform.h"

namespace platform {

bool syncFile(const std::filesystem::path& path) {
  // Read-only is enough for fsync, and also opens a folder.
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  int result;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  ::close(fd);
  return result == 0;
}

}  // namespace platform
