// Test support for the high-score tests: a platform that lives in a
// temporary program folder, records volume changes and HTTP requests and
// sends its requests through the real libcurl client (or a scripted answer),
// a small HTTP server on a loopback port standing in for the score server,
// and the real kelo-score-server run as a child process.
#pragma once

#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/Globals.h"
#include "platform/CurlHttp.h"
#include "platform/Platform.h"
#include "scores/ScoreServer.h"

namespace scoretest {

class TestPlatform : public platform::Platform {
 public:
  explicit TestPlatform(std::filesystem::path home) : home_(std::move(home)) {}

  bool openWindow() override { return true; }
  bool pollEvent(platform::Event&) override { return false; }
  void waitForEvent(uint32_t) override {}
  uint32_t tick() override { return 0; }
  void sleepMs(uint32_t) override {}
  std::filesystem::path executablePath() override { return home_ / "kelo"; }
  void messageBox(const std::string&) override {}
  void present(const uint16_t*) override {}
  void suspendDisplay() override {}
  void resumeDisplay() override {}
  void playEffect(const std::filesystem::path& file) override { effects.push_back(file.filename().string()); }
  std::unique_ptr<platform::WaveOut> openWaveOut(const platform::WaveFormat&) override { return nullptr; }
  void setVolume(uint32_t volume) override { volumes.push_back(volume); }
  void warn(const std::string& line) override {
    warnings.push_back(line);
    platform::Platform::warn(line);
  }

  platform::HttpResponse httpGet(const std::string& url, std::size_t maxBytes) override {
    note(url, maxBytes);
    if (scriptedHttp) return scriptedHttp(url, maxBytes);
    return platform::curlHttpGet(url, maxBytes);
  }

  platform::HttpResponse httpGetWithin(const std::string& url, std::size_t maxBytes,
                                       const platform::HttpLimit& limit) override {
    note(url, maxBytes);
    if (scriptedHttp) return scriptedHttp(url, maxBytes);
    return platform::curlHttpGet(url, maxBytes, limit);
  }

  // Noted as "POST " and the URL.
  platform::HttpResponse httpPostWithin(const std::string& url, const std::string& contentType,
                                        std::span<const uint8_t> body, std::size_t maxBytes,
                                        const platform::HttpLimit& limit) override {
    note("POST " + url, maxBytes);
    return platform::curlHttpPost(url, contentType, body, maxBytes, limit);
  }

  // The number of requests so far; safe while an exchange runs on its own thread.
  std::size_t requestCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests.size();
  }

  std::vector<uint32_t> volumes;          // every volume handed to the sound device
  std::vector<std::string> effects;       // file name of every effect played
  std::vector<std::string> requests;      // every URL asked for, in order (a post: "POST " and the URL)
  std::vector<std::string> warnings;      // every line said on the error stream
  std::vector<std::size_t> requestCaps;   // the byte cap of each request
  std::function<platform::HttpResponse(const std::string&, std::size_t)> scriptedHttp;  // unset: libcurl

 private:
  void note(const std::string& url, std::size_t maxBytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    requests.push_back(url);
    requestCaps.push_back(maxBytes);
  }

  std::filesystem::path home_;
  std::mutex mutex_;  // the request log is written from the exchange's thread
};

