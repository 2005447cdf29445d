// kelo-score-loadtest: drives score servers on this machine with concurrent
// clients for a bounded time, optionally while holding many idle or
// trickling connections open, and prints throughput, latency and errors;
// checks a table against the list of submissions the servers acknowledged;
// and compares the tables several servers answer.
//
//   kelo-score-loadtest --target 127.0.0.1:PORT [--target ...] [--clients N] [--seconds S]
//                       [--fetch-percent P] [--acked FILE] [--seed N]
//                       [--holders N] [--holder-mode idle|trickle|mixed]
//                       [--holders-per-address N] [--server-pid PID]
//   kelo-score-loadtest --replays --target 127.0.0.1:PORT [--clients N] [--seconds S]
//                       [--seeds N] [--holders N] [--server-pid PID]
//   kelo-score-loadtest --verify DBFILE|URI --acked FILE
//   kelo-score-loadtest --compare --target ... --target ...
//
// Each client keeps one HTTP/1.1 connection to its target (clients are
// spread over the targets; reconnecting when the server closes it or is
// gone) and sends, like the game, submissions "?myname=NAME&myscore=N" and
// plain fetches. Every submission answered 200 is written to the --acked
// file, one "NAME SCORE" a line. Holders are opened before the clients
// start and kept open (opened again when the server drops them) until they
// end: idle ones send nothing, trickling ones send a request head one byte a
// second and never finish it. They connect from 127.0.0.2 upwards, at most
// --holders-per-address from each. Only loopback targets are accepted: this
// tool is for measuring our own servers.
//
// With --replays the clients post whole rounds to /api/rounds instead, as
// the game does: rounds played by the rules (eleven levels at hard, --seeds
// different deals, made before the clock starts), each post under a name of
// its own so that every one is a new round for the server to verify. It
// prints the verified rounds stored per second, the latency, the server's
// memory and the errors (anything but 201), then reads every stored round
// back by its id and checks it is the one posted. Holders default to 10,000
// idle connections in this mode.
#include "server/ScoreStore.h"

#include "../../rules/tests/replay_fixture.h"
#include "rules/Crc32.h"

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Target {
  std::string host = "127.0.0.1";
  int port = 8080;
};

struct Options {
  std::vector<Target> targets;
  std::string host = "127.0.0.1"; // the target of the client being set up
  int port = 8080;
  int clients = 8;
  int holders = 0;
  std::string holderMode = "mixed";
  int holdersPerAddress = 1000;
  int serverPid = 0;
  bool compare = false;
  double seconds = 5.0;
  int fetchPercent = 20;
  std::string ackedPath;
  std::string verifyDb;
  std::uint32_t seed = 1;
  bool replays = false;   // post rounds to /api/rounds
  int seeds = 32;         // different deals among the rounds posted
};

// A round as posted: its bytes, and the id the server gave it.
struct PostedRound {
  std::string bytes;
  std::int64_t id = 0;
};

struct ClientResult {
  std::vector<std::uint32_t> submitMicros; // latency of each answered submission
  std::vector<std::uint32_t> fetchMicros;  // latency of each answered fetch
  std::vector<std::pair<std::string, std::uint32_t>> acked;
  std::uint64_t ok = 0;
  std::uint64_t busy = 0;       // 503
  std::uint64_t otherStatus = 0;
  std::uint64_t transportErrors = 0;
  std::uint64_t badFetches = 0; // 200 but not 100 well-formed records
  std::uint64_t duplicates = 0; // a round posted as new, answered as one already stored
  std::vector<PostedRound> stored; // rounds answered 201, with their ids
};

const char *const kUsage =
    "usage: kelo-score-loadtest --target 127.0.0.1:PORT [--target ...] [--clients N] [--seconds S]\n"
    "                           [--fetch-percent P] [--acked FILE] [--seed N]\n"
    "                           [--holders N] [--holder-mode idle|trickle|mixed]\n"
    "                           [--holders-per-address N] [--server-pid PID]\n"
    "       kelo-score-loadtest --replays --target 127.0.0.1:PORT [--clients N] [--seconds S]\n"
    "                           [--seeds N] [--holders N] [--server-pid PID]\n"
    "       kelo-score-loadtest --verify DBFILE|URI --acked FILE\n"
    "       kelo-score-loadtest --compare --target 127.0.0.1:PORT --target ...\n";

