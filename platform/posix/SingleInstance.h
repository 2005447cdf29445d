// SingleInstance: makes sure each player runs only one copy of the game on
// a folder of saves (the platforms name the folder the saves go to, so two
// installed copies saving in one folder are one game). The first copy binds
// a local socket named after the user and the folder (binding is the lock,
// so not one file is opened before the answer) and listens on it; a later
// copy of the same user finds the name taken, knocks on that socket so the
// first copy raises its window, and steps aside. Another user's copy has a
// name of its own and runs; a name taken by another user's process blocks
// nobody. The name dies with its process, so a crash never leaves the
// folder blocked. A thread of its own waits on the socket, so asking for a
// raise request costs the game's loop no system call.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

class SingleInstance {
 public:
  SingleInstance() = default;
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True: this copy now owns the folder and takes raise requests (or runs
  // without them when another user's process holds the name). False:
  // another copy of this user owns it and has been asked to raise its window.
  bool claim(const std::filesystem::path& folder);
  // True when at least one raise request came since the last call; never
  // blocks.
  bool takeRaiseRequest();
  // Run on the watching thread whenever a raise request comes, so a loop
  // asleep in its event wait can be woken (null: nobody is told).
  void onRaiseRequest(std::function<void()> wake);
  // Gives the folder up (also done on destruction).
  void release();

  // The local socket's name for a folder: per user and per folder.
  static std::string socketName(const std::filesystem::path& folder);

 private:
  // The watching thread: waits on the socket and on stopFd_.
  void watch();
  void stopWatching();

  int listenFd_ = -1;  // the bound raise-request socket, non-blocking, while owned
  int stopFd_ = -1;    // an eventfd that ends the watch
  std::thread watcher_;
  std::atomic<bool> requested_{false};
  std::mutex wakeLock_;
  std::function<void()> wake_;  // guarded by wakeLock_
};

}  // namespace platform
