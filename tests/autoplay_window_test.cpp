// The game playing itself in a real window (an attract run) is a show: it
// keeps its rounds and scores in a scratch folder of its own, removed at
// the end. The player's kelo.sav and ScoreList.sav are never touched, be
// they there or not, no "AUTO" score lands in the player's table, and
// nothing else of the player's folder (the name file, kelo.conf) is made
// or written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "app/Options.h"
#include "app/Program.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessScript.h"
#include "tests/WindowTestSupport.h"
#include "tests/saved_round_play.h"
#include "tests/ui_fixtures.h"

namespace {

namespace fs = std::filesystem;
using windowtest::Child;
using windowtest::describe;
using windowtest::Xvfb;

const fs::path kBuild = KELO_BINARY_DIR;

// What tells a file replaced or rewritten from one left alone.
struct FileMark {
  bool exists = false;
  ino_t inode = 0;
  timespec modified{};
  off_t size = 0;
  bool operator==(const FileMark& o) const {
    return exists == o.exists && inode == o.inode && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && size == o.size;
  }
};

FileMark markOf(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return {};
  return FileMark{true, st.st_ino, st.st_mtim, st.st_size};
}

// Every file of the player's folder but the run's log, with its mark: the
// settings file and the name file as much as the saves.
std::map<std::string, FileMark> folderMarks(const fs::path& folder) {
  std::map<std::string, FileMark> marks;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name != "run.log" && name != "tmp") marks[name] = markOf(entry.path());
  }
  return marks;
}

TEST(AutoplayInAWindow, LeavesThePlayersSavesAlone) {
  Xvfb x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb starts";
  for (bool withSaves : {false, true}) {
    SCOPED_TRACE(withSaves ? "the player has saves" : "no saves yet");
    uitest::TempFolder folder;
    // A copy of the game of its own: its folder is the program folder, the
    // one the player's saves live in.
    fs::copy_file(kBuild / "kelo.dat", folder.path() / "kelo.dat");
    fs::copy_file(kBuild / "kelo", folder.path() / "kelo");
    fs::create_directory(folder.path() / "tmp");
    if (withSaves) savedround::leaveARoundInPlay(folder.path());
    const FileMark round = markOf(folder.path() / "kelo.sav");
    const FileMark table = markOf(folder.path() / "ScoreList.sav");
    const std::map<std::string, FileMark> before = folderMarks(folder.path());
    // Whole seconds apart, so a file written again would show it even on a
    // file system with coarse times.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));

    std::vector<std::string> environment = windowtest::windowEnvironment(x.display(), folder.path());
    environment.push_back("TMPDIR=" + (folder.path() / "tmp").string());
    Child kelo({(folder.path() / "kelo").string(), "--autoplay", "--scale", "1"}, environment,
               folder.path() / "run.log");
    // Past the logo (some four seconds) and well into a round it plays.
    std::this_thread::sleep_for(std::chrono::seconds(10));
    ASSERT_TRUE(kelo.running()) << describe(kelo.wait(std::chrono::milliseconds(0)));
    // Closed mid-round, as a player leaving an attract run would.
    kelo.signal(SIGTERM);
    const int status = kelo.wait(std::chrono::seconds(30));
    std::ifstream log(folder.path() / "run.log");
    const std::string said((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status) << "\n" << said;

    EXPECT_TRUE(markOf(folder.path() / "kelo.sav") == round) << "the player's round was written";
    EXPECT_TRUE(markOf(folder.path() / "ScoreList.sav") == table) << "the player's table was written";
    EXPECT_TRUE(folderMarks(folder.path()) == before) << "nothing else in the player's folder was made or written";
    EXPECT_FALSE(fs::exists(folder.path() / "data" / "kelo")) << "nor anywhere else of the player's";
    EXPECT_FALSE(fs::exists(folder.path() / "config" / "kelo")) << "nor anywhere else of the player's";
    EXPECT_TRUE(fs::is_empty(folder.path() / "tmp")) << "the scratch folder is removed at the end";
  }
}

}  // namespace