bool parseInt(std::string_view text, long low, long high, long &out) {
  if (text.empty() || text.size() > 9) return false;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return false;
  out = value;
  return true;
}

// Loopback only: 127.0.0.0/8 or "localhost".
bool isLoopback(const std::string &host) {
  if (host == "localhost") return true;
  in_addr addr{};
  if (inet_pton(AF_INET, host.c_str(), &addr) != 1) return false;
  return (ntohl(addr.s_addr) >> 24) == 127;
}

class Connection {
public:
  explicit Connection(const Options &options) : options_(options) {}
  ~Connection() { close(); }

  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.clear();
  }

  // Sends one POST with `payload` and reads the whole answer; -1 on a
  // transport failure.
  int post(const std::string &target, const std::string &payload, std::string &body) {
    if (fd_ < 0 && !connect()) return -1;
    std::string request = "POST " + target + " HTTP/1.1\r\nHost: " + options_.host +
                          "\r\nUser-Agent: VexomHttp\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                          std::to_string(payload.size()) + "\r\n\r\n";
    request += payload;
    if (!sendAll(request)) {
      close();
      return -1;
    }
    int status = readResponse(body);
    if (status < 0) close();
    return status;
  }

  // Sends one GET and reads the whole answer; -1 on a transport failure.
  int get(const std::string &target, std::string &body) {
    if (fd_ < 0 && !connect()) return -1;
    std::string request = "GET " + target +
                          " HTTP/1.1\r\nHost: " + options_.host + "\r\nUser-Agent: VexomHttp\r\n\r\n";
    if (!sendAll(request)) {
      close();
      return -1;
    }
    int status = readResponse(body);
    if (status < 0) close();
    return status;
  }

private:
  bool connect() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0) return false;
    timeval tv{5, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(options_.port));
    std::string host = options_.host == "localhost" ? "127.0.0.1" : options_.host;
    inet_pton(AF_INET, host.c_str(), &addr.sin_addr);
    if (::connect(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
      close();
      return false;
    }
    return true;
  }

  bool sendAll(const std::string &data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
      ssize_t n = ::send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }

  bool fill() {
    char chunk[4096];
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  int readResponse(std::string &body) {
    std::size_t headEnd;
    while ((headEnd = buffer_.find("\r\n\r\n")) == std::string::npos) {
      if (buffer_.size() > 65536 || !fill()) return -1;
    }
    std::string head = buffer_.substr(0, headEnd + 2);
    buffer_.erase(0, headEnd + 4);
    if (head.size() < 12 || head.compare(0, 5, "HTTP/") != 0) return -1;
    int status = std::atoi(head.c_str() + 9);
    std::string lower = head;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    std::size_t length = 0;
    std::size_t at = lower.find("\r\ncontent-length:");
    if (at != std::string::npos) length = std::strtoul(lower.c_str() + at + 17, nullptr, 10);
    bool closeAfter = lower.find("\r\nconnection: close") != std::string::npos;
    while (buffer_.size() < length)
      if (!fill()) return -1;
    body = buffer_.substr(0, length);
    buffer_.erase(0, length);
    if (closeAfter) close();
    return status;
  }

  const Options &options_;
  int fd_ = -1;
  std::string buffer_; // bytes received and not yet used
};

// A fetched table must be exactly 100 ";NAME,SCORE" records.
bool isFullTable(const std::string &body) {
  int records = 0;
  std::size_t p = 0;
  while (p < body.size()) {
    if (body[p] != ';') return false;
    std::size_t comma = body.find(',', p);
    if (comma == std::string::npos || comma - p - 1 < 1 || comma - p - 1 > 8) return false;
    std::size_t next = body.find(';', comma);
    if (next == std::string::npos) next = body.size();
    if (next - comma - 1 < 1 || next - comma - 1 > 6) return false;
    ++records;
    p = next;
  }
  return records == 100;
}

// Names unique per client and submission: "L", two letters for the client,
// five for the sequence number.
std::string submissionName(int client, std::uint32_t seq) {
  std::string name = "L";
  name += static_cast<char>('A' + (client / 26) % 26);
  name += static_cast<char>('A' + client % 26);
  for (int i = 4; i >= 0; --i) {
    std::uint32_t div = 1;
    for (int k = 0; k < i; ++k) div *= 26;
    name += static_cast<char>('A' + (seq / div) % 26);
  }
  return name;
}

