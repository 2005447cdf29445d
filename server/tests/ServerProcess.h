// ServerProcess: the built kelo-score-server run as its own process, as an
// operator starts it: its output kept in files, its "listening" line waited
// for, and the process ended (SIGTERM, then SIGKILL) however the test ends.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

class ServerProcess {
public:
  // Starts `kelo-score-server args…`; its stdout and stderr go to files in
  // folder, named after tag.
  ServerProcess(const std::vector<std::string> &args, const std::filesystem::path &folder, const std::string &tag)
      : out_(folder / (tag + ".out")), err_(folder / (tag + ".err")) {
    std::vector<std::string> argv{KELO_SCORE_SERVER_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    // Emptied before the start, so an earlier run's lines are never read
    // as this one's.
    int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int err = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pid_ = ::fork();
    if (pid_ == 0) {
      int none = ::open("/dev/null", O_RDONLY);
      ::dup2(out, 1);
      ::dup2(err, 2);
      ::dup2(none, 0);
      std::vector<char *> raw;
      for (std::string &a : argv) raw.push_back(a.data());
      raw.push_back(nullptr);
      ::execv(raw[0], raw.data());
      ::_exit(127);
    }
    if (out >= 0) ::close(out);
    if (err >= 0) ::close(err);
  }
  ~ServerProcess() { stop(); }
  ServerProcess(const ServerProcess &) = delete;
  ServerProcess &operator=(const ServerProcess &) = delete;

  // Waits until the server says where it listens (its port), or has ended
  // (-1). Gives up after ten seconds.
  int waitForPort() {
    for (int i = 0; i < 1000; ++i) {
      std::string text = out();
      std::size_t at = text.find("listening on ");
      std::size_t end = text.find(", table in", at == std::string::npos ? 0 : at);
      if (at != std::string::npos && end != std::string::npos) {
        std::size_t colon = text.rfind(':', end);
        return std::stoi(text.substr(colon + 1, end - colon - 1));
      }
      if (exited()) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

  // Waits up to ten seconds for the process to end by itself; its exit
  // status, or -1 when it is still running (or died of a signal).
  int waitForExit() {
    for (int i = 0; i < 1000 && !exited(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return exited() && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }

  bool running() { return !exited(); }

  // SIGTERM, as systemd stops it; its exit status (-1 if it had to be killed).
  int stop() {
    if (pid_ <= 0 || exited()) return exited() && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    ::kill(pid_, SIGTERM);
    int status = waitForExit();
    if (!exited()) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status_, 0);
      reaped_ = true;
    }
    return status;
  }

  std::string out() const { return slurp(out_); }
  std::string err() const { return slurp(err_); }

private:
  bool exited() {
    if (reaped_ || pid_ <= 0) return true;
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
    return reaped_;
  }
  static std::string slurp(const std::filesystem::path &file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path out_;
  std::filesystem::path err_;
  pid_t pid_ = -1;
  int status_ = 0;
  bool reaped_ = false;
};
