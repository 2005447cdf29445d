// Reading request targets: what the game sends is taken, everything else is
// refused before it can reach the store.
#include "server/ScoreRequest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Kind = ScoreRequest::Kind;

// The one path the score script is served on; each submit and bad case appends "?" and its query
// to it, so those cases differ only in the query.
const std::string kBase = "/Kelo/updateScore_ppc.php";

// One row of the table-driven test: the full target, the kind it must parse to, and, for Submit,
// the decoded name and score that must come out.
struct Case {
  std::string target;
  Kind kind;
  std::string name;       // expected for Submit
  std::uint32_t score = 0; // expected for Submit
};

// Lets gtest name each failing parameter by its quoted target instead of dumping the struct's
// bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << '"' << c.target << '"'; }

class ScoreRequestCases : public ::testing::TestWithParam<Case> {};

TEST_P(ScoreRequestCases, ParsesAsExpected) {
  const Case &c = GetParam();
  ScoreRequest r = ScoreRequest::parse(c.target);
  // The parser's reason is printed on a mismatch, so a failure shows why a case was taken or
  // refused.
  EXPECT_EQ(r.kind, c.kind) << r.reason;
  if (c.kind == Kind::Submit) {
    EXPECT_EQ(r.name, c.name);
    EXPECT_EQ(r.score, c.score);
  }
  // Every refusal must carry a non-empty reason; for Fetch and NotFound the reason is not checked.
  if (c.kind == Kind::Invalid) {
    EXPECT_FALSE(r.reason.empty());
  }
}

// Builders keep the tables short; bad, fetch and notFound leave the name empty and the score 0,
// which the test reads only for Submit.
Case submit(std::string query, std::string name, std::uint32_t score) {
  return Case{kBase + "?" + query, Kind::Submit, std::move(name), score};
}
Case bad(std::string query) { return Case{kBase + "?" + query, Kind::Invalid, "", 0}; }
Case fetch(std::string target) { return Case{std::move(target), Kind::Fetch, "", 0}; }
Case notFound(std::string target) { return Case{std::move(target), Kind::NotFound, "", 0}; }

// Escapes are decoded before the checks, so "%41BC" must come out as "ABC" and "%31%30" as the
// score 10.
INSTANTIATE_TEST_SUITE_P(
    Accepted, ScoreRequestCases,
    ::testing::Values(
        // What the game sends.
        submit("myname=AAA&myscore=5230", "AAA", 5230), submit("myname=ABCDEFGH&myscore=999999", "ABCDEFGH", 999999),
        submit("myname=A&myscore=1", "A", 1), submit("myname=A.B_C&myscore=42", "A.B_C", 42),
        submit("myname=_._&myscore=100", "_._", 100),
        // Either order; escapes of allowed characters in either case.
        submit("myscore=77&myname=ZED", "ZED", 77), submit("myname=%41BC&myscore=5", "ABC", 5),
        submit("myname=A%2eB%5F&myscore=5", "A.B_", 5), submit("myname=ABC&myscore=%31%30", "ABC", 10),
        // The path alone, or with an empty query, is a fetch.
        fetch(kBase), fetch(kBase + "?")));

// Names must be 1 to 8 of A to Z, '_' and '.', judged after decoding: "AAAAAAA%41%41" decodes to
// nine letters and is refused, and "%20" yields a space.
INSTANTIATE_TEST_SUITE_P(
    BadNames, ScoreRequestCases,
    ::testing::Values(bad("myname=ABCDEFGHI&myscore=5"), bad("myname=&myscore=5"), bad("myname=abc&myscore=5"),
                      bad("myname=A1&myscore=5"), bad("myname=A+B&myscore=5"), bad("myname=A%20B&myscore=5"),
                      bad("myname=A%00&myscore=5"), bad("myname=%C3%84&myscore=5"), bad("myname=A;B&myscore=5"),
                      bad("myname=A,B&myscore=5"), bad("myname=A%3BB&myscore=5"), bad("myname=A#B&myscore=5"),
                      bad("myname=%27OR1&myscore=5"), bad("myname=AAAAAAA%41%41&myscore=5")));