void runClient(const Options &options, int client, Clock::time_point deadline, ClientResult &result) {
  Connection connection(options);
  std::mt19937 random(options.seed * 7919u + static_cast<std::uint32_t>(client));
  std::uniform_int_distribution<std::uint32_t> scores(1, 999999);
  std::uniform_int_distribution<int> percent(0, 99);
  std::uint32_t seq = 0;
  std::string body;
  while (Clock::now() < deadline) {
    bool fetch = percent(random) < options.fetchPercent;
    std::string name;
    std::uint32_t score = 0;
    std::string target = "/Kelo/updateScore_ppc.php";
    if (!fetch) {
      name = submissionName(client, seq++);
      score = scores(random);
      target += "?myname=" + name + "&myscore=" + std::to_string(score);
    }
    auto start = Clock::now();
    int status = connection.get(target, body);
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    if (status < 0) {
      ++result.transportErrors;
      // The server may be down (the kill test): do not spin.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    if (status == 503) {
      ++result.busy;
      continue;
    }
    if (status != 200) {
      ++result.otherStatus;
      continue;
    }
    ++result.ok;
    auto sample = static_cast<std::uint32_t>(std::min<long long>(micros, UINT32_MAX));
    if (fetch) {
      result.fetchMicros.push_back(sample);
      if (!isFullTable(body)) ++result.badFetches;
    } else {
      result.submitMicros.push_back(sample);
      result.acked.emplace_back(name, score);
    }
  }
}

// Rounds played by the rules as the game plays them: eleven levels at hard
// from `count` different seeds, each encoded under an eight-letter name
// that a post replaces (with the checksum made again).
std::vector<std::string> makeRounds(int count, std::uint32_t seed) {
  std::vector<std::string> rounds;
  for (std::uint64_t s = std::uint64_t{seed} * 1000003u; static_cast<int>(rounds.size()) < count; ++s) {
    replayfixture::Played played = replayfixture::play(s, 2, {.pairEvery = 5, .hintEvery = 500});
    // A deal the quick player loses is not a full round.
    if (played.file.result != ReplayFile::Result::Finished || played.file.levels != Round::kLevelCount) continue;
    played.file.name = "AAAAAAAA";
    const std::vector<std::uint8_t> bytes = played.file.encode();
    rounds.emplace_back(bytes.begin(), bytes.end());
  }
  return rounds;
}

// `round` (from makeRounds) under the player's `name` of eight letters.
std::string roundNamed(const std::string &round, const std::string &name) {
  constexpr std::size_t kNameAt = ReplayFile::kHeaderSize;
  std::string bytes = round;
  bytes.replace(kNameAt, name.size(), name);
  const std::size_t body = bytes.size() - 4;
  const std::uint32_t crc =
      crc32::of(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(bytes.data()), body));
  for (int i = 0; i < 4; ++i) bytes[body + static_cast<std::size_t>(i)] = static_cast<char>((crc >> (8 * i)) & 0xff);
  return bytes;
}

// The id in the server's answer {"id":N,...}; 0 when there is none.
std::int64_t roundId(const std::string &json) {
  const std::size_t at = json.find("\"id\":");
  return at == std::string::npos ? 0 : std::strtoll(json.c_str() + at + 5, nullptr, 10);
}

void runRoundsClient(const Options &options, const std::vector<std::string> &rounds, int client,
                     Clock::time_point deadline, ClientResult &result) {
  Connection connection(options);
  std::uint32_t seq = 0;
  std::string body;
  while (Clock::now() < deadline) {
    const std::size_t which =
        (static_cast<std::size_t>(client) + static_cast<std::size_t>(seq) * static_cast<std::size_t>(options.clients)) %
        rounds.size();
    std::string payload = roundNamed(rounds[which], submissionName(client, seq++));
    auto start = Clock::now();
    int status = connection.post("/api/rounds", payload, body);
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    if (status < 0) {
      ++result.transportErrors;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    if (status == 503 || status == 429) {
      ++result.busy;
      continue;
    }
    if (status == 200) {
      ++result.duplicates;  // every round posted here is new
      continue;
    }
    if (status != 201 || body.find("\"verified\":true") == std::string::npos || roundId(body) <= 0) {
      ++result.otherStatus;
      if (result.otherStatus <= 3) std::fprintf(stderr, "kelo-score-loadtest: answered %d: %s", status, body.c_str());
      continue;
    }
    ++result.ok;
    result.submitMicros.push_back(static_cast<std::uint32_t>(std::min<long long>(micros, UINT32_MAX)));
    result.stored.push_back(PostedRound{std::move(payload), roundId(body)});
  }
}

double percentile(std::vector<std::uint32_t> &samples, double p) {
  if (samples.empty()) return 0.0;
  std::size_t index = static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1) + 0.5);
  std::nth_element(samples.begin(), samples.begin() + static_cast<long>(index), samples.end());
  return samples[index] / 1000.0;
}

