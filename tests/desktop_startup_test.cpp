// The built kelo as a player meets it when something is wrong: no display,
// a missing or damaged kelo.dat, a second copy of the same player, another
// player's copy, a save that cannot be written, a scale the screen cannot
// hold. Each must end (or go on) with the right exit status and one line
// that says why. The real binary runs; as root (CI), runs that need an
// ordinary player go through setpriv with an unprivileged uid.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "media/ArchiveWriter.h"
#include "media/Image.h"
#include "media/VexomZip.h"
#include "platform/posix/SingleInstance.h"
#include "MediaTestSupport.h"

namespace {

namespace fs = std::filesystem;
using mediatest::readBytes;
using TempFolder = mediatest::ScratchFolder;

const fs::path kBuiltData = fs::path(KELO_BINARY_DIR) / "kelo.dat";

struct KeloRun {
  int status = -1;
  std::string output;  // stderr and stdout together
};

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// An unprivileged uid of its own for each test process.
int playerUid() {
  static const int uid = 40000 + static_cast<int>(::getpid() % 20000);
  return uid;
}

// Runs `kelo ARGS` with `environment` (NAME=VALUE words) and nothing else
// of ours, as this user or, with asPlayer and root, as an ordinary uid.
KeloRun runKelo(const std::string& args, const fs::path& folder, const std::string& environment = "",
            bool asPlayer = false) {
  const fs::path log = folder / "run.log";
  // A game that runs on unseen is ended (SIGTERM closes it like its window).
  std::string command = "timeout -s TERM 60 env -i PATH=/usr/bin:/bin HOME=" + quoted(folder.string()) + " " +
                        environment + " ";
  if (asPlayer && ::getuid() == 0) {
    const std::string uid = std::to_string(playerUid());
    command += "setpriv --reuid=" + uid + " --regid=" + uid + " --clear-groups ";
  }
  command += quoted(std::string(KELO_BINARY_DIR) + "/kelo") + " " + args + " > " + quoted(log.string()) +
             " 2>&1 < /dev/null";
  KeloRun run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  run.output = text.str();
  return run;
}

// A folder the unprivileged player can enter (ScratchFolder makes it 0700).
void openToPlayers(const fs::path& folder) {
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

void writeFile(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

int lineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// The built kelo.dat's pictures, all but `dropped`.
std::vector<ArchivePicture> builtPicturesWithout(uint16_t dropped) {
  VexomZip archive(kBuiltData);
  std::vector<ArchivePicture> pictures;
  for (const DirectoryEntry& entry : archive.directory()) {
    if (entry.id == dropped) continue;
    Image image(entry.id, &archive);
    pictures.push_back(ArchivePicture{static_cast<uint16_t>(entry.id), image.width(), image.height(),
                                      std::vector<uint16_t>(image.pixels(), image.pixels() + image.width() * image.height())});
  }
  return pictures;
}

TEST(KeloStartup, MissingOrDamagedDataStopsWithOneLineNamingTheFile) {
  const std::vector<uint8_t> built = readBytes(kBuiltData);
  ASSERT_GT(built.size(), 1000u) << "the build paints kelo.dat";
  VexomZip archive(kBuiltData);
  const DirectoryEntry* background = archive.findEntry(101);
  ASSERT_NE(background, nullptr);

  struct Case {
    const char* name;
    std::function<void(const fs::path& file)> damage;
    const char* says;
    bool asPlayer = false;
  };
  const std::vector<Case> cases = {
      {"missing", [](const fs::path&) {}, "No such file or directory"},
      {"a folder", [](const fs::path& file) { fs::create_directory(file); }, "is a folder"},
      {"empty", [](const fs::path& file) { writeFile(file, {}); }, "is damaged"},
      {"cut to its first entries",
       [&](const fs::path& file) { writeFile(file, {built.begin(), built.begin() + 2 + 16 * 3}); },
       "is damaged: picture"},
      {"cut in the middle",
       [&](const fs::path& file) { writeFile(file, {built.begin(), built.begin() + built.size() / 2}); },
       "cannot be read"},
      {"a picture left out",
       [](const fs::path& file) { ASSERT_TRUE(writeArchive(file, builtPicturesWithout(316))); },
       "picture 316 is missing"},
      {"a picture's data overwritten",
       [&](const fs::path& file) {
         std::vector<uint8_t> bytes = built;
         for (uint32_t i = 0; i < background->packedSize; ++i) bytes[background->offset + i] ^= 0x5a;
         writeFile(file, bytes);
       },
       "picture 101 cannot be read"},
      {"not readable by the player",
       [&](const fs::path& file) {
         writeFile(file, built);
         fs::permissions(file, fs::perms::none);
       },
       "Permission denied", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder home;
    openToPlayers(home.path());
    const fs::path data = home / "kelo.dat";
    c.damage(data);
    if (c.asPlayer && ::getuid() == 0) {
      ASSERT_EQ(::chown(home.path().c_str(), playerUid(), playerUid()), 0);
    }
    fs::path script = home / "s.txt";
    std::ofstream(script) << "wait 10\n";
    fs::permissions(script, fs::perms::owner_all | fs::perms::others_read);
    const KeloRun run = runKelo("--headless --script " + quoted(script.string()) + " --home " + quoted(home.path().string()),
                            home.path(), "", c.asPlayer);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(lineCount(run.output), 1) << run.output;
    EXPECT_NE(run.output.find(data.string()), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(home / "ScoreList.sav")) << "nothing ran past the check";
  }
}

TEST(KeloStartup, NoDisplayIsAFailureThatSaysWhy) {
  TempFolder home;
  // No DISPLAY, no WAYLAND_DISPLAY, no SDL_VIDEODRIVER: SDL would fall back
  // on a window-less driver. The timeout ends a game that runs unseen.
  const KeloRun run = runKelo("", home.path(), "");
  EXPECT_EQ(run.status, 1) << run.output;
  // The game's one line and nothing else: no library's own complaint first,
  // with or without a runtime folder.
  EXPECT_EQ(run.output, "kelo: cannot open a window: no display answers (DISPLAY is not set, WAYLAND_DISPLAY is not set)\n");
  const KeloRun withRuntime = runKelo("", home.path(), "XDG_RUNTIME_DIR=" + quoted(home.path().string()));
  EXPECT_EQ(withRuntime.status, 1) << withRuntime.output;
  EXPECT_EQ(withRuntime.output,
            "kelo: cannot open a window: no display answers (DISPLAY is not set, WAYLAND_DISPLAY is not set)\n");
}

// The game runs headless from a copy of the built data in `home`.
void stageGame(const TempFolder& home) {
  openToPlayers(home.path());
  fs::copy_file(kBuiltData, home / "kelo.dat");
  fs::permissions(home / "kelo.dat", fs::perms::owner_all | fs::perms::others_read);
}

TEST(KeloStartup, ASecondCopyOfThePlayerStepsAsideAndSaysSoAnotherPlayerRuns) {
  TempFolder home;
  stageGame(home);
  std::ofstream(home / "s.txt") << "wait 10\n";
  fs::permissions(home / "s.txt", fs::perms::owner_all | fs::perms::others_read);
  const std::string args = "--headless --script " + quoted((home / "s.txt").string()) + " --home " + quoted(home.path().string());

  // This process holds the folder, as a running copy of this user would.
  platform::SingleInstance first;
  ASSERT_TRUE(first.claim(home.path()));
  const KeloRun same = runKelo(args, home.path());
  EXPECT_EQ(same.status, 0) << same.output;
  EXPECT_EQ(lineCount(same.output), 1) << same.output;
  EXPECT_NE(same.output.find("another copy is already running"), std::string::npos) << same.output;
  EXPECT_TRUE(first.takeRaiseRequest()) << "the running copy was asked to come forward";

  if (::getuid() != 0) GTEST_SKIP() << "another player's run needs root to become another uid";
  ASSERT_EQ(::chown(home.path().c_str(), playerUid(), playerUid()), 0);
  const KeloRun other = runKelo(args, home.path(), "", true);
  EXPECT_EQ(other.status, 0) << other.output;
  EXPECT_EQ(other.output.find("another copy"), std::string::npos) << other.output;
  EXPECT_TRUE(fs::exists(home / "ScoreList.sav")) << "the other player's copy ran\n" << other.output;
  EXPECT_FALSE(first.takeRaiseRequest()) << "another player's copy leaves this one alone";
}

TEST(KeloStartup, AnotherUsersProcessHoldingThePlayersNameDoesNotBlockThePlayer) {
  if (::getuid() != 0) GTEST_SKIP() << "becoming another uid needs root";
  TempFolder home;
  const std::string name = platform::SingleInstance::socketName(home.path());
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Another user takes this player's name in the abstract namespace.
    ::close(ready[0]);
    ::close(done[1]);
    if (::setgid(playerUid()) != 0 || ::setuid(playerUid()) != 0) ::_exit(1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::copy(name.begin(), name.end(), address.sun_path + 1);
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 4) != 0) ::_exit(1);
    char byte = 1;
    if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
    (void)::read(done[0], &byte, 1);  // until the test is over
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(done[0]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the other user's process holds the name";
  platform::SingleInstance mine;
  EXPECT_TRUE(mine.claim(home.path())) << "the game runs";
  ::close(done[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ready[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(KeloStartup, ASaveThatFailsSaysSoKeepsTheOldFileAndTheGameGoesOn) {
  TempFolder home;
  stageGame(home);
  // The old files, and a folder standing where each new file would be
  // written first, so neither can be replaced.
  const std::vector<uint8_t> oldRound = {0, 2, 3, 4};  // no round waiting: left as it is at start
  writeFile(home / "kelo.sav", oldRound);
  fs::create_directory(home / "kelo.sav.tmp");
  fs::create_directory(home / "ScoreList.sav.tmp");
  // A round in play when the window closes.
  std::ofstream(home / "s.txt") << "wait 60\ntap 70 50\nwait 50\ntap 100 170\nwait 150\nclose\n";
  const KeloRun run = runKelo("--headless --script " + quoted((home / "s.txt").string()) + " --home " +
                              quoted(home.path().string()),
                          home.path());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("cannot save the round to " + (home / "kelo.sav").string()), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("the old file is kept"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("cannot save the high scores to " + (home / "ScoreList.sav").string()), std::string::npos)
      << run.output;
  EXPECT_EQ(readBytes(home / "kelo.sav"), oldRound);
}

TEST(KeloStartup, AScaleTooLargeForTheScreenIsLoweredWithOneLine) {
  if (std::system("command -v Xvfb > /dev/null") != 0) GTEST_SKIP() << "Xvfb is not installed";
  TempFolder home;
  // A 1280 x 1024 screen holds the 320 x 240 view four times over (the
  // window's frame needs some of the height).
  const std::string script =
      "Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> " + quoted((home / "display").string()) +
      " 2>/dev/null & xvfb=$!; for i in $(seq 100); do [ -s " + quoted((home / "display").string()) +
      " ] && break; sleep 0.1; done; export DISPLAY=:$(cat " + quoted((home / "display").string()) +
      "); ASAN_OPTIONS=detect_leaks=0 timeout --foreground --preserve-status -s TERM 4 ./kelo --scale=16; status=$?; kill $xvfb; exit $status";
  // A copy of its own, so that its saves stay in this folder. In a sanitizer
  // build the desktop's own libraries (D-Bus) keep memory to the end, which
  // the leak checker would count against the game: the window run leaves
  // leaks to the headless runs.
  fs::copy_file(std::string(KELO_BINARY_DIR) + "/kelo", home / "kelo");
  fs::create_symlink(kBuiltData, home / "kelo.dat");
  const KeloRun run = [&] {
    KeloRun r;
    const std::string command = "cd " + quoted(home.path().string()) + " && env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER bash -c " +
                                quoted(script) + " > run.log 2>&1";
    const int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(home / "run.log");
    std::stringstream text;
    text << in.rdbuf();
    r.output = text.str();
    return r;
  }();
  // SIGTERM after four seconds closes the game like its window. (timeout
  // runs in the foreground: otherwise it sends the signal to the game and
  // then to its whole group again, and a second SIGTERM rightly ends the
  // game at once.)
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("kelo: --scale 16 does not fit the 1280 x 1024 screen; using 4"), std::string::npos)
      << run.output;
}

}  // namespace