// A fresh program folder with the test platform installed as gInstance and
// the settings globals cleared; removed again afterwards.
class ProgramFolder {
 public:
  ProgramFolder() {
    std::random_device seed;
    folder_ = std::filesystem::temp_directory_path() /
              ("kelo-scores-" + std::to_string(seed()) + "-" + std::to_string(seed()));
    std::filesystem::create_directories(folder_);
    platform_ = std::make_unique<TestPlatform>(folder_);
    previous_ = gInstance;
    gInstance = platform_.get();
    gTileSet = 0;
    gSoundOn = false;
    gMusicOn = false;
    gVolume = 0;
  }
  ~ProgramFolder() {
    gInstance = previous_;
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path scoreFile() const { return folder_ / "ScoreList.sav"; }
  TestPlatform& platform() { return *platform_; }

  std::vector<uint8_t> readScoreFile() const {
    std::ifstream in(scoreFile(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void writeScoreFile(const std::vector<uint8_t>& bytes) const {
    std::ofstream out(scoreFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<TestPlatform> platform_;
  platform::Platform* previous_ = nullptr;
};

// Points the exchange at a server for the length of a test.
class ServerSetting {
 public:
  explicit ServerSetting(const std::string& server) : previous_(scoreServer()) { setScoreServer(server); }
  ~ServerSetting() {
    if (previous_.empty()) clearScoreServer();
    else setScoreServer(previous_);
  }
  ServerSetting(const ServerSetting&) = delete;
  ServerSetting& operator=(const ServerSetting&) = delete;

 private:
  std::string previous_;
};

// Holds a server's handler until the test opens it (or `longest` passes),
// so a server "never answers" without keeping the test waiting once the
// client has given up.
class Gate {
 public:
  void wait(std::chrono::seconds longest) {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait_for(lock, longest, [this] { return open_; });
  }
  void open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

inline const std::string kServerBinary = std::string(KELO_BINARY_DIR) + "/kelo-score-server";

// kelo-score-server on 127.0.0.1 and a free port, with its table in `db`.
class ServerProcess {
 public:
  explicit ServerProcess(const std::filesystem::path& db) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      execl(kServerBinary.c_str(), kServerBinary.c_str(), "--listen", "127.0.0.1:0", "--db", db.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    // "kelo-score-server: listening on 127.0.0.1:PORT, table in ..."
    FILE* lines = fdopen(out[0], "r");
    char line[512] = {};
    if (lines && std::fgets(line, sizeof line, lines)) {
      const char* at = std::strstr(line, "127.0.0.1:");
      if (at) port_ = std::atoi(at + std::strlen("127.0.0.1:"));
    }
    if (lines) std::fclose(lines);
  }
  ~ServerProcess() { kill(SIGTERM); }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  bool running() const { return pid_ > 0 && port_ > 0; }
  std::string hostPort() const { return "127.0.0.1:" + std::to_string(port_); }

  void kill(int signal) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// One request as the test server saw it.
struct SeenRequest {
  std::string target;  // path and raw query, as sent
  std::string path;
  std::string name;    // decoded "myname", if any
  std::string score;   // decoded "myscore", if any
  bool hasQuery = false;
  std::string userAgent;
  std::string cacheControl;
  std::string pragma;
};

// An HTTP server on 127.0.0.1 and a free port, run on its own thread.
class TestServer {
 public:
  TestServer() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 500 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ~TestServer() { stop(); }
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  void stop() {
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }

  httplib::Server& server() { return server_; }
  int port() const { return port_; }
  std::string hostPort() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string url(const std::string& path) const { return "http://" + hostPort() + path; }

  // Serves the score path: records each request and answers `tableText` to
  // the fetch (no query) and "OK" to a submission.
  void serveScores(std::string tableText, int fetchStatus = 200) {
    server_.Get("/Kelo/updateScore_ppc.php", [this, tableText, fetchStatus](const httplib::Request& req,
                                                                              httplib::Response& res) {
      record(req);
      if (req.has_param("myname") || req.has_param("myscore")) {
        res.set_content("OK", "text/plain");
      } else {
        res.status = fetchStatus;
        res.set_content(tableText, "text/plain");
      }
    });
  }

  void record(const httplib::Request& req) {
    SeenRequest seen;
    seen.target = req.target;
    seen.path = req.path;
    seen.hasQuery = req.target.find('?') != std::string::npos;
    seen.name = req.get_param_value("myname");
    seen.score = req.get_param_value("myscore");
    seen.userAgent = req.get_header_value("User-Agent");
    seen.cacheControl = req.get_header_value("Cache-Control");
    seen.pragma = req.get_header_value("Pragma");
    std::lock_guard<std::mutex> lock(mutex_);
    seen_.push_back(seen);
  }

  std::vector<SeenRequest> seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<SeenRequest> seen_;
};

}  // namespace scoretest
