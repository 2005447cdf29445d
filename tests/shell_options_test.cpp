// The command line: every option, and the mistakes that must be refused.
#include <gtest/gtest.h>

#include "app/Options.h"

namespace {

// Every option at once, --version and --help included, must parse together without an error.
TEST(Options, ReadsEveryOption) {
  Options o;
  std::string error;
  ASSERT_TRUE(parseOptions({"--headless", "--script", "s.txt", "--home", "/tmp/h", "--autoplay", "--scale", "3",
                            "--portrait", "--score-server", "scores.example.org:8080", "--version", "--help"},
                           o, error))
      << error;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.script, "s.txt");
  EXPECT_EQ(o.home, "/tmp/h");
  EXPECT_TRUE(o.autoplay);
  EXPECT_EQ(o.scale, 3);
  EXPECT_TRUE(o.portrait);
  EXPECT_EQ(o.scoreServer, "scores.example.org:8080");
  EXPECT_TRUE(o.version);
  EXPECT_TRUE(o.help);

  // Reusing o here checks that parseOptions resets the fields an earlier call set: headless,
  // portrait and scale all return to their defaults.
  ASSERT_TRUE(parseOptions({}, o, error));
  EXPECT_FALSE(o.headless);
  EXPECT_EQ(o.scale, 0) << "no --scale: the largest that fits";
  EXPECT_FALSE(o.portrait);
}

// Each case must be refused with an error naming the offending option. --scale takes 1 to 16, so
// 0, 17, 2x and -2 fail. --script and --home need --headless, which in turn needs --script. A
// server is a bare host with an optional port from 1 to 65535.
TEST(Options, RefusesBadCommandLines) {
  struct Case {
    std::vector<std::string> args;
    const char* mentions;
  } cases[] = {
      {{"--fast"}, "--fast"},
      {{"--scale"}, "--scale"},
      {{"--scale", "0"}, "--scale"},
      {{"--scale", "17"}, "--scale"},
      {{"--scale", "2x"}, "--scale"},
      {{"--scale", "-2"}, "--scale"},
      {{"--headless", "--script"}, "--script"},
      {{"--headless"}, "--headless needs --script"},
      {{"--headless", "--home", "/tmp", "--autoplay"}, "--headless needs --script"},
      {{"--script", "s.txt"}, "--headless"},
      {{"--home", "/tmp"}, "--headless"},
      {{"--score-server", "host/../../x"}, "--score-server"},
      {{"--score-server", "host:0"}, "--score-server"},
      {{"--score-server", "host:65536"}, "--score-server"},
      {{"--score-server", "host:"}, "--score-server"},
      {{"--score-server", "ho st"}, "--score-server"},
      {{"--score-server", "host?myname=x"}, "--score-server"},
      {{"--score-server", ""}, "--score-server"},
      {{"--replay"}, "--replay"},
      {{"--replay="}, "--replay"},
      {{"--replay", "r.krpl", "--autoplay"}, "--autoplay"},
  };
  for (const Case& c : cases) {
    // A fresh Options and error for each case, so no case sees what an earlier one set.
    Options o;
    std::string error;
    EXPECT_FALSE(parseOptions(c.args, o, error)) << c.args[0];
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
}

// A value comes after = or as the next argument, and any prefix that names a single option is
// accepted. A lone -- ends the options without being an error.
TEST(Options, ReadsTheCommandLineTheGnuWay) {
  struct Case {
    std::vector<std::string> args;
    int scale;
    bool portrait;
  } cases[] = {
      {{"--scale=3"}, 3, false},
      {{"--scale", "3"}, 3, false},
      {{"--sca=5", "--por"}, 5, true},  // abbreviations that name one option
      {{"--portrait", "--"}, 0, true},
      {{"--", }, 0, false},
      {{"-h"}, 0, false},
  };
  for (const Case& c : cases) {
    Options o;
    std::string error;
    ASSERT_TRUE(parseOptions(c.args, o, error)) << c.args[0] << ": " << error;
    EXPECT_EQ(o.scale, c.scale) << c.args[0];
    EXPECT_EQ(o.portrait, c.portrait) << c.args[0];
  }
}

// The error text is compared in full. --s matches three options and is refused with their names,
// while the --sca and --por prefixes in the previous test are unique. After --, even an
// option-shaped argument is refused as unexpected.
TEST(Options, RefusesWhatGetoptRefusesInOurOwnWords) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--s", "3"}, "option \"--s\" is ambiguous (--script, --scale, --score-server)"},
      {{"--portrait=yes"}, "--portrait takes no value"},
      {{"--scale"}, "--scale needs a value"},
      {{"--scale="}, "--scale takes a whole number from 1 to 16, not \"\""},
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"-x"}, "unknown option \"-x\""},
      {{"play"}, "unknown option \"play\""},
      {{"--", "--portrait"}, "unexpected argument \"--portrait\""},
  };
  for (const Case& c : cases) {
    Options o;
    std::string error;
    EXPECT_FALSE(parseOptions(c.args, o, error)) << c.args[0];
    EXPECT_EQ(error, c.error);
  }
}

TEST(Options, AcceptsPlainServerAddresses) {
  // A host alone, a dotted address, a hyphenated name and the highest port, 65535, are all
  // accepted.
  for (const char* server : {"localhost", "127.0.0.1:8080", "scores.example.org", "a-b.c:1", "h:65535"}) {
    Options o;
    std::string error;
    EXPECT_TRUE(parseOptions({"--score-server", server}, o, error)) << server << ": " << error;
  }
}

}  // namespace

// With --replay, --script is neither required nor set, and --headless only decides whether a
// window shows. A prefix such as --rep works too.
TEST(Options, AReplayIsShownWithOrWithoutAWindowAndNeedsNoScript) {
  struct Case {
    std::vector<std::string> args;
    bool headless;
  } cases[] = {
      {{"--replay", "r.krpl"}, false},
      {{"--rep=r.krpl"}, false},
      {{"--headless", "--replay", "r.krpl"}, true},
      {{"--headless", "--home", "/tmp", "--replay", "r.krpl"}, true},
  };
  for (const Case& c : cases) {
    Options o;
    std::string error;
    ASSERT_TRUE(parseOptions(c.args, o, error)) << c.args[0] << ": " << error;
    EXPECT_EQ(o.replay, "r.krpl");
    EXPECT_EQ(o.headless, c.headless);
    EXPECT_TRUE(o.script.empty());
  }
  // The usage text must show the option together with its argument.
  EXPECT_NE(usageText().find("--replay FILE"), std::string::npos);
}
