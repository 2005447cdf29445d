// exchange-probe: measures whether the frames go on while the game shares
// its scores. Runs the whole program, headless on the real clock or in a
// real window (--window, e.g. under xvfb-run), in a scratch program folder
// whose table holds unsent entries, against a loopback server that sends
// its answer's head and then stalls, one that never answers, or a given
// HOST:PORT (say, a running kelo-score-server). It taps through to the high
// scores and SHARE ONLINE and prints the longest gap between two presented
// frames while the exchange waited, how long it waited and how it ended;
// with --close-after MS it closes the window that long into the wait and
// prints how soon the program ended.
//   exchange-probe [--server stall|silent|HOST:PORT] [--window] [--unsent N] [--close-after MS]
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/Globals.h"
#include "app/Options.h"
#include "app/Program.h"
#include "app/ScreenManager.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessScript.h"
#include "platform/sdl/SdlPlatform.h"
#include "scores/ExchangeBanner.h"
#include "scores/HighScoreScreen.h"
#include "scores/ScoreServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Game frames the high-score screen stands before the share (about five
// seconds), to compare the gaps with and without an exchange on its way.
constexpr int kRestFrames = 450;

double msSince(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// A loopback HTTP server that reads each request and then either sends an
// answer's head and stalls, or says nothing at all, until it is stopped.
class StallingServer {
 public:
  explicit StallingServer(bool sendHead) : sendHead_(sendHead) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~StallingServer() {
    stopping_ = true;
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    for (int client : clients_) close(client);
  }
  int port() const { return port_; }
  int requests() const { return requests_; }

 private:
  void serve() {
    while (!stopping_) {
      int client = accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      std::string request;
      char buffer[1024];
      while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
      }
      ++requests_;
      if (sendHead_) {
        const char head[] = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 1000\r\n\r\n;A";
        send(client, head, sizeof head - 1, MSG_NOSIGNAL);
      }
      // Held open, unanswered, until the probe ends.
      std::lock_guard<std::mutex> lock(mutex_);
      clients_.push_back(client);
    }
  }

  bool sendHead_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<int> clients_;
};

// What the probe sees of a run: every present, and the banner after every
// game frame on the high-score screen.
struct Record {
  std::vector<Clock::time_point> presents;
  Clock::time_point scoresShown{}, shareTapped{};  // the high-score screen first current; the banner first out
  Clock::time_point firstWaiting{}, lastWaiting{};
  bool waited = false;
  bool waitingNow = false;
  int waitingFrames = 0;
  std::string ending = "none";
  Clock::time_point closedAt{};
  uint64_t frames = 0;

