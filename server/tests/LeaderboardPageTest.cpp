// The table written for browsers and programs: escaped names, rows in
// order, and JSON a strict reader takes.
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

} // namespace
