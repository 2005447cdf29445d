// ScoreRequest: what one request target of the score exchange asks for.
// The game sends "/Kelo/updateScore_ppc.php?myname=NAME&myscore=N" to submit
// a score and the same path without a query to fetch the shared table. This
// class reads such a target and refuses everything the game would never send,
// so that nothing odd reaches the store. It touches no socket and no file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class ScoreRequest {
public:
  enum class Kind {
    Fetch,   // the path alone: answer the best 100
    Submit,  // a valid name and score to record
    Invalid, // the right path, but a query the game would never send
    NotFound // another path
  };

  static constexpr std::string_view kPath = "/Kelo/updateScore_ppc.php";
  static constexpr std::size_t kMaxNameLength = 8;
  static constexpr std::uint32_t kMaxScore = 999999;
  // The longest query a valid submission can take, with every byte of the
  // name and the score written as a %XX escape, plus the keys: anything longer
  // is refused before it is decoded.
  static constexpr std::size_t kMaxQueryLength = 128;

  // Reads a raw request target (path and query, as on the request line).
  static ScoreRequest parse(std::string_view target);

  // Names are 1 to 8 of "A"–"Z", "_" and ".": the letters the game's name
  // entry offers.
  static bool isValidName(std::string_view name);

  Kind kind = Kind::Invalid;
  std::string name;       // Submit only: the decoded name
  std::uint32_t score = 0; // Submit only: 1..kMaxScore
  std::string reason;     // Invalid only: a short explanation for the answer
};
