// LeaderboardPage: the shared table written out for people and programs:
// the game's ";NAME,SCORE" records, an HTML page in the game's colours
// (night blue, an ivory card, amber accents; readable on a phone and at
// 200 % zoom, no script), and JSON; scores the server verified are marked,
// with the URL of their replay. Names are escaped for each format even
// though the store only holds A-Z, "_" and ".". Equal scores share a rank
// (1, 2, 2, 4): on the page and in the JSON. The page carries the game's
// icon, a link to the game's own page, when the table was read, and the
// tags a chat or a social site reads for its preview of a shared link.
#pragma once

#include "server/ScoreBackend.h"

#include <ctime>
#include <string>
#include <vector>

class LeaderboardPage {
public:
  // Where the game can be had (its home page).
  static constexpr const char *kGamePage = "https://kelo.github.io/";

  static std::string records(const std::vector<ScoreRecord> &rows);
  // updated: when the table was read (0: not said). Verified scores carry
  // a mark; the page offers "all" and "verified only", and with
  // verifiedOnly shows only those, ranked among themselves. With playLink,
  // the page offers the browser game at /play/.
  static std::string html(const std::vector<ScoreRecord> &rows, std::time_t updated = 0, bool verifiedOnly = false,
                          bool playLink = false);
  static std::string json(const std::vector<ScoreRecord> &rows);
  // The rank of each row: one more than the rows with a higher score.
  static std::vector<int> ranks(const std::vector<ScoreRecord> &rows);

  static std::string escapeHtml(std::string_view text);
  static std::string escapeJson(std::string_view text);
};
