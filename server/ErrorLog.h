// ErrorLog: the score server's runtime errors on stderr, where systemd's
// journal keeps them. A fault that goes on (the database down, the disk
// full) would otherwise write a line per request: each kind of error is
// written at most once a minute, the next line saying how many more there
// were meanwhile. A database URI's password never reaches the log, even
// when a library repeats the URI in its message.
#pragma once

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class ErrorLog {
public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kInterval{60};

  // Lines go to `out` (stderr by default), each "kelo-score-server: TEXT".
  explicit ErrorLog(std::FILE *out = stderr) : out_(out) {}

  // Leaves the password of a database URI out of every line (as written
  // in the URI and percent-decoded).
  void hidePasswordOf(std::string_view uri);

  // Writes the line for an error of `kind` unless one of that kind was
  // written less than a minute ago; then it is only counted.
  void report(std::string_view kind, std::string_view text, Clock::time_point now = Clock::now());

  // The line as it would be written: secrets replaced by "***".
  std::string redact(std::string_view text) const;

  // The password of a URI ("scheme://user:PASSWORD@host/..." or
  // "...?password=PASSWORD"), empty when it has none.
  static std::string uriPassword(std::string_view uri);

private:
  struct Kind {
    Clock::time_point lastWritten;
    unsigned suppressed = 0; // reports since lastWritten that were not written
  };

  std::FILE *out_;
  mutable std::mutex mutex_;
  std::map<std::string, Kind, std::less<>> kinds_;
  std::vector<std::string> secrets_;
};
