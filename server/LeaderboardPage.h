// LeaderboardPage: the shared table written out for people and programs:
// the game's ";NAME,SCORE" records, an HTML page in the game's colours
// (night blue, an ivory card, amber accents; readable on a phone and at
// 200 % zoom, no script), and JSON. Names are escaped for each format even
// though the store only holds A-Z, "_" and ".".
#pragma once

#include "server/ScoreBackend.h"

#include <string>
#include <vector>

class LeaderboardPage {
public:
  static std::string records(const std::vector<ScoreRecord> &rows);
  // With playLink, the page offers the browser game at /play/.
  static std::string html(const std::vector<ScoreRecord> &rows, bool playLink = false);
  static std::string json(const std::vector<ScoreRecord> &rows);

  static std::string escapeHtml(std::string_view text);
  static std::string escapeJson(std::string_view text);
};
