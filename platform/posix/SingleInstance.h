// SingleInstance: makes sure only one copy of the game runs from a program
// folder. The first copy locks the folder itself (so not one file is opened
// before the answer) and listens on a local socket; a later copy finds the
// lock taken, knocks on that socket so the first copy raises its window, and
// steps aside. The lock dies with its process, so a crash never leaves the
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

  // True: this copy now owns the folder and takes raise requests. False:
  // another copy owns it and has been asked to raise its window.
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

  int folderFd_ = -1;  // the locked program folder, open while owned
  int listenFd_ = -1;  // the raise-request socket, non-blocking
  int stopFd_ = -1;    // an eventfd that ends the watch
  std::thread watcher_;
  std::atomic<bool> requested_{false};
  std::mutex wakeLock_;
  std::function<void()> wake_;  // guarded by wakeLock_
};

}  // namespace platform
