// Where the installed or portable game finds its data and keeps its saves:
// the program folder when the game lives there and it may be written, the
// installed share/kelo relative to the executable, and the player's own
// $XDG_DATA_HOME/kelo (or ~/.local/share/kelo), named once when used. And
// copies that keep their saves in one folder are one game.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/headless/HeadlessPlatform.h"
#include "platform/posix/GameFolders.h"
#include "platform/posix/SingleInstance.h"
#include "platform/sdl/SdlPlatform.h"
#include "MediaTestSupport.h"

namespace {

namespace fs = std::filesystem;
using TempFolder = mediatest::ScratchFolder;

// Sets (or unsets) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

void touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "x";
}

TEST(GameFolders, DataBesideTheExecutableElseInTheInstalledFolder) {
  struct Case {
    const char* name;
    std::vector<std::string> files;  // relative to the prefix
    std::string expected;            // relative to the prefix
  } cases[] = {
      {"a build or a portable copy", {"bin/kelo.dat", "share/kelo/kelo.dat"}, "bin"},
      {"installed", {"share/kelo/kelo.dat"}, "share/kelo"},
      {"nowhere: named where it was looked for first", {}, "bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder prefix;
    fs::create_directories(prefix / "bin");
    for (const std::string& file : c.files) touch(prefix / file);
    platform::GameFolders folders(prefix / "bin", false, "../share/kelo");
    EXPECT_EQ(folders.dataFolder(), (prefix / c.expected).lexically_normal());
  }
}

TEST(GameFolders, TheBuildKnowsWhereItsDataIsInstalled) {
  // bin/ and share/ are siblings under any prefix GNUInstallDirs lays out.
  EXPECT_EQ(platform::GameFolders::defaultInstalledData(), fs::path("../share/kelo"));
}

TEST(GameFolders, TheUsersDataFolderFollowsTheBaseDirectoryRules) {
  struct Case {
    std::optional<std::string> xdg, home;
    std::string expected;
  } cases[] = {
      {"/x/data", "/home/p", "/x/data/kelo"},
      {std::nullopt, "/home/p", "/home/p/.local/share/kelo"},
      {"", "/home/p", "/home/p/.local/share/kelo"},
      {"relative/data", "/home/p", "/home/p/.local/share/kelo"},  // a relative value is ignored
  };
  for (const Case& c : cases) {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(platform::GameFolders::userDataFolder(), fs::path(c.expected)) << c.xdg.value_or("(unset)");
  }
}

TEST(GameFolders, SavesStayWhereTheGameLivesWhileWritableElseGoToThePlayersOnceNamed) {
  struct Case {
    const char* name;
    bool dataBeside;  // kelo.dat in the program folder
    bool chosen;      // the folder was named on purpose (headless --home)
    bool exists;      // a folder that is not there stands in for one nobody may write
    bool inProgram;   // the saves stay there
  } cases[] = {
      {"a build or a portable copy", true, false, true, true},
      {"a headless home", false, true, true, true},
      {"installed in a prefix the player owns", false, false, true, false},
      {"installed where the player may not write", false, false, false, false},
      {"a home the player may not write", false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder scratch;
    ScopedEnv xdg("XDG_DATA_HOME", (scratch / "data").string());
    const fs::path program = scratch / "bin";
    if (c.exists) fs::create_directories(program);
    if (c.dataBeside) touch(program / "kelo.dat");
    platform::GameFolders folders(program, c.chosen);
    testing::internal::CaptureStderr();
    const fs::path first = folders.saveFolder();
    const fs::path second = folders.saveFolder();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(first, second);
    if (c.inProgram) {
      EXPECT_EQ(first, program);
      EXPECT_EQ(said, "");
    } else {
      EXPECT_EQ(first, scratch / "data" / "kelo");
      EXPECT_TRUE(fs::is_directory(scratch / "data" / "kelo")) << "made on demand";
      EXPECT_EQ(said, "kelo: saves go to " + (scratch / "data" / "kelo").string() + "\n") << "named once";
    }
  }
}

TEST(GameFolders, NowhereToSaveIsSaidAndGivesNoFolder) {
  TempFolder scratch;
  touch(scratch / "blocked");
  ScopedEnv xdg("XDG_DATA_HOME", (scratch / "blocked" / "data").string());
  platform::GameFolders stuck(scratch / "no-such-bin");
  testing::internal::CaptureStderr();
  EXPECT_EQ(stuck.saveFolder(), fs::path());
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("cannot save in"), std::string::npos) << said;
  // Why: the player's data folder lies under a file.
  EXPECT_NE(said.find(": Not a directory\n"), std::string::npos) << said;
}

TEST(GameFolders, TheSaveFolderIsNamedWhenItIsMadeNotAtEveryStart) {
  TempFolder scratch;
  ScopedEnv xdg("XDG_DATA_HOME", (scratch / "data").string());
  const fs::path program = scratch / "bin";  // installed: no kelo.dat beside it
  fs::create_directories(program);
  for (const char* start : {"the first start", "the next start"}) {
    SCOPED_TRACE(start);
    platform::GameFolders folders(program);
    testing::internal::CaptureStderr();
    EXPECT_EQ(folders.saveFolder(), scratch / "data" / "kelo");
    const std::string said = testing::internal::GetCapturedStderr();
    if (std::string(start) == "the first start")
      EXPECT_EQ(said, "kelo: saves go to " + (scratch / "data" / "kelo").string() + "\n");
    else
      EXPECT_EQ(said, "") << "the player was told before";
  }
}

// A platform of either kind whose executable lies where the test says.
template <class Base>
class CopyAt : public Base {
 public:
  template <class... Args>
  explicit CopyAt(fs::path executable, Args... args) : Base(args...), executable_(std::move(executable)) {}
  fs::path executablePath() override { return executable_; }

 private:
  fs::path executable_;
};

// A system-wide install and a copy in ~/.local both keep their saves in
// $XDG_DATA_HOME/kelo: they are one game, so a second one started from the
// other program folder steps aside and brings the first forward, exactly as
// a second copy from one folder does. A portable copy, saving beside
// itself, is a game of its own.
TEST(GameFolders, CopiesThatSaveInOneFolderAreOneGame) {
  TempFolder scratch;
  ScopedEnv xdg("XDG_DATA_HOME", (scratch / "data").string());
  const fs::path saves = scratch / "data" / "kelo";
  fs::create_directories(saves);
  // Installed: the data in share/kelo beside bin/, none beside the executable.
  for (const char* prefix : {"usr", "dot-local"}) {
    touch(scratch / prefix / "share" / "kelo" / "kelo.dat");
    fs::create_directories(scratch / prefix / "bin");
  }
  touch(scratch / "portable" / "kelo.dat");
  struct Case {
    const char* name;
    fs::path executable;
    bool stepsAside;
  } cases[] = {
      {"the system-wide install", scratch / "usr" / "bin" / "kelo", true},
      {"the copy in ~/.local", scratch / "dot-local" / "bin" / "kelo", true},
      {"a portable copy", scratch / "portable" / "kelo", false},
  };
  // The copy already running holds the save folder.
  platform::SingleInstance running;
  std::mutex lock;
  std::condition_variable knocked;
  int knocks = 0;
  running.onRaiseRequest([&] {
    std::lock_guard<std::mutex> guard(lock);
    ++knocks;
    knocked.notify_all();
  });
  ASSERT_TRUE(running.claim(saves));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Headless and with a window: one at a time, each gone before the next.
    for (int kind = 0; kind < 2; ++kind) {
      std::unique_ptr<platform::Platform> copy;
      if (kind == 0) copy = std::make_unique<CopyAt<platform::HeadlessPlatform>>(c.executable);
      else copy = std::make_unique<CopyAt<platform::SdlPlatform>>(c.executable, 0, false);
      testing::internal::CaptureStderr();
      const bool runs = copy->claimInstance();
      const std::string said = testing::internal::GetCapturedStderr();
      EXPECT_EQ(runs, !c.stepsAside);
      if (c.stepsAside) {
        std::unique_lock<std::mutex> guard(lock);
        EXPECT_TRUE(knocked.wait_for(guard, std::chrono::seconds(10), [&] { return knocks > 0; }))
            << "the running copy is asked to come forward";
        knocks = 0;
      }
      EXPECT_EQ(running.takeRaiseRequest(), c.stepsAside);
      EXPECT_EQ(said, "") << "nothing is said before the copy knows whether it runs";
    }
  }
}

}  // namespace
