// OnlineExchange: shares the high-score table with the score server. It
// sends each entry entered here and not yet replaced from the server (one
// GET each, in table order), then fetches the server's table with one more
// GET and copies its records over the local entries in place. The work
// comes in three steps so that the network can be left to another thread:
// the plan is read from the table, the requests touch no table, and the
// result is applied to the table between frames.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

struct ScoreEntry;
class ScoreTable;

class OnlineExchange {
 public:
  static constexpr std::size_t kMaxResponse = 8191;  // bytes of the fetched table read at most
  static constexpr int kMaxRecords = 100;
  static constexpr std::size_t kMaxNameUnits = 8;
  // The whole exchange, however many entries wait to be sent.
  static constexpr std::chrono::milliseconds kDeadline{10000};

  // The requests of one exchange, read from the table.
  struct Plan {
    std::vector<std::string> submissions;  // one URL per unsent entry, in table order
    std::string fetch;                     // the server's table
  };

  enum class Outcome {
    Shared,     // every submission was answered and the server's table came
    NotShared,  // a request got no (whole) answer, or the answer was not the table
    Cancelled,  // given up before it ended; nothing is to be applied
  };

  struct Result {
    Outcome outcome = Outcome::NotShared;
    std::string table;  // the fetched answer, at most kMaxResponse bytes, when Shared
  };

  // baseUrl: "http://HOST[:PORT]/Kelo/updateScore_ppc.php".
  explicit OnlineExchange(std::string baseUrl);

  Plan plan(const ScoreTable& table) const;
  // Submissions, then the fetch. Stops at the first request that gets no
  // answer, at the limit's deadline or when it is cancelled. Reads and
  // writes no table, so it may run on any thread.
  static Result perform(platform::Platform& platform, const Plan& plan, const platform::HttpLimit& limit);
  // A fetched table into the entries; nothing for any other outcome.
  static void apply(const Result& result, ScoreTable& table);

  // The three steps at once on the calling thread, within kDeadline.
  // Without a platform nothing is sent or changed.
  Outcome run(ScoreTable& table) const;

  // The submission URL of an entry: base "?myname=" name "&myscore=" score.
  std::string submissionUrl(const ScoreEntry& entry) const;

  // Copies the records of a fetched answer over the entries 0, 1, ... and
  // redraws what changed; returns the number of records taken. Reading stops
  // at the first zero byte, the first record it cannot read, a name of more
  // than eight characters, or after 100 records.
  static int applyResponse(std::string_view text, ScoreTable& table);

  // The score that starts at `at`, read as the C library's text-to-integer
  // conversion reads it (white space, a sign, digits; 0 when there are none;
  // clamped to the 32-bit signed range), then taken as unsigned 32-bit.
  static uint32_t parseScore(std::string_view text, std::size_t at);

 private:
  std::string baseUrl_;
};
