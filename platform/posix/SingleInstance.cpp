// SingleInstance: see SingleInstance.h. The socket lives in Linux's abstract
// namespace, so there is no socket file to clean up, no path length limit
// from a deep program folder, and the name is free again the moment its
// process ends, however it ends.
#include "platform/posix/SingleInstance.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstddef>
#include <cstring>

namespace platform {

namespace {

// Fills an abstract-namespace address; returns its length for bind/connect.
socklen_t makeAddress(const std::string& name, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // sun_path[0] stays 0: the abstract namespace.
  std::size_t length = std::min(name.size(), sizeof address.sun_path - 1);
  std::memcpy(address.sun_path + 1, name.data(), length);
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

// Knocks on the copy holding the name. True when that copy is the same
// user's game (or too busy to tell); false when the name is held by another
// user's process, which has no business blocking this player.
bool askToRaise(const std::string& name) {
  // Non-blocking: a hung first copy with a full backlog must not hang us too.
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return true;
  sockaddr_un address;
  socklen_t length = makeAddress(name, address);
  // The connection itself is the request; nothing needs to be sent.
  bool ours = true;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0) ours = peer.uid == ::getuid();
  }
  ::close(fd);
  return ours;
}

}  // namespace

SingleInstance::~SingleInstance() { release(); }

std::string SingleInstance::socketName(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(folder, error);
  if (error) canonical = folder;
  std::string text = canonical.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  // FNV-1a: the same name in every build of the game.
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char name[64];
  std::snprintf(name, sizeof name, "kelo-%u-%016llx", static_cast<unsigned>(::getuid()),
                static_cast<unsigned long long>(hash));
  return name;
}

bool SingleInstance::claim(const std::filesystem::path& folder) {
  release();
  const std::string name = socketName(folder);
  listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  // No local sockets at all: there is nothing another copy could share.
  if (listenFd_ < 0) return true;
  sockaddr_un address;
  socklen_t length = makeAddress(name, address);
  if (::bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    int error = errno;
    ::close(listenFd_);
    listenFd_ = -1;
    if (error == EADDRINUSE) return !askToRaise(name);
    // Any other refusal: run rather than refuse to start.
    return true;
  }
  // Without listening a later copy still steps aside; only the raise is lost.
  if (::listen(listenFd_, 4) != 0) return true;
  stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stopFd_ >= 0) {
    // The watcher takes no signal: they stay with the game's own thread,
    // whose event wait they interrupt.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    watcher_ = std::thread([this] { watch(); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  return true;
}

void SingleInstance::watch() {
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    bool knocked = false;
    for (;;) {
      int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) break;
      ::close(fd);
      knocked = true;
    }
    if (!knocked) continue;
    requested_.store(true);
    std::lock_guard<std::mutex> guard(wakeLock_);
    if (wake_) wake_();
  }
}

void SingleInstance::stopWatching() {
  if (watcher_.joinable()) {
    const uint64_t one = 1;
    (void)::write(stopFd_, &one, sizeof one);
    watcher_.join();
  }
  if (stopFd_ >= 0) ::close(stopFd_);
  stopFd_ = -1;
}

bool SingleInstance::takeRaiseRequest() { return requested_.exchange(false); }

void SingleInstance::onRaiseRequest(std::function<void()> wake) {
  std::lock_guard<std::mutex> guard(wakeLock_);
  wake_ = std::move(wake);
}

void SingleInstance::release() {
  stopWatching();
  if (listenFd_ >= 0) ::close(listenFd_);  // closing frees the name
  listenFd_ = -1;
  requested_.store(false);
}

}  // namespace platform
