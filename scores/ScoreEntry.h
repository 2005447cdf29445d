// ScoreEntry: one row of the high-score table — who scored what, whether the
// score still has to go to the score server, the replay of the round that
// made it (when it is kept), and the row's drawing caches,
// which travel with the record when it changes place in the table.
#pragma once

#include <cstdint>
#include <string>

struct ScoreEntry {
  uint8_t unsent = 0;            // entered here and not yet replaced by a server record
  char16_t name[9] = {};         // at most 8 characters, then a zero unit
  uint32_t score = 0;
  int32_t nameGlyphs[8][2] = {}; // (column, row) in the letter font per character, (-1, -1) = nothing
  int32_t scoreDigits[6] = {};   // digits for 100000 down to 1, -1 = blank
  std::string replay;            // the round's replay in the save folder's replays/, or empty
};
