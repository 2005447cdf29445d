// ReplayVerifier: plays a replay's round again by the rules alone and says
// what it comes to, or why it cannot be the round it claims to be. Every
// action must be one the round could have taken where it stands: a tap only
// on a tile and only while the board is in play (or coming into play, in the
// few frames after a deal before the level's clock first runs), at most two board updates a
// frame, no more than 32 tapped cells waiting, a pair recorded as leaving
// must leave, a loss only when the time ran
// out or a stuck board had no shuffle, nothing after the round ended, the
// clock set only as the last thing of a frame, and a frame that finds the
// time run out ends the round. What the file claims (score, result, levels,
// frames) must be what the round came to. Frames in which nothing happens
// cost nothing beyond the clock's count.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "rules/ReplayFile.h"
#include "rules/Round.h"

class ReplayVerifier {
 public:
  struct Outcome {
    ReplayFile::Result result = ReplayFile::Result::InPlay;
    int32_t score = 0;   // a finished round's with the time left counted in
    int32_t levels = 1;  // levels reached
  };
  struct Verdict {
    bool valid = false;
    std::string reason;  // why not, one line
    // The round as the rules played it (as far as they got).
    Outcome outcome;
    int32_t difficulty = 0;
    uint64_t frames = 0;
    uint64_t seed = 0;
    std::string name;
  };

  static Verdict verify(std::span<const uint8_t> bytes);
  // `played`, when given, takes the round as the rules left it, at the
  // file's last frame (or where they stopped, when it is not whole).
  static Verdict verify(const ReplayFile& file, Round* played = nullptr);

  // Where a round stands, as a replay claims it.
  static Outcome outcomeOf(const Round& round);
  // True once nothing more can happen to the round: lost, or finished with
  // its time counted in.
  static bool hasEnded(const Round& round);
};
