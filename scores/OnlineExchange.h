// OnlineExchange: shares the high-score table with the score server. It
// sends each entry entered here and not yet replaced from the server (one
// GET each, in table order), then fetches the server's table with one more
// GET and copies its records over the local entries in place. It runs to
// its end inside a frame update and tells the player nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct ScoreEntry;
class ScoreTable;

class OnlineExchange {
 public:
  static constexpr std::size_t kMaxResponse = 8191;  // bytes of the fetched table read at most
  static constexpr int kMaxRecords = 100;
  static constexpr std::size_t kMaxNameUnits = 8;

  // baseUrl: "http://HOST[:PORT]/Kelo/updateScore_ppc.php".
  explicit OnlineExchange(std::string baseUrl);

  // Submissions, then the fetch. Stops quietly at the first request that
  // gets no answer; the table changes only through a fetched answer.
  void run(ScoreTable& table) const;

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
