// kelo-score-loadtest: drives a score server on this machine with concurrent
// clients for a bounded time and prints throughput and latency; and checks a
// database against the list of submissions the server acknowledged.
//
//   kelo-score-loadtest --target 127.0.0.1:PORT [--clients N] [--seconds S]
//                       [--fetch-percent P] [--acked FILE] [--seed N]
//   kelo-score-loadtest --verify DBFILE --acked FILE
//
// Each client keeps one HTTP/1.1 connection (reconnecting when the server
// closes it or is gone) and sends, like the game, submissions
// "?myname=NAME&myscore=N" and plain fetches. Every submission answered 200
// is written to the --acked file, one "NAME SCORE" a line. Only loopback
// targets are accepted: this tool is for measuring our own server.
#include "server/ScoreStore.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  std::string host = "127.0.0.1";
  int port = 8080;
  int clients = 8;
  double seconds = 5.0;
  int fetchPercent = 20;
  std::string ackedPath;
  std::string verifyDb;
  std::uint32_t seed = 1;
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
};

const char *const kUsage =
    "usage: kelo-score-loadtest --target 127.0.0.1:PORT [--clients N] [--seconds S]\n"
    "                           [--fetch-percent P] [--acked FILE] [--seed N]\n"
    "       kelo-score-loadtest --verify DBFILE --acked FILE\n";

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

double percentile(std::vector<std::uint32_t> &samples, double p) {
  if (samples.empty()) return 0.0;
  std::size_t index = static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1) + 0.5);
  std::nth_element(samples.begin(), samples.begin() + static_cast<long>(index), samples.end());
  return samples[index] / 1000.0;
}

int runLoad(const Options &options) {
  std::vector<ClientResult> results(static_cast<std::size_t>(options.clients));
  std::vector<std::thread> threads;
  auto start = Clock::now();
  auto deadline = start + std::chrono::milliseconds(static_cast<long long>(options.seconds * 1000));
  for (int c = 0; c < options.clients; ++c)
    threads.emplace_back(runClient, std::cref(options), c, deadline, std::ref(results[static_cast<std::size_t>(c)]));
  for (std::thread &t : threads) t.join();
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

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
  }
  std::vector<std::uint32_t> all = total.submitMicros;
  all.insert(all.end(), total.fetchMicros.begin(), total.fetchMicros.end());

  std::printf("clients %d, %.2f s, fetch share %d%%\n", options.clients, elapsed, options.fetchPercent);
  std::printf("answered 200: %llu (%.0f req/s): %zu submissions (%.0f/s), %zu fetches (%.0f/s)\n",
              static_cast<unsigned long long>(total.ok), static_cast<double>(total.ok) / elapsed,
              total.submitMicros.size(), static_cast<double>(total.submitMicros.size()) / elapsed,
              total.fetchMicros.size(), static_cast<double>(total.fetchMicros.size()) / elapsed);
  std::printf("busy (503): %llu, other status: %llu, transport errors: %llu, bad tables: %llu\n",
              static_cast<unsigned long long>(total.busy), static_cast<unsigned long long>(total.otherStatus),
              static_cast<unsigned long long>(total.transportErrors),
              static_cast<unsigned long long>(total.badFetches));
  std::printf("latency all: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", percentile(all, 0.5), percentile(all, 0.99),
              percentile(all, 1.0));
  std::printf("latency submit: p50 %.2f ms, p99 %.2f ms; fetch: p50 %.2f ms, p99 %.2f ms\n",
              percentile(total.submitMicros, 0.5), percentile(total.submitMicros, 0.99),
              percentile(total.fetchMicros, 0.5), percentile(total.fetchMicros, 0.99));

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

int verify(const Options &options) {
  if (options.ackedPath.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(options.verifyDb, ec)) {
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
      options.host = std::string(target.substr(0, colon));
      options.port = static_cast<int>(value);
      haveTarget = true;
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
  if (!isLoopback(options.host)) {
    std::fprintf(stderr, "kelo-score-loadtest: %s is not a loopback address\n", options.host.c_str());
    return 2;
  }
  return runLoad(options);
}
