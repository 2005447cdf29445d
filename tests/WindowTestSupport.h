// Helpers for tests that run the built game as a real process in a real
// window: a private X server (optionally with a window manager on it, as a
// desktop has), a child process with its own environment, and the
// environment a windowed child gets.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace windowtest {

using Clock = std::chrono::steady_clock;

// A private X server for the windows of a test; its display number is
// chosen by the server itself, so parallel runs never meet. With a window
// manager, openbox runs on it too (as on a desktop, it decides the
// windows' frames, sizes and full screen).
class Xvfb {
 public:
  explicit Xvfb(bool windowManager = false, const std::string& screen = "1280x1024x24") {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(pipeFds[0]);
      quiet();
      const std::string fd = std::to_string(pipeFds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", screen.c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipeFds[1]);
    std::string number;
    char c;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipeFds[0]);
    if (!number.empty()) display_ = ":" + number;
    if (windowManager && !display_.empty()) startWindowManager();
  }
  ~Xvfb() { stop(); }
  // Ends the window manager and the server: every client's connection to
  // the server is gone.
  void stop() {
    for (pid_t* pid : {&wm_, &pid_}) {
      if (*pid > 0) {
        ::kill(*pid, SIGTERM);
        waitpid(*pid, nullptr, 0);
        *pid = -1;
      }
    }
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  const std::string& display() const { return display_; }
  // True when the window manager asked for runs (it has taken the screen
  // and finished its start).
  bool managed() const { return managed_; }

 private:
  static void quiet() {
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
    }
  }
  void startWindowManager() {
    // Openbox runs its --startup command once it manages the screen
    // fully: the windows already there taken and its event loop next.
    // Holding WM_S0 alone is not enough: a window mapped while the rest
    // of its start runs (its theme, its menus) may never be managed, and
    // it stays unmapped with the game waiting for it.
    const std::filesystem::path ready =
        std::filesystem::temp_directory_path() /
        ("kelo-wm-ready-" + std::to_string(::getpid()) + "-" + display_.substr(1));
    std::filesystem::remove(ready);
    const std::string startup = "touch " + ready.string();
    wm_ = fork();
    if (wm_ == 0) {
      quiet();
      setenv("DISPLAY", display_.c_str(), 1);
      execlp("openbox", "openbox", "--sm-disable", "--startup", startup.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 400 && !managed_; ++i) {
      managed_ = std::filesystem::exists(ready);
      if (!managed_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::error_code ignored;
    std::filesystem::remove(ready, ignored);
  }

  pid_t pid_ = -1;
  pid_t wm_ = -1;
  std::string display_;
  bool managed_ = false;
};

// Where a child's error output goes: the log with its standard output, or
// a pipe nobody reads any more (a launcher or `| tee` that has gone).
enum class ErrorOutput { Log, ClosedPipe };

// A child process with its own argument list and extra environment.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::filesystem::path& log,
        ErrorOutput errors = ErrorOutput::Log) {
    started_ = Clock::now();
    int pipeFds[2] = {-1, -1};
    if (errors == ErrorOutput::ClosedPipe && pipe(pipeFds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
      }
      if (errors == ErrorOutput::ClosedPipe) {
        close(pipeFds[0]);
        dup2(pipeFds[1], 2);
      }
      int in = open("/dev/null", O_RDONLY);
      if (in >= 0) dup2(in, 0);
      // A child of its own group, so a signal meant for it reaches nothing else.
      setpgid(0, 0);
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    if (errors == ErrorOutput::ClosedPipe) {
      close(pipeFds[0]);  // the reader is gone before the child writes a word
      close(pipeFds[1]);
    }
  }
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  bool running() const { return pid_ > 0 && !reaped_; }
  void signal(int number) {
    if (running()) ::kill(pid_, number);
  }
  // Waits at most `limit` for the end; the raw wait status, -1 on time-out.
  int wait(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!reaped_) {
      int status = 0;
      pid_t got = waitpid(pid_, &status, WNOHANG);
      if (got == pid_) {
        reaped_ = true;
        ended_ = Clock::now();
        status_ = status;
        break;
      }
      if (Clock::now() > deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
  }
  Clock::time_point ended() const { return ended_; }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = -1;
  Clock::time_point started_;
  Clock::time_point ended_;
};

inline std::string describe(int status) {
  if (status == -1) return "still running";
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("killed by ") + strsignal(WTERMSIG(status));
  return "status " + std::to_string(status);
}

// Environment of a windowed child: the private display, no sound device,
// every per-user place inside its own folder. In a sanitizer build the
// desktop's own libraries (D-Bus, the GL driver) keep memory to the end,
// which the leak checker would count against the game; the headless runs
// check the game's own shutdown for leaks.
inline std::vector<std::string> windowEnvironment(const std::string& display, const std::filesystem::path& folder) {
  return {"DISPLAY=" + display,
          "ASAN_OPTIONS=detect_leaks=0",
          "SDL_VIDEODRIVER=x11",
          "SDL_AUDIODRIVER=dummy",
          "XDG_RUNTIME_DIR=" + folder.string(),
          "XDG_DATA_HOME=" + (folder / "data").string(),
          "XDG_CONFIG_HOME=" + (folder / "config").string(),
          "HOME=" + folder.string()};
}

// What a command prints on stdout.
inline std::string capture(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char chunk[256];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
    ::pclose(pipe);
  }
  return out;
}

// What xdotool prints, run on `display`.
inline std::string xdotool(const std::string& display, const std::string& args) {
  return capture("DISPLAY=" + display + " xdotool " + args + " 2>/dev/null");
}

// A value of `xdotool getwindowgeometry --shell` ("WIDTH=640").
inline int shellValue(const std::string& text, const std::string& name) {
  const std::size_t at = text.find(name + "=");
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + name.size() + 1);
}

// The X window the process `pid` shows on `display`, waited for up to
// 30 s; empty when none appears.
inline std::string shownWindow(const std::string& display, pid_t pid) {
  for (int i = 0; i < 300; ++i) {
    const std::string found = xdotool(display, "search --onlyvisible --pid " + std::to_string(pid));
    if (!found.empty()) return found.substr(0, found.find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

}  // namespace windowtest