// Holds connections open against the first target from one thread: idle
// ones send nothing; trickling ones send an endless request head a byte a
// second. A connection the server drops is opened again at once.
class Holders {
public:
  Holders(const Options &options) : options_(options) {}
  ~Holders() {
    stop();
    for (Slot &slot : slots_)
      if (slot.fd >= 0) ::close(slot.fd);
    if (epoll_ >= 0) ::close(epoll_);
  }

  void start() {
    epoll_ = epoll_create1(0);
    slots_.resize(static_cast<std::size_t>(options_.holders));
    // The first connects are spread over the ramp, so the holders' time-outs
    // at the server are spread too and they do not all go and come back at
    // once.
    auto now = Clock::now();
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      const std::string &mode = options_.holderMode;
      slots_[i].trickle = mode == "trickle" || (mode == "mixed" && i % 2 == 1);
      slots_[i].retryAt = now + std::chrono::milliseconds(kRampMillis * static_cast<long long>(i) /
                                                          static_cast<long long>(slots_.size()));
    }
    thread_ = std::thread([this] { loop(); });
  }
  void stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // Holders are first opened over this time.
  static constexpr long long kRampMillis = 10000;

  int open() const { return open_.load(); }
  std::uint64_t reconnects() const { return reconnects_.load(); }
  std::uint64_t failedConnects() const { return failedConnects_.load(); }
  // The fewest open at once since the last call.
  int takeLowest() { return lowest_.exchange(open_.load()); }

