// The table written for browsers and programs: escaped names, rows in
// order, equal scores sharing a rank, JSON a strict reader takes, and what
// a browser and a link preview read of the page besides.
#include "server/LeaderboardPage.h"

#include <gtest/gtest.h>

namespace {

TEST(LeaderboardPage, EscapesWhatMarkupWouldTakeAsItsOwn) {
  EXPECT_EQ(LeaderboardPage::escapeHtml("<b>&\"'x"), "&lt;b&gt;&amp;&quot;&#39;x");
  EXPECT_EQ(LeaderboardPage::escapeJson("a\"b\\c\n</"), "a\\\"b\\\\c\\u000a\\u003c/");
  std::vector<ScoreRecord> rows = {{"<I>", 30}, {"A&B", 20}};
  std::string page = LeaderboardPage::html(rows);
  EXPECT_EQ(page.find("<I>"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"name\">&lt;I&gt;</td>"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"name\">A&amp;B</td>"), std::string::npos);
  EXPECT_EQ(LeaderboardPage::json(rows),
            "{\"scores\":[{\"rank\":1,\"name\":\"\\u003cI\\u003e\",\"score\":30,\"verified\":false},"
            "{\"rank\":2,\"name\":\"A\\u0026B\",\"score\":20,\"verified\":false}]}\n");
}

TEST(LeaderboardPage, PageListsEveryRowInOrderUnderHeaders) {
  std::vector<ScoreRecord> rows;
  for (int i = 0; i < 100; ++i) rows.push_back({"P" + std::string(1, static_cast<char>('A' + i % 26)), 1000u - static_cast<unsigned>(i)});
  std::string page = LeaderboardPage::html(rows);
  EXPECT_NE(page.find("<th scope=\"col\">Rank</th><th scope=\"col\">Name</th><th scope=\"col\">Score</th>"),
            std::string::npos);
  std::size_t at = 0;
  for (int i = 0; i < 100; ++i) {
    std::string row = "<tr><th scope=\"row\">" + std::to_string(i + 1) + "</th><td class=\"name\">" + rows[i].name +
                      "</td><td class=\"score\">" + std::to_string(rows[i].score) + "</td><td class=\"verified\"></td></tr>";
    std::size_t found = page.find(row, at);
    ASSERT_NE(found, std::string::npos) << "row " << i + 1;
    at = found + row.size();
  }
  EXPECT_NE(page.find("<meta name=\"viewport\""), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
}

// A rank is one more than the rows scoring higher, on the page and in the
// JSON, whatever the verified marks; the page's "verified only" ranks the
// verified rows among themselves the same way.
TEST(LeaderboardPage, EqualScoresShareARank) {
  struct Case {
    std::vector<std::uint32_t> scores;
    std::vector<int> ranks;
    std::string verified;         // 'v': that row is verified (its round id: its place + 1)
    std::vector<int> verifiedRanks; // the verified rows' ranks on the verified page
  } cases[] = {
      {{50, 40, 40, 40, 30, 30, 10}, {1, 2, 2, 2, 5, 5, 7}, "-------", {}},
      {{50, 40, 40, 40, 30, 30, 10}, {1, 2, 2, 2, 5, 5, 7}, "-v-v-vv", {1, 1, 3, 4}},
      {{7, 7}, {1, 1}, "vv", {1, 1}},
      {{9, 8, 7}, {1, 2, 3}, "v-v", {1, 2}},
      {{}, {}, "", {}},
  };
  for (const Case &c : cases) {
    std::vector<ScoreRecord> rows;
    for (std::size_t i = 0; i < c.scores.size(); ++i) {
      const bool verified = c.verified[i] == 'v';
      rows.push_back({"P", c.scores[i], verified, verified ? static_cast<std::int64_t>(i + 1) : 0});
    }
    EXPECT_EQ(LeaderboardPage::ranks(rows), c.ranks);
    const std::string page = LeaderboardPage::html(rows);
    const std::string verifiedPage = LeaderboardPage::html(rows, 0, true);
    const std::string json = LeaderboardPage::json(rows);
    std::size_t verifiedSeen = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE("row " + std::to_string(i));
      const std::string rank = std::to_string(c.ranks[i]);
      const std::string score = std::to_string(c.scores[i]);
      const std::string replay = "/api/rounds/" + std::to_string(i + 1);
      const std::string mark =
          rows[i].verified ? "<a href=\"" + replay + "\" title=\"verified: its replay\">&#10003;</a>" : "";
      const std::string cells = "</th><td class=\"name\">P</td><td class=\"score\">" + score +
                                "</td><td class=\"verified\">" + mark + "</td></tr>";
      EXPECT_NE(page.find("<tr><th scope=\"row\">" + rank + cells), std::string::npos) << page;
      EXPECT_NE(json.find("{\"rank\":" + rank + ",\"name\":\"P\",\"score\":" + score + ",\"verified\":" +
                          (rows[i].verified ? "true,\"replay\":\"" + replay + "\"}" : std::string("false}"))),
                std::string::npos)
          << json;
      if (rows[i].verified) {
        const std::string shown = std::to_string(c.verifiedRanks[verifiedSeen++]);
        EXPECT_NE(verifiedPage.find("<tr><th scope=\"row\">" + shown + cells), std::string::npos) << verifiedPage;
      } else {
        EXPECT_EQ(verifiedPage.find("<td class=\"score\">" + score + "</td><td class=\"verified\"></td>"),
                  std::string::npos)
            << "an unverified score on the verified page";
      }
    }
    EXPECT_EQ(verifiedSeen, c.verifiedRanks.size());
  }
}

TEST(LeaderboardPage, CarriesItsIconTheGamesLinkTheTimeAndAPreview) {
  const std::vector<ScoreRecord> rows = {{"ZED", 654321}, {"AMY", 10000}};
  // 2026-12-16 14:03:20 UTC.
  const std::string page = LeaderboardPage::html(rows, 1797429800);
  for (const char *wanted : {"<link rel=\"icon\" type=\"image/png\" href=\"/favicon.png\">",
                             "<meta property=\"og:title\" content=\"Kelo high scores\">",
                             "<meta property=\"og:type\" content=\"website\">",
                             "<meta property=\"og:description\" content=\"The best 2 scores shared by Kelo players; first: ZED with 654321.\">",
                             "<meta name=\"description\" content=\"The best 2 scores shared by Kelo players; first: ZED with 654321.\">",
                             "<meta name=\"twitter:card\" content=\"summary\">",
                             "Updated <time datetime=\"2026-12-16T14:03:20Z\">2026-12-16 14:03 UTC</time>",
                             "<a href=\"https://kelo.github.io/\">Kelo</a>"})
    EXPECT_NE(page.find(wanted), std::string::npos) << wanted;
  EXPECT_EQ(LeaderboardPage::html(rows).find("Updated"), std::string::npos) << "no time, nothing said";
}

} // namespace
