// SaveFile: see SaveFile.h. What stands at a name is looked at (stat) before
// anything is opened, because merely opening some things blocks (a named
// pipe nobody writes to) or does something (a device); what is opened is
// opened without blocking and looked at again, in case it was swapped.
#include "platform/SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/FileSync.h"

namespace platform {

namespace {

// Symbolic links followed before the chain is taken for a loop (the
// kernel's own limit).
constexpr int kMaxLinks = 40;

std::string notPlain(mode_t mode) {
  const char* what = S_ISDIR(mode)    ? "a folder"
                     : S_ISFIFO(mode) ? "a named pipe"
                     : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                     : S_ISSOCK(mode) ? "a socket"
                                      : "something";
  return std::string("it is ") + what + ", not a plain file";
}

int openRetrying(const std::filesystem::path& path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool writeAll(int fd, std::span<const uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Removes a temporary file a killed save left behind, whatever it has
// become since: it is never opened, and a link in its place is never
// followed. A folder of that name is left to make the save fail.
void removeLeftover(const std::filesystem::path& temporary) {
  struct stat st {};
  if (::lstat(temporary.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(temporary.c_str());
}

}  // namespace

SaveFileRead readSaveFile(const std::filesystem::path& file, std::size_t limit, bool forWriting) {
  SaveFileRead result;
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    if (errno == ENOENT) return result;
    result.kind = SaveFileRead::Kind::Failed;
    result.why = std::strerror(errno);
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    result.kind = SaveFileRead::Kind::NotPlain;
    result.why = notPlain(st.st_mode);
    return result;
  }
  const int fd = openRetrying(file, (forWriting ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    result.kind = errno == ENOENT ? SaveFileRead::Kind::Missing : SaveFileRead::Kind::Failed;
    result.why = std::strerror(errno);
    return result;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    result.kind = SaveFileRead::Kind::NotPlain;
    result.why = notPlain(st.st_mode);
    return result;
  }
  result.kind = SaveFileRead::Kind::Read;
  result.size = static_cast<uint64_t>(st.st_size);
  result.bytes.reserve(static_cast<std::size_t>(std::min<uint64_t>(limit, result.size)));
  uint8_t buffer[4096];
  while (result.bytes.size() < limit) {
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - result.bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.readError = true;
      break;
    }
    if (n == 0) break;
    result.bytes.insert(result.bytes.end(), buffer, buffer + n);
  }
  // A file that grew while it was read is as long as what was read.
  result.size = std::max<uint64_t>(result.size, result.bytes.size());
  ::close(fd);
  return result;
}

std::filesystem::path resolveSaveFile(const std::filesystem::path& file, std::string& why) {
  std::filesystem::path at = file;
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) {
      // Nothing there yet: this is where the file is to be made.
      if (errno == ENOENT) return at;
      why = std::strerror(errno);
      return {};
    }
    if (!S_ISLNK(st.st_mode)) return at;
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(at, error);
    if (error) {
      why = error.message();
      return {};
    }
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  why = std::strerror(ELOOP);
  return {};
}

std::string replaceSaveFile(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
  std::string why;
  const std::filesystem::path target = resolveSaveFile(file, why);
  if (target.empty()) return why;
  mode_t mode = 0666;
  bool existed = false;
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return notPlain(st.st_mode);
    mode = st.st_mode & 07777;
    existed = true;
  } else if (errno != ENOENT) {
    return std::strerror(errno);
  }

  // Written beside the file it replaces, so the rename stays within one
  // folder and one file system.
  std::filesystem::path temporary = target;
  temporary += ".tmp";
  removeLeftover(temporary);
  const int fd = openRetrying(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
  if (fd < 0) return "cannot make " + temporary.string() + ": " + std::strerror(errno);
  // The new file keeps the permissions the player gave the old one,
  // whatever the umask says.
  if (existed) (void)::fchmod(fd, mode);
  bool written = writeAll(fd, bytes) && syncDescriptor(fd);
  int error = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    ::unlink(temporary.c_str());
    return std::string("the new file could not be written whole: ") + std::strerror(error);
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    error = errno;
    ::unlink(temporary.c_str());
    return std::strerror(error);
  }
  // The rename itself reaches the disk with the folder.
  syncFolder(target.parent_path());
  return {};
}

std::string createSaveFile(const std::filesystem::path& file) {
  std::string why;
  const std::filesystem::path target = resolveSaveFile(file, why);
  if (target.empty()) return why;
  const int fd = openRetrying(target, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK, 0666);
  if (fd >= 0) {
    ::close(fd);
    return {};
  }
  const int error = errno;
  struct stat st {};
  if (error == EEXIST && ::lstat(target.c_str(), &st) == 0) return S_ISREG(st.st_mode) ? "" : notPlain(st.st_mode);
  return std::strerror(error);
}

std::filesystem::path keepSaveFileAs(const std::filesystem::path& file, const char* suffix,
                                     std::span<const uint8_t> bytesRead) {
  std::string why;
  const std::filesystem::path target = resolveSaveFile(file, why);
  if (target.empty()) return {};
  std::filesystem::path kept = target;
  kept += suffix;
  removeLeftover(kept);
  // A second name for the very bytes, whatever their length: the saves
  // that follow replace the file by a rename and never write into it.
  if (::link(target.c_str(), kept.c_str()) == 0) return kept;
  // A file system without hard links: a copy of what was read.
  if (replaceSaveFile(kept, bytesRead).empty()) return kept;
  return {};
}

}  // namespace platform