private:
  struct Slot {
    int fd = -1;
    bool connected = false;
    bool trickle = false;
    std::size_t sent = 0;        // bytes of the endless head sent
    Clock::time_point nextByte;  // when a trickling holder sends again
    Clock::time_point retryAt;   // when to connect: first, or again after a failure
  };

  void connect(std::size_t index) {
    Slot &slot = slots_[index];
    slot = Slot{-1, false, slot.trickle, 0, Clock::now(), Clock::now()};
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (fd < 0) {
      slot.retryAt = Clock::now() + std::chrono::milliseconds(100);
      ++failedConnects_;
      return;
    }
    int one = 1;
#ifdef IP_BIND_ADDRESS_NO_PORT
    setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
#endif
    sockaddr_in local{};
    local.sin_family = AF_INET;
    std::size_t address = 2 + index / static_cast<std::size_t>(std::max(1, options_.holdersPerAddress));
    local.sin_addr.s_addr = htonl(0x7f000000u | static_cast<std::uint32_t>(address & 0xffffff));
    ::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(options_.targets[0].port));
    std::string host = options_.targets[0].host == "localhost" ? "127.0.0.1" : options_.targets[0].host;
    inet_pton(AF_INET, host.c_str(), &addr.sin_addr);
    int rc = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    if (rc != 0 && errno != EINPROGRESS) {
      ::close(fd);
      slot.retryAt = Clock::now() + std::chrono::milliseconds(100);
      ++failedConnects_;
      return;
    }
    slot.fd = fd;
    epoll_event event{};
    event.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP;
    event.data.u64 = index;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
  }

  void drop(std::size_t index, bool wasOpen) {
    Slot &slot = slots_[index];
    if (slot.fd >= 0) ::close(slot.fd); // also leaves the epoll set
    slot.fd = -1;
    if (wasOpen) {
      --open_;
      ++reconnects_;
      int now = open_.load();
      int low = lowest_.load();
      while (now < low && !lowest_.compare_exchange_weak(low, now)) {
      }
    }
    connect(index);
  }

  void loop() {
    static const std::string kHead = "GET /Kelo/updateScore_ppc.php HTTP/1.1\r\nHost: x\r\nX-Slow: ";
    std::vector<epoll_event> events(1024);
    auto nextTrickle = Clock::now();
    while (!stopping_) {
      int n = epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), 20);
      for (int k = 0; k < n; ++k) {
        std::size_t index = events[static_cast<std::size_t>(k)].data.u64;
        Slot &slot = slots_[index];
        std::uint32_t what = events[static_cast<std::size_t>(k)].events;
        if (slot.fd < 0) continue;
        if (!slot.connected) {
          int error = 0;
          socklen_t length = sizeof error;
          getsockopt(slot.fd, SOL_SOCKET, SO_ERROR, &error, &length);
          if (error != 0 || (what & (EPOLLERR | EPOLLHUP))) {
            ++failedConnects_;
            drop(index, false);
            continue;
          }
          if (what & EPOLLOUT) {
            slot.connected = true;
            ++open_;
            epoll_event event{};
            event.events = EPOLLIN | EPOLLRDHUP;
            event.data.u64 = index;
            epoll_ctl(epoll_, EPOLL_CTL_MOD, slot.fd, &event);
          }
          continue;
        }
        if (what & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) {
          // The server answered (refused or timed out) or closed: start over.
          char sink[512];
          while (::recv(slot.fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
          }
          drop(index, true);
        }
      }
      auto now = Clock::now();
      if (now >= nextTrickle) {
        nextTrickle = now + std::chrono::milliseconds(20);
        for (std::size_t i = 0; i < slots_.size(); ++i) {
          Slot &slot = slots_[i];
          if (slot.fd < 0) {
            if (now >= slot.retryAt) connect(i);
            continue;
          }
          if (!slot.trickle || !slot.connected || now < slot.nextByte) continue;
          char byte = slot.sent < kHead.size() ? kHead[slot.sent] : 'a';
          if (::send(slot.fd, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1) ++slot.sent;
          slot.nextByte = now + std::chrono::seconds(1);
        }
      }
    }
  }

  const Options &options_;
  int epoll_ = -1;
  std::vector<Slot> slots_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> open_{0};
  std::atomic<int> lowest_{1 << 30};
  std::atomic<std::uint64_t> reconnects_{0};
  std::atomic<std::uint64_t> failedConnects_{0};
};

// The server's resident memory in KiB (VmRSS), 0 when it cannot be read.
long residentKiB(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (in >> key) {
    if (key == "VmRSS:") {
      long kib = 0;
      in >> kib;
      return kib;
    }
    std::getline(in, key);
  }
  return 0;
}

// Reads every stored round back by its id: the bytes must be the ones
// posted. Answers how many were not.
std::uint64_t readRoundsBack(const Options &options, const std::vector<PostedRound> &stored) {
  Options one = options;
  one.host = options.targets[0].host;
  one.port = options.targets[0].port;
  Connection connection(one);
  std::uint64_t wrong = 0;
  std::string body;
  for (const PostedRound &round : stored) {
    const int status = connection.get("/api/rounds/" + std::to_string(round.id), body);
    if (status != 200 || body != round.bytes) {
      if (wrong < 3) std::printf("round %lld read back: status %d, %zu bytes\n", static_cast<long long>(round.id), status,
                                 body.size());
      ++wrong;
    }
  }
  return wrong;
}