  void present() { presents.push_back(Clock::now()); }
  void frameDone() {
    ++frames;
    HighScoreScreen* scores = gScreenManager ? gScreenManager->highScoreScreen() : nullptr;
    if (scores == nullptr || gScreenManager->current() != scores) return;
    ExchangeBanner& banner = scores->exchangeBanner();
    if (scoresShown == Clock::time_point{}) scoresShown = Clock::now();
    if (shareTapped == Clock::time_point{} && banner.state() != Element::Hidden) shareTapped = Clock::now();
    waitingNow = banner.waiting();
    if (waitingNow) {
      if (!waited) firstWaiting = Clock::now();
      lastWaiting = Clock::now();
      waited = true;
      ++waitingFrames;
    }
    if (banner.face() == ExchangeBanner::Face::Shared) ending = "shared";
    if (banner.face() == ExchangeBanner::Face::NotShared) ending = "server not reached";
  }
  // The gaps between two presents that touch [from, to], in ms, sorted.
  std::vector<double> gaps(Clock::time_point from, Clock::time_point to) const {
    std::vector<double> out;
    for (std::size_t i = 1; i < presents.size(); ++i) {
      if (presents[i] >= from && presents[i - 1] <= to) out.push_back(msSince(presents[i - 1], presents[i]));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

class ProbeHeadless : public platform::HeadlessPlatform {
 public:
  ProbeHeadless(platform::HeadlessConfig config, Record& record)
      : platform::HeadlessPlatform(std::move(config)), record_(record) {}
  void present(const uint16_t* pixels) override {
    record_.present();
    platform::HeadlessPlatform::present(pixels);
  }
  void gameFrameDone() override {
    platform::HeadlessPlatform::gameFrameDone();
    record_.frameDone();
  }
  bool pollEvent(platform::Event& event) override {
    if (!platform::HeadlessPlatform::pollEvent(event)) return false;
    if (event.kind == platform::EventKind::Activate && event.value == 0) record_.closedAt = Clock::now();
    return true;
  }

 private:
  Record& record_;
};

// The real window, with the probe's taps put in front of the player's.
class ProbeWindow : public platform::SdlPlatform {
 public:
  ProbeWindow(std::filesystem::path home, int closeAfterMs, Record& record)
      : platform::SdlPlatform(2, false), home_(std::move(home)), closeAfterMs_(closeAfterMs), record_(record) {}
  std::filesystem::path executablePath() override { return home_ / "kelo"; }
  void present(const uint16_t* pixels) override {
    record_.present();
    platform::SdlPlatform::present(pixels);
  }
  void gameFrameDone() override {
    platform::SdlPlatform::gameFrameDone();
    record_.frameDone();
  }
  bool pollEvent(platform::Event& event) override {
    if (nextEvent(event)) return true;
    return platform::SdlPlatform::pollEvent(event);
  }
  // The probe's taps come from pollEvent, which a resting loop asks only
  // when the window wakes it: rest a frame at a time, and count the frames
  // a rest skipped as the taps' schedule is in frames.
  void restUntilEvent(uint32_t firstFrameMs, uint32_t periodMs, uint32_t timeoutMs) override {
    platform::SdlPlatform::restUntilEvent(firstFrameMs, periodMs, std::min(timeoutMs, firstFrameMs));
  }
  void gameFramesSkipped(uint32_t count) override {
    platform::SdlPlatform::gameFramesSkipped(count);
    for (uint32_t i = 0; i < count; ++i) record_.frameDone();
  }

 private:
  bool nextEvent(platform::Event& event) {
    using platform::EventKind;
    const uint64_t frames = record_.frames;
    auto tap = [&](int x, int y) {
      pending_.push_back({EventKind::PenDown, 0, x, y});
      pending_.push_back({EventKind::PenUp, 0, x, y});
    };
    if (step_ == 0 && frames >= 60) {
      tap(190, 80);  // HIGH SCORES
      step_ = 1;
    } else if (step_ == 1 && frames >= 160 + kRestFrames) {
      tap(215, 120);  // SHARE ONLINE
      step_ = 2;
    } else if (step_ == 2 && record_.waited) {
      step_ = 3;
    } else if (step_ == 3) {
      bool closeNow = closeAfterMs_ >= 0 ? msSince(record_.firstWaiting, Clock::now()) >= closeAfterMs_
                                         : !record_.waitingNow && record_.ending != "none" &&
                                               msSince(record_.lastWaiting, Clock::now()) > 500;
      if (closeNow || msSince(record_.firstWaiting, Clock::now()) > 15000) {
        pending_.push_back({EventKind::Activate, 0, 0, 0});
        record_.closedAt = Clock::now();
        step_ = 4;
      }
    }
    if (pending_.empty()) return false;
    event = pending_.front();
    pending_.erase(pending_.begin());
    return true;
  }

  std::filesystem::path home_;
  int closeAfterMs_;
  Record& record_;
  int step_ = 0;
  std::vector<platform::Event> pending_;
};

void put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The default table with its first `unsent` rows entered here and unsent.
void writeTable(const std::filesystem::path& file, int unsent) {
  std::vector<uint8_t> b(2310, 0);
  put32(b, 6, 0xffff);  // sound and music off: the probe stays quiet
  for (int k = 0; k < 100; ++k) {
    std::size_t at = 10 + 23 * static_cast<std::size_t>(k);
    std::string name = k < unsent ? "PROBE" : "VORNAX";
    b[at] = k < unsent ? 1 : 0;
    for (std::size_t i = 0; i < name.size(); ++i) b[at + 1 + 2 * i] = static_cast<uint8_t>(name[i]);
    put32(b, at + 19, 10000 - 100 * static_cast<uint32_t>(k));
  }
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

int unsentLeft(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() != 2310) return -1;
  int n = 0;
  for (int k = 0; k < 100; ++k) n += b[10 + 23 * k] != 0;
  return n;
}

int usage() {
  std::cerr << "usage: exchange-probe [--server stall|silent|HOST:PORT] [--window] [--unsent N] [--close-after MS]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string server = "stall";
  bool window = false;
  int unsent = 4;
  int closeAfterMs = -1;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--window") window = true;
    else if (arg == "--server" && i + 1 < argc) server = argv[++i];
    else if (arg == "--unsent" && i + 1 < argc) unsent = std::clamp(std::atoi(argv[++i]), 0, 100);
    else if (arg == "--close-after" && i + 1 < argc) closeAfterMs = std::max(0, std::atoi(argv[++i]));
    else return usage();
  }

  std::unique_ptr<StallingServer> stand_in;
  std::string hostPort = server;
  if (server == "stall" || server == "silent") {
    stand_in = std::make_unique<StallingServer>(server == "stall");
    if (stand_in->port() == 0) {
      std::cerr << "exchange-probe: no loopback port\n";
      return 1;
    }
    hostPort = "127.0.0.1:" + std::to_string(stand_in->port());
  }
  if (!setScoreServer(hostPort)) return usage();

  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  std::filesystem::path home = std::filesystem::temp_directory_path() / ("exchange-probe-" + std::to_string(getpid()));
  std::filesystem::create_directories(home);
  std::filesystem::copy_file(self.parent_path() / "kelo.dat", home / "kelo.dat",
                             std::filesystem::copy_options::overwrite_existing, error);
  if (error) {
    std::cerr << "exchange-probe: no kelo.dat beside the probe\n";
    return 1;
  }
  writeTable(home / "ScoreList.sav", unsent);

  Record record;
  Options options;
  int status = 0;
  if (window) {
    ProbeWindow platform(home, closeAfterMs, record);
    status = runProgram(platform, options);
  } else {
    std::string script = "wait 60\ntap 190 80\nwait " + std::to_string(100 + kRestFrames) + "\ntap 215 120\nwait 30\n";
    script += closeAfterMs >= 0 ? "sleep " + std::to_string(closeAfterMs) + "\nclose\n" : "sleep 12000\nwait 20\n";
    std::ofstream(home / "probe-script.txt") << script;
    platform::HeadlessScript loaded;
    std::string problem;
    if (!loaded.load(home / "probe-script.txt", problem)) {
      std::cerr << "exchange-probe: " << problem << "\n";
      return 1;
    }
    platform::HeadlessConfig config;
    config.home = home;
    config.script = loaded.commands();
    config.realTime = true;
    options.headless = true;
    ProbeHeadless platform(std::move(config), record);
    status = runProgram(platform, options);
  }
  const Clock::time_point ended = Clock::now();

  std::cout << "exchange-probe: " << (window ? "real window" : "headless, real clock") << ", server "
            << (stand_in ? server + " (" + hostPort + ")" : hostPort) << ", " << unsent << " unsent entries\n";
  if (!record.waited) {
    std::cout << "  the exchange never stood waiting (ending: " << record.ending << ")\n";
  } else {
    std::cout << "  waited " << static_cast<long>(msSince(record.firstWaiting, record.lastWaiting)) << " ms, "
              << record.waitingFrames << " game frames meanwhile; ending: " << record.ending << "\n";
    auto describe = [](const std::vector<double>& gaps) {
      if (gaps.empty()) return std::string("no presents");
      char text[160];
      std::snprintf(text, sizeof text, "longest %.1f ms, 99th percentile %.1f ms, median %.1f ms, %zu gaps over 50 ms of %zu",
                    gaps.back(), gaps[gaps.size() * 99 / 100], gaps[gaps.size() / 2],
                    static_cast<std::size_t>(gaps.end() - std::upper_bound(gaps.begin(), gaps.end(), 50.0)), gaps.size());
      return std::string(text);
    };
    std::cout << "  gaps between two presented frames while waiting: "
              << describe(record.gaps(record.firstWaiting, record.lastWaiting)) << " (goal: none over 50 ms)\n";
    std::cout << "  the same on the high-score screen before the share, for comparison: "
              << describe(record.gaps(record.scoresShown, record.shareTapped)) << "\n";
  }
  if (stand_in) std::cout << "  requests the server got: " << stand_in->requests() << "\n";
  if (record.closedAt != Clock::time_point{} && closeAfterMs >= 0) {
    std::cout << "  window closed during the exchange; the program ended " << msSince(record.closedAt, ended)
              << " ms later (goal: within 1000 ms)\n";
  }
  std::cout << "  unsent entries left in ScoreList.sav: " << unsentLeft(home / "ScoreList.sav") << " of " << unsent
            << "\n";
  std::filesystem::remove_all(home, error);
  return status;
}
