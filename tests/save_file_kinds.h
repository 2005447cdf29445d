// Test support for the save files: the things that can stand where a save
// file is expected (a plain file, nothing, links to a plain file in another
// folder, to nowhere and to a device, a named pipe, a folder, a huge sparse
// file), and a guard that runs a piece of the game in a child process with
// a time limit and a cap on the memory it may add, so that a hang or a read
// without end fails the test instead of stopping it or the machine.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/scratch_folder.h"

namespace savekinds {

enum class Kind {
  Plain,        // a plain file holding the bytes
  Missing,      // nothing at all
  LinkToPlain,  // a symbolic link to a plain file with the bytes in another folder
  LinkToNowhere,  // a symbolic link to a file not yet made in another folder
  LinkToZero,   // a symbolic link to /dev/zero
  Pipe,         // a named pipe nobody writes to
  Folder,       // a folder
  HugeSparse,   // the bytes, then zeros up to 300 MB, taking no room on the disk
};

inline const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::Plain: return "a plain file";
    case Kind::Missing: return "nothing";
    case Kind::LinkToPlain: return "a link to a plain file in another folder";
    case Kind::LinkToNowhere: return "a link to a file not yet made";
    case Kind::LinkToZero: return "a link to /dev/zero";
    case Kind::Pipe: return "a named pipe";
    case Kind::Folder: return "a folder";
    case Kind::HugeSparse: return "a 300 MB sparse file";
  }
  return "?";
}

constexpr std::uintmax_t kHugeSize = 300u << 20;

// A folder of its own for one test, removed with everything in it.
using Scratch = testfs::ScratchFolder;

inline std::vector<uint8_t> readAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeAll(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> randomBytes(std::size_t size, uint32_t seed) {
  std::mt19937 generator(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(generator());
  return bytes;
}

// Where the bytes of a link's target live: a folder of their own, as a
// synced folder beside the save folder would be.
inline std::filesystem::path linkTarget(const std::filesystem::path& elsewhere) { return elsewhere / "synced.sav"; }

// Puts `kind` at `file`; a link's target goes into `elsewhere`.
inline void make(Kind kind, const std::filesystem::path& file, const std::vector<uint8_t>& bytes,
                 const std::filesystem::path& elsewhere) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  fs::remove_all(file, ignored);
  switch (kind) {
    case Kind::Plain:
      writeAll(file, bytes);
      break;
    case Kind::Missing:
      break;
    case Kind::LinkToPlain:
      writeAll(linkTarget(elsewhere), bytes);
      fs::create_symlink(linkTarget(elsewhere), file);
      break;
    case Kind::LinkToNowhere:
      fs::remove(linkTarget(elsewhere), ignored);
      fs::create_symlink(linkTarget(elsewhere), file);
      break;
    case Kind::LinkToZero:
      fs::create_symlink("/dev/zero", file);
      break;
    case Kind::Pipe:
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
      break;
    case Kind::Folder:
      fs::create_directory(file);
      break;
    case Kind::HugeSparse:
      writeAll(file, bytes);
      fs::resize_file(file, kHugeSize);
      break;
  }
}

inline bool isLink(Kind kind) {
  return kind == Kind::LinkToPlain || kind == Kind::LinkToNowhere || kind == Kind::LinkToZero;
}

// Where the bytes of `kind` at `file` live: the link's target or the file.
inline std::filesystem::path holder(Kind kind, const std::filesystem::path& file,
                                    const std::filesystem::path& elsewhere) {
  if (kind == Kind::LinkToZero) return "/dev/zero";
  return isLink(kind) ? linkTarget(elsewhere) : file;
}

// No temporary file of a save is left in the folder.
inline bool noTemporaries(const std::filesystem::path& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".tmp") return false;
  }
  return true;
}

inline bool isPipe(const std::filesystem::path& file) {
  struct stat st {};
  return ::lstat(file.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// Runs `work` in a child process that is ended after `seconds` and may map
// at most `extraMb` more memory than it has at the start: success when the
// work returns.
inline ::testing::AssertionResult withinLimits(const std::function<void()>& work, unsigned seconds = 30,
                                               std::size_t extraMb = 512) {
  std::size_t mappedKb = 0;
  {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("VmSize:", 0) == 0) mappedKb = std::stoull(line.substr(7));
    }
  }
  const pid_t child = ::fork();
  if (child < 0) return ::testing::AssertionFailure() << "cannot fork";
  if (child == 0) {
    const rlim_t cap = static_cast<rlim_t>(mappedKb + extraMb * 1024) * 1024;
    const rlimit limit{cap, cap};
    ::setrlimit(RLIMIT_AS, &limit);
    ::alarm(seconds);
    work();
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return ::testing::AssertionFailure() << "lost the child";
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ::testing::AssertionSuccess();
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
    return ::testing::AssertionFailure() << "still running after " << seconds << " s: it hangs";
  }
  return ::testing::AssertionFailure() << "ended badly (status " << status
                                       << "): it ran out of memory or crashed";
}

}  // namespace savekinds
