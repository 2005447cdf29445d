// LeaderboardPage: the three renderings of the table.
#include "server/LeaderboardPage.h"

#include <cstdio>

namespace {

// Our own style sheet: the game's night-blue sky, its ivory panels and the
// amber of its highlights. Sizes are in rem and the card shrinks with the
// window, so a phone and a 200 % zoom both get one readable column.
const char *const kStyle = R"css(
:root { color-scheme: dark; }
* { box-sizing: border-box; }
body { margin: 0; min-height: 100vh; background: #0b1633;
  background-image: radial-gradient(circle at 20% 10%, #1c2f66 0, transparent 45%),
                    radial-gradient(circle at 85% 80%, #16285a 0, transparent 40%);
  color: #2a2112; font-family: "DejaVu Sans", Verdana, sans-serif; font-size: 1rem;
  display: flex; justify-content: center; padding: 1.5rem 0.75rem; }
main { width: 100%; max-width: 34rem; background: #fbf5e3; border: 0.25rem solid #e8a33c;
  border-radius: 1rem; box-shadow: 0 0.5rem 2rem rgba(0, 0, 0, 0.45); padding: 1.25rem 1rem 1.5rem; }
h1 { margin: 0 0 0.25rem; text-align: center; font-size: 2rem; letter-spacing: 0.08em;
  color: #b86a00; text-shadow: 0 0.1rem 0 #f3d9a4; }
p.lead { margin: 0 0 1rem; text-align: center; color: #5b4a2a; }
table { width: 100%; border-collapse: collapse; font-variant-numeric: tabular-nums; }
caption { caption-side: top; text-align: left; font-weight: bold; color: #7a5200; padding-bottom: 0.4rem; }
thead th { background: #e8a33c; color: #2a1a00; text-align: left; padding: 0.45rem 0.6rem; }
thead th:first-child { border-top-left-radius: 0.5rem; }
thead th:last-child { border-top-right-radius: 0.5rem; text-align: right; }
tbody th, tbody td { padding: 0.35rem 0.6rem; border-bottom: 1px solid #ead9b3; }
tbody th { text-align: left; font-weight: normal; color: #7a5200; width: 3.5rem; }
tbody td.score { text-align: right; font-weight: bold; }
tbody tr:nth-child(-n+3) td, tbody tr:nth-child(-n+3) th { color: #9a4f00; font-weight: bold; }
tbody tr:nth-child(even) { background: #f5ecd2; }
footer { margin-top: 1rem; text-align: center; font-size: 0.85rem; color: #6b5a3a; }
footer p { margin: 0.3rem 0; }
a { color: #9a4f00; }
nav.choice { text-align: center; margin: 0 0 0.75rem; }
nav.choice a, nav.choice strong { margin: 0 0.4rem; }
td.verified { color: #2f7a1f; font-weight: bold; text-align: center; width: 2rem; }
)css";

} // namespace

// Replaces the five characters that are special in HTML text and in quoted attribute values with
// entities, so one result fits both a table cell and the double-quoted description attribute.
// Every other byte, non-ASCII included, is copied unchanged. The reserve is only a first guess,
// because each escape makes the string longer.
std::string LeaderboardPage::escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&#39;"; break;
    default: out += c;
    }
  }
  return out;
}

std::string LeaderboardPage::escapeJson(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // The unsigned copy makes bytes from 0x80 up compare as large rather than negative. Without it
    // they would fall into the control-character branch.
    auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || c == '<' || c == '>' || c == '&') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

// Each row adds ";NAME,SCORE" with the separator in front: rows AB/120 and C/90 give
// ";AB,120;C,90", and no rows give an empty string. Names go in unescaped.
std::string LeaderboardPage::records(const std::vector<ScoreRecord> &rows) {
  std::string answer;
  answer.reserve(rows.size() * 16);
  for (const ScoreRecord &row : rows) {
    answer += ';';
    answer += row.name;
    answer += ',';
    answer += std::to_string(row.score);
  }
  return answer;
}

// This matches the header's rule only when rows come sorted by score, highest first. A row whose
// score equals the previous row's takes that row's rank; any other row takes its position plus
// one. Scores 500, 400, 400, 300 give 1, 2, 2, 4.
std::vector<int> LeaderboardPage::ranks(const std::vector<ScoreRecord> &rows) {
  std::vector<int> out(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    out[i] = i > 0 && rows[i].score == rows[i - 1].score ? out[i - 1] : static_cast<int>(i) + 1;
  return out;
}

std::string LeaderboardPage::html(const std::vector<ScoreRecord> &rows, std::time_t updated, bool verifiedOnly,
                                  bool playLink) {
  // The rows shown: with verifiedOnly the verified ones, ranked among
  // themselves.
  std::vector<ScoreRecord> kept;
  // kept holds copies of the verified rows in their original order, so ranks() numbers them among
  // themselves. Verified 400 and 300 rank 1 and 2 even when an unverified 500 leads the full
  // table.
  if (verifiedOnly)
    for (const ScoreRecord &row : rows)
      if (row.verified) kept.push_back(row);
  // The reference stays valid because kept lives until the function returns.
  const std::vector<ScoreRecord> &shown = verifiedOnly ? kept : rows;
  std::string page;
  // The reserve covers roughly the fixed markup and style sheet plus about 128 bytes a row; a
  // longer page simply grows the string.
  page.reserve(5120 + shown.size() * 128);
  const std::string kind = verifiedOnly ? " verified" : "";
  // kind carries its own leading space, giving "best verified" or just "best". front() is read
  // only when shown is non-empty. The leader's name is HTML-escaped because the sentence goes into
  // two attributes.
  const std::string description = shown.empty() ? "The best" + kind + " scores shared by Kelo players."
                                                 : "The best " + std::to_string(shown.size()) + kind +
                                                       " scores shared by Kelo players; first: " +
                                                       escapeHtml(shown.front().name) + " with " +
                                                       std::to_string(shown.front().score) + ".";
  page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
          "<title>Kelo high scores</title>\n"
          "<meta name=\"description\" content=\"" + description + "\">\n"
          "<meta property=\"og:type\" content=\"website\">\n"
          "<meta property=\"og:site_name\" content=\"Kelo\">\n"
          "<meta property=\"og:title\" content=\"Kelo high scores\">\n"
          "<meta property=\"og:description\" content=\"" + description + "\">\n"
          "<meta name=\"twitter:card\" content=\"summary\">\n"
          "<link rel=\"icon\" type=\"image/png\" href=\"/favicon.png\">\n<style>";
  // The style sheet is inlined, so the page needs no second request to look right.
  page += kStyle;
  // The current choice is shown as plain strong text and the other as a link. The play paragraph
  // appears only with playLink.
  page += "</style>\n</head>\n<body>\n<main>\n<h1>KELO</h1>\n"
          "<p class=\"lead\">The best " +
          std::to_string(shown.size()) + kind + " scores shared by players</p>\n<nav class=\"choice\">" +
          (verifiedOnly ? "<a href=\"/\">all</a> <strong>verified only</strong>"
                        : "<strong>all</strong> <a href=\"/?verified\">verified only</a>") +
          "</nav>\n" +
          (playLink ? "<p class=\"play\"><a href=\"/play/\">Play kelo in your browser</a></p>\n" : "") +
          "<table>\n<caption>High scores</caption>\n"
          "<thead><tr><th scope=\"col\">Rank</th><th scope=\"col\">Name</th>"
          "<th scope=\"col\">Score</th>"
          "<th scope=\"col\"><abbr title=\"verified: the server played the round again\">&#10003;</abbr></th>"
          "</tr></thead>\n<tbody>\n";
  // Ranks come from shown, not rows, so the verified-only view starts again at 1.
  const std::vector<int> rank = ranks(shown);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const ScoreRecord &row = shown[i];
    std::string mark;
    // A verified row with a positive roundId links its check mark to /api/rounds/ID. A verified
    // row without one gets a bare mark, and an unverified row gets an empty cell.
    if (row.verified) {
      mark = row.roundId > 0 ? "<a href=\"/api/rounds/" + std::to_string(row.roundId) +
                                   "\" title=\"verified: its replay\">&#10003;</a>"
                             : "<span title=\"verified\">&#10003;</span>";
    }
    // Only the name needs escaping; rank and score are decimal numbers.
    page += "<tr><th scope=\"row\">" + std::to_string(rank[i]) + "</th><td class=\"name\">" + escapeHtml(row.name) +
            "</td><td class=\"score\">" + std::to_string(row.score) + "</td><td class=\"verified\">" + mark +
            "</td></tr>\n";
  }
  page += "</tbody>\n</table>\n<footer>\n";
  // A zero or negative time leaves out the updated line. The time is broken down in UTC and
  // written twice: in ISO form for the datetime attribute and in shorter form for readers. Both
  // fit their buffers with a four-digit year.
  if (updated > 0) {
    std::tm utc{};
    gmtime_r(&updated, &utc);
    char machine[32];
    char when[40];
    std::strftime(machine, sizeof machine, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M UTC", &utc);
    page += "<p>Updated <time datetime=\"" + std::string(machine) + "\">" + when + "</time>.</p>\n";
  }
  page += "<p>&#10003; marks a score the server verified by playing its round again.</p>\n"
          "<p>Play <a href=\"" + std::string(kGamePage) + "\">Kelo</a> and share your own. "
          "Also as <a href=\"/api/scores\">JSON</a>.</p>\n</footer>\n</main>\n</body>\n</html>\n";
  return page;
}

// Always covers every row, with no verified filter, ranked across all of them. No rows give
// {"scores":[]}.
std::string LeaderboardPage::json(const std::vector<ScoreRecord> &rows) {
  std::string out = "{\"scores\":[";
  const std::vector<int> rank = ranks(rows);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ScoreRecord &row = rows[i];
    // The comma goes before every object but the first, so the array has no trailing comma.
    if (i > 0) out += ',';
    out += "{\"rank\":" + std::to_string(rank[i]) + ",\"name\":\"" + escapeJson(row.name) +
           "\",\"score\":" + std::to_string(row.score) + ",\"verified\":" + (row.verified ? "true" : "false");
    // The replay key appears only for a positive roundId, as in
    // {"rank":1,"name":"AB","score":120,"verified":true,"replay":"/api/rounds/7"}.
    if (row.roundId > 0) out += ",\"replay\":\"/api/rounds/" + std::to_string(row.roundId) + "\"";
    out += "}";
  }
  out += "]}\n";
  return out;
}