// Scores must be plain decimals from 1 to 999999, with no leading zero, sign, space, exponent or
// fraction; 4294967296 is 2^32 and 18446744073709551621 is 2^64 + 5, so both must be refused even
// where unsigned arithmetic would wrap them into range.
INSTANTIATE_TEST_SUITE_P(
    BadScores, ScoreRequestCases,
    ::testing::Values(bad("myname=A&myscore=0"), bad("myname=A&myscore=1000000"), bad("myname=A&myscore=01"),
                      bad("myname=A&myscore=-5"), bad("myname=A&myscore=%2B5"), bad("myname=A&myscore=5x"),
                      bad("myname=A&myscore="), bad("myname=A&myscore=%205"), bad("myname=A&myscore=4294967296"),
                      bad("myname=A&myscore=18446744073709551621"), bad("myname=A&myscore=1e3"),
                      bad("myname=A&myscore=5.0")));

// A submission takes exactly myname and myscore, once each, with no empty pairs and no other keys;
// keys are matched as written, so an upper-case "MYNAME" or an escaped "my%6Eame" is refused.
INSTANTIATE_TEST_SUITE_P(
    BadQueries, ScoreRequestCases,
    ::testing::Values(
        // Missing, repeated and extra parameters.
        bad("myname=A"), bad("myscore=5"), bad("myname=A&myname=B&myscore=5"), bad("myname=A&myscore=5&myscore=6"),
        bad("myname=A&myscore=5&x=1"), bad("myname=A&myscore=5&"), bad("&myname=A&myscore=5"),
        bad("myname=A&&myscore=5"), bad("myname&myscore=5"), bad("MYNAME=A&myscore=5"), bad("my%6Eame=A&myscore=5"),
        bad("myname=A&myscore=5?x"), bad("x"),
        // Broken escapes.
        bad("myname=%&myscore=5"), bad("myname=%4&myscore=5"), bad("myname=A%G1&myscore=5"),
        bad("myname=A&myscore=5%"), bad("myname=%%41&myscore=5"),
        // Longer than any valid submission can be.
        bad("myname=A&myscore=5&pad=" + std::string(200, 'x')),
        bad("myname=" + std::string(150, 'A') + "&myscore=5")));

// Only the exact path matches: a change of case, a trailing character, an escaped letter, dot
// segments or an absolute-form URL each give NotFound rather than Invalid.
INSTANTIATE_TEST_SUITE_P(OtherPaths, ScoreRequestCases,
                         ::testing::Values(notFound("/"), notFound(""),
                                           notFound(kBase + "x"), notFound(kBase + "/"),
                                           notFound("/kelo/updateScore_ppc.php"),
                                           notFound("/Kelo/update%53core_ppc.php"),
                                           notFound("/Kelo/../Kelo/updateScore_ppc.php"),
                                           notFound("http://host" + kBase)));

// Each of the 256 single bytes is tried, so exactly 28 of them pass; then the bounds of 8 and 9
// characters and the empty name are checked.
TEST(ScoreRequestName, AllowsOnlyTheNameEntryLetters) {
  for (int c = 0; c < 256; ++c) {
    std::string name(1, static_cast<char>(c));
    bool expected = (c >= 'A' && c <= 'Z') || c == '_' || c == '.';
    EXPECT_EQ(ScoreRequest::isValidName(name), expected) << "byte " << c;
  }
  EXPECT_TRUE(ScoreRequest::isValidName("ABCDEFGH"));
  EXPECT_FALSE(ScoreRequest::isValidName("ABCDEFGHI"));
  EXPECT_FALSE(ScoreRequest::isValidName(""));
}

} // namespace