int runLoad(const Options &options) {
  std::vector<std::string> rounds;
  if (options.replays) {
    auto made = Clock::now();
    rounds = makeRounds(options.seeds, options.seed);
    double madeSeconds = std::chrono::duration<double>(Clock::now() - made).count();
    std::size_t smallest = SIZE_MAX, largest = 0;
    for (const std::string &round : rounds) {
      smallest = std::min(smallest, round.size());
      largest = std::max(largest, round.size());
    }
    std::printf("rounds: %zu full rounds (11 levels, hard) from different seeds, %zu to %zu bytes, made in %.2f s\n",
                rounds.size(), smallest, largest, madeSeconds);
  }
  std::unique_ptr<Holders> holders;
  if (options.holders > 0) {
    holders = std::make_unique<Holders>(options);
    holders->start();
    // The ramp and up to five seconds more for all of them to be open
    // before measuring.
    auto until = Clock::now() + std::chrono::milliseconds(Holders::kRampMillis + 5000);
    while (holders->open() < options.holders && Clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::printf("holders: %d open of %d (%s, at most %d per address) before the clients start\n", holders->open(),
                options.holders, options.holderMode.c_str(), options.holdersPerAddress);
    holders->takeLowest();
  }
  std::atomic<bool> sampling{true};
  std::atomic<long> peakKiB{0};
  std::thread sampler;
  if (options.serverPid > 0) {
    sampler = std::thread([&] {
      while (sampling) {
        long kib = residentKiB(options.serverPid);
        if (kib > peakKiB) peakKiB = kib;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
  }

  std::vector<ClientResult> results(static_cast<std::size_t>(options.clients));
  std::vector<Options> perClient(static_cast<std::size_t>(options.clients), options);
  std::vector<std::thread> threads;
  auto start = Clock::now();
  auto deadline = start + std::chrono::milliseconds(static_cast<long long>(options.seconds * 1000));
  for (int c = 0; c < options.clients; ++c) {
    Options &mine = perClient[static_cast<std::size_t>(c)];
    const Target &target = options.targets[static_cast<std::size_t>(c) % options.targets.size()];
    mine.host = target.host;
    mine.port = target.port;
    if (options.replays) {
      threads.emplace_back(runRoundsClient, std::cref(mine), std::cref(rounds), c, deadline,
                           std::ref(results[static_cast<std::size_t>(c)]));
    } else {
      threads.emplace_back(runClient, std::cref(mine), c, deadline, std::ref(results[static_cast<std::size_t>(c)]));
    }
  }
  for (std::thread &t : threads) t.join();
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  int lowestHeld = holders ? std::min(holders->takeLowest(), holders->open()) : 0;
  int heldAtEnd = holders ? holders->open() : 0;
  if (holders) holders->stop();
  sampling = false;
  if (sampler.joinable()) sampler.join();

  ClientResult total;
  for (ClientResult &r : results) {
    total.ok += r.ok;
    total.busy += r.busy;
    total.otherStatus += r.otherStatus;
    total.transportErrors += r.transportErrors;
    total.badFetches += r.badFetches;
    total.submitMicros.insert(total.submitMicros.end(), r.submitMicros.begin(), r.submitMicros.end());
    total.fetchMicros.insert(total.fetchMicros.end(), r.fetchMicros.begin(), r.fetchMicros.end());
    total.acked.insert(total.acked.end(), r.acked.begin(), r.acked.end());
    total.duplicates += r.duplicates;
    for (PostedRound &round : r.stored) total.stored.push_back(std::move(round));
  }
  if (options.replays) {
    const std::uint64_t errors = total.busy + total.otherStatus + total.transportErrors + total.duplicates;
    std::printf("clients %d on %zu target(s), %.2f s, posting rounds to /api/rounds\n", options.clients,
                options.targets.size(), elapsed);
    std::printf("verified rounds stored (201): %llu, %.1f rounds/s\n", static_cast<unsigned long long>(total.ok),
                static_cast<double>(total.ok) / elapsed);
    std::printf("busy (503/429): %llu, other status: %llu, answered as already stored: %llu, transport errors: %llu\n",
                static_cast<unsigned long long>(total.busy), static_cast<unsigned long long>(total.otherStatus),
                static_cast<unsigned long long>(total.duplicates),
                static_cast<unsigned long long>(total.transportErrors));
    std::printf("errors: %llu\n", static_cast<unsigned long long>(errors));
    std::printf("latency round: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", percentile(total.submitMicros, 0.5),
                percentile(total.submitMicros, 0.99), percentile(total.submitMicros, 1.0));
    if (holders)
      std::printf("holders: %d open at the end, at least %d open throughout the clients' run, %llu dropped by the "
                  "server and opened again, %llu connects failed\n",
                  heldAtEnd, lowestHeld, static_cast<unsigned long long>(holders->reconnects()),
                  static_cast<unsigned long long>(holders->failedConnects()));
    if (options.serverPid > 0)
      std::printf("server memory: peak %.1f MB resident\n", static_cast<double>(peakKiB) / 1024.0);
    const std::uint64_t wrong = readRoundsBack(options, total.stored);
    std::printf("read back: %zu stored rounds, %llu not as posted\n", total.stored.size(),
                static_cast<unsigned long long>(wrong));
    return errors == 0 && wrong == 0 && total.ok > 0 ? 0 : 1;
  }
  std::vector<std::uint32_t> all = total.submitMicros;
  all.insert(all.end(), total.fetchMicros.begin(), total.fetchMicros.end());

  std::printf("clients %d on %zu target(s), %.2f s, fetch share %d%%\n", options.clients, options.targets.size(),
              elapsed, options.fetchPercent);
  std::printf("answered 200: %llu (%.0f req/s): %zu submissions (%.0f/s), %zu fetches (%.0f/s)\n",
              static_cast<unsigned long long>(total.ok), static_cast<double>(total.ok) / elapsed,
              total.submitMicros.size(), static_cast<double>(total.submitMicros.size()) / elapsed,
              total.fetchMicros.size(), static_cast<double>(total.fetchMicros.size()) / elapsed);
  std::printf("busy (503): %llu, other status: %llu, transport errors: %llu, bad tables: %llu\n",
              static_cast<unsigned long long>(total.busy), static_cast<unsigned long long>(total.otherStatus),
              static_cast<unsigned long long>(total.transportErrors),
              static_cast<unsigned long long>(total.badFetches));
  std::printf("errors: %llu\n", static_cast<unsigned long long>(total.busy + total.otherStatus +
                                                                 total.transportErrors + total.badFetches));
  std::printf("latency all: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", percentile(all, 0.5), percentile(all, 0.99),
              percentile(all, 1.0));
  std::printf("latency submit: p50 %.2f ms, p99 %.2f ms; fetch: p50 %.2f ms, p99 %.2f ms\n",
              percentile(total.submitMicros, 0.5), percentile(total.submitMicros, 0.99),
              percentile(total.fetchMicros, 0.5), percentile(total.fetchMicros, 0.99));
  if (holders)
    std::printf("holders: %d open at the end, at least %d open throughout the clients' run, %llu dropped by the "
                "server and opened again, %llu connects failed\n",
                heldAtEnd, lowestHeld, static_cast<unsigned long long>(holders->reconnects()),
                static_cast<unsigned long long>(holders->failedConnects()));
  if (options.serverPid > 0) std::printf("server memory: peak %.1f MB resident\n", static_cast<double>(peakKiB) / 1024.0);

  if (!options.ackedPath.empty()) {
    std::ofstream out(options.ackedPath, std::ios::trunc);
    for (const auto &[name, score] : total.acked) out << name << ' ' << score << '\n';
    out.flush();
    if (!out) {
      std::fprintf(stderr, "kelo-score-loadtest: cannot write %s\n", options.ackedPath.c_str());
      return 1;
    }
    std::printf("acknowledged submissions: %zu, listed in %s\n", total.acked.size(), options.ackedPath.c_str());
  }
  return total.badFetches == 0 && total.otherStatus == 0 ? 0 : 1;
}

// Fetches the table from every target and says whether they all agree.
int compareTargets(const Options &options) {
  std::vector<std::string> tables;
  for (const Target &target : options.targets) {
    Options one = options;
    one.host = target.host;
    one.port = target.port;
    Connection connection(one);
    std::string body;
    int status = connection.get("/Kelo/updateScore_ppc.php", body);
    std::printf("%s:%d: status %d, %s\n", target.host.c_str(), target.port, status,
                isFullTable(body) ? "100 records" : "NOT a full table");
    if (status != 200 || !isFullTable(body)) return 1;
    tables.push_back(body);
  }
  for (std::size_t i = 1; i < tables.size(); ++i) {
    if (tables[i] != tables[0]) {
      std::printf("compare: target %zu answers a different table than target 0\n", i);
      return 1;
    }
  }
  std::printf("compare: %zu targets answer the same table\n", tables.size());
  return 0;
}

int verify(const Options &options) {
  if (options.ackedPath.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::error_code ec;
  if (!ScoreStore::isPostgresUri(options.verifyDb) && !std::filesystem::is_regular_file(options.verifyDb, ec)) {
    std::fprintf(stderr, "kelo-score-loadtest: no database %s\n", options.verifyDb.c_str());
    return 1;
  }
  std::ifstream in(options.ackedPath);
  if (!in) {
    std::fprintf(stderr, "kelo-score-loadtest: cannot read %s\n", options.ackedPath.c_str());
    return 1;
  }
  ScoreStore store;
  if (!store.open(options.verifyDb)) {
    std::fprintf(stderr, "kelo-score-loadtest: %s\n", store.error().c_str());
    return 1;
  }
  std::string name;
  std::uint32_t score = 0;
  std::uint64_t checked = 0;
  std::uint64_t missing = 0;
  while (in >> name >> score) {
    ++checked;
    if (!store.contains(name, score)) {
      if (missing < 10) std::printf("missing: %s %u\n", name.c_str(), score);
      ++missing;
    }
  }
  std::printf("verify: %llu acknowledged, %llu missing, %lld rows in the table, best 100 %s\n",
              static_cast<unsigned long long>(checked), static_cast<unsigned long long>(missing),
              static_cast<long long>(store.rowCount()),
              store.best(ScoreStore::kTableSize).size() == ScoreStore::kTableSize ? "complete" : "INCOMPLETE");
  return missing == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
  Options options;
  bool haveTarget = false;
  bool holdersGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    bool hasValue = i + 1 < argc;
    long value = 0;
    if (arg == "--target" && hasValue) {
      std::string_view target = argv[++i];
      std::size_t colon = target.rfind(':');
      if (colon == std::string_view::npos || !parseInt(target.substr(colon + 1), 1, 65535, value)) {
        std::fputs(kUsage, stderr);
        return 2;
      }
      options.targets.push_back(Target{std::string(target.substr(0, colon)), static_cast<int>(value)});
      haveTarget = true;
    } else if (arg == "--holders" && hasValue && parseInt(argv[i + 1], 0, 100000, value)) {
      options.holders = static_cast<int>(value);
      holdersGiven = true;
      ++i;
    } else if (arg == "--holder-mode" && hasValue &&
               (std::string_view(argv[i + 1]) == "idle" || std::string_view(argv[i + 1]) == "trickle" ||
                std::string_view(argv[i + 1]) == "mixed")) {
      options.holderMode = argv[++i];
    } else if (arg == "--holders-per-address" && hasValue && parseInt(argv[i + 1], 1, 100000, value)) {
      options.holdersPerAddress = static_cast<int>(value);
      ++i;
    } else if (arg == "--server-pid" && hasValue && parseInt(argv[i + 1], 1, 999999999, value)) {
      options.serverPid = static_cast<int>(value);
      ++i;
    } else if (arg == "--compare") {
      options.compare = true;
    } else if (arg == "--replays") {
      options.replays = true;
    } else if (arg == "--seeds" && hasValue && parseInt(argv[i + 1], 1, 10000, value)) {
      options.seeds = static_cast<int>(value);
      ++i;
    } else if (arg == "--clients" && hasValue && parseInt(argv[i + 1], 1, 1000, value)) {
      options.clients = static_cast<int>(value);
      ++i;
    } else if (arg == "--seconds" && hasValue && parseInt(argv[i + 1], 1, 300, value)) {
      options.seconds = static_cast<double>(value);
      ++i;
    } else if (arg == "--fetch-percent" && hasValue && parseInt(argv[i + 1], 0, 100, value)) {
      options.fetchPercent = static_cast<int>(value);
      ++i;
    } else if (arg == "--seed" && hasValue && parseInt(argv[i + 1], 0, 1000000000, value)) {
      options.seed = static_cast<std::uint32_t>(value);
      ++i;
    } else if (arg == "--acked" && hasValue) {
      options.ackedPath = argv[++i];
    } else if (arg == "--verify" && hasValue) {
      options.verifyDb = argv[++i];
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (!options.verifyDb.empty()) return verify(options);
  if (!haveTarget) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  for (const Target &target : options.targets) {
    if (!isLoopback(target.host)) {
      std::fprintf(stderr, "kelo-score-loadtest: %s is not a loopback address\n", target.host.c_str());
      return 2;
    }
  }
  if (options.compare) return compareTargets(options);
  // Rounds are posted beside ten thousand idle players unless told otherwise.
  if (options.replays && !holdersGiven) {
    options.holders = 10000;
    options.holderMode = "idle";
  }
  // Every holder is a descriptor: take all the process may have.
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  return runLoad(options);
}
