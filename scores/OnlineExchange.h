// OnlineExchange: shares the high-score table with the score server. It
// sends each entry entered here and not yet taken by the server, in table
// order: an entry that keeps its round's replay as the replay, posted to
// the server's "/api/rounds", which plays the round again and answers the
// score it came to (that score is the entry's from then on); with the GET
// of old an entry without one, an entry whose replay the server refuses
// (422, 413), and every entry once the server turns out not to take
// replays (404, 405, 501). Only a 2xx answer counts as taken. Then it
// fetches the server's table with one more GET and copies its records over the local
// entries in place, keeping every entry the server has not taken. The work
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
#include <span>

#include "platform/Platform.h"

struct ScoreEntry;
class ScoreTable;

class OnlineExchange {
 public:
  static constexpr std::size_t kMaxResponse = 8191;  // bytes of the fetched table read at most
  static constexpr std::size_t kMaxRoundAnswer = 1024;  // bytes of a posted round's answer read at most
  static constexpr int kMaxRecords = 100;
  static constexpr std::size_t kMaxNameUnits = 8;
  // The whole exchange, however many entries wait to be sent.
  static constexpr std::chrono::milliseconds kDeadline{10000};

  // An entry as it was sent: the record, and what it held then.
  struct SentEntry {
    const ScoreEntry* entry = nullptr;
    std::u16string name;
    uint32_t score = 0;
    bool verified = false;        // taken as a replay the server played again
    uint32_t serverScore = 0;     // verified: the score the server came to
  };

  // The requests of one exchange, read from the table.
  struct Plan {
    std::vector<std::string> submissions;  // one URL per unsent entry, in table order
    std::vector<SentEntry> entries;        // the entry of each submission
    std::vector<std::vector<uint8_t>> replays;  // the replay of each submission, or empty
    std::string rounds;                    // where replays are posted
    std::string fetch;                     // the server's table
  };

  enum class Outcome {
    Shared,     // every submission was taken (2xx) and the server's table came
    NotShared,  // a submission was refused or unanswered, or the table did not come
    Cancelled,  // given up before it ended; nothing is to be applied
  };

  struct Result {
    Outcome outcome = Outcome::NotShared;
    bool tableFetched = false;             // `table` holds the server's answer
    std::string table;                     // the fetched answer, at most kMaxResponse bytes
    std::vector<SentEntry> acknowledged;   // submissions the server answered with 2xx
  };

  // baseUrl: "http://HOST[:PORT]/Kelo/updateScore_ppc.php".
  explicit OnlineExchange(std::string baseUrl);

  Plan plan(const ScoreTable& table) const;
  // Submissions, then the fetch. Stops at the first request that gets no
  // answer, at the limit's deadline or when it is cancelled. Reads and
  // writes no table, so it may run on any thread.
  static Result perform(platform::Platform& platform, const Plan& plan, const platform::HttpLimit& limit);
  // The entries the server took are no longer unsent; a fetched table goes
  // into the entries, merged with those still unsent. Answers whether the
  // table changed.
  static bool apply(const Result& result, ScoreTable& table);

  // The three steps at once on the calling thread, within kDeadline, with
  // `platform` as the HTTP client. Without one nothing is sent or changed.
  Outcome run(platform::Platform* platform, ScoreTable& table) const;

  // The submission URL of an entry: base "?myname=" name "&myscore=" score.
  std::string submissionUrl(const ScoreEntry& entry) const;
  // Where replays are posted: the server of the base URL, "/api/rounds".
  std::string roundsUrl() const;
  // The score in a posted round's answer ({"id":7,"score":78886,
  // "verified":true,...}) when it says the round was verified.
  static bool readRoundAnswer(std::string_view json, uint32_t& score);

  // Copies the records of a fetched answer over the entries 0, 1, ... and
  // redraws what changed; returns the number of records taken. Reading stops
  // at the first zero byte, the first record it cannot read, a name of more
  // than eight characters, or after 100 records. An entry still unsent is
  // never overwritten: it is kept below every record with a higher or equal
  // score, and the lowest entries the server sent or sent before make room.
  static int applyResponse(std::string_view text, ScoreTable& table);

  // The score that starts at `at`, read as the C library's text-to-integer
  // conversion reads it (white space, a sign, digits; 0 when there are none;
  // clamped to the 32-bit signed range), then taken as unsigned 32-bit.
  static uint32_t parseScore(std::string_view text, std::size_t at);

 private:
  std::string baseUrl_;
};
