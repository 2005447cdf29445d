// Reading and replacing a save file whatever stands at its name: a read
// never blocks, opens nothing but a plain file and takes at most the bytes
// asked for; a replacement goes through links to their target, keeps the
// links and the old file's permissions, never replaces what is not a plain
// file, and leaves no temporary file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/SaveFile.h"
#include "platform/SettingsFile.h"
#include "save_file_kinds.h"

namespace {

namespace fs = std::filesystem;
using platform::SaveFileRead;
using savekinds::Kind;

std::vector<uint8_t> counting(std::size_t size) {
  std::vector<uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  return bytes;
}

TEST(SaveFile, AReadTakesAtMostTheLimitFromAPlainFileAndOpensNothingElse) {
  constexpr std::size_t kLimit = 100;
  struct Case {
    const char* name;
    Kind kind;
    std::vector<uint8_t> bytes;
    SaveFileRead::Kind read;
    std::size_t taken;  // bytes read
    uint64_t size;      // the file's length, as said
    const char* why;    // part of the reason given
  };
  const std::vector<Case> cases = {
      {"shorter than the limit", Kind::Plain, counting(50), SaveFileRead::Kind::Read, 50, 50, ""},
      {"longer than the limit", Kind::Plain, counting(1000), SaveFileRead::Kind::Read, kLimit, 1000, ""},
      {"empty", Kind::Plain, {}, SaveFileRead::Kind::Read, 0, 0, ""},
      {"", Kind::Missing, {}, SaveFileRead::Kind::Missing, 0, 0, ""},
      {"", Kind::LinkToPlain, counting(60), SaveFileRead::Kind::Read, 60, 60, ""},
      {"", Kind::LinkToNowhere, {}, SaveFileRead::Kind::Missing, 0, 0, ""},
      {"", Kind::LinkToZero, {}, SaveFileRead::Kind::NotPlain, 0, 0, "a device, not a plain file"},
      {"", Kind::Pipe, {}, SaveFileRead::Kind::NotPlain, 0, 0, "a named pipe, not a plain file"},
      {"", Kind::Folder, {}, SaveFileRead::Kind::NotPlain, 0, 0, "a folder, not a plain file"},
      {"", Kind::HugeSparse, counting(10), SaveFileRead::Kind::Read, kLimit, savekinds::kHugeSize, ""},
  };
  savekinds::Scratch home, elsewhere;
  const fs::path file = home.path() / "kelo.sav";
  // Every kind once away from this process first: none of them may hang.
  EXPECT_TRUE(savekinds::withinLimits([&] {
    for (const Case& c : cases) {
      savekinds::make(c.kind, file, c.bytes, elsewhere.path());
      (void)platform::readSaveFile(file, kLimit);
    }
  }));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(savekinds::kindName(c.kind)) + " " + c.name);
    savekinds::make(c.kind, file, c.bytes, elsewhere.path());
    const SaveFileRead read = platform::readSaveFile(file, kLimit);
    EXPECT_EQ(read.kind, c.read);
    EXPECT_EQ(read.bytes.size(), c.taken);
    const std::size_t known = std::min(read.bytes.size(), c.bytes.size());
    EXPECT_TRUE(std::equal(read.bytes.begin(), read.bytes.begin() + known, c.bytes.begin())) << "the file's first bytes";
    EXPECT_EQ(read.size, c.size);
    EXPECT_FALSE(read.readError);
    EXPECT_NE(read.why.find(c.why), std::string::npos) << read.why;
    if (c.kind == Kind::Pipe) {
      EXPECT_TRUE(savekinds::isPipe(file)) << "left as it was";
    }
  }
}

TEST(SaveFile, AReplacementGoesWhereTheLinksLeadAndReplacesOnlyPlainFiles) {
  const std::vector<uint8_t> fresh = counting(677);
  struct Case {
    Kind kind;
    std::vector<uint8_t> old;
    bool replaced;  // the new bytes are where the old ones were
  };
  const Case cases[] = {
      {Kind::Plain, counting(900), true},     {Kind::Missing, {}, true},
      {Kind::LinkToPlain, counting(3), true}, {Kind::LinkToNowhere, {}, true},
      {Kind::LinkToZero, {}, false},          {Kind::Pipe, {}, false},
      {Kind::Folder, {}, false},              {Kind::HugeSparse, counting(5), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(savekinds::kindName(c.kind));
    savekinds::Scratch home, elsewhere;
    const fs::path file = home.path() / "ScoreList.sav";
    savekinds::make(c.kind, file, c.old, elsewhere.path());
    const fs::path holder = savekinds::holder(c.kind, file, elsewhere.path());
    if (c.kind == Kind::Plain || c.kind == Kind::LinkToPlain) fs::permissions(holder, fs::perms(0640));
    const std::string why = platform::replaceSaveFile(file, fresh);
    if (savekinds::isLink(c.kind)) {
      EXPECT_TRUE(fs::is_symlink(file)) << "the link stays a link";
      EXPECT_EQ(fs::read_symlink(file), holder);
    }
    if (c.replaced) {
      EXPECT_EQ(why, "");
      EXPECT_EQ(savekinds::readAll(holder), fresh);
    } else {
      EXPECT_NE(why.find("not a plain file"), std::string::npos) << why;
    }
    if (c.kind == Kind::Plain || c.kind == Kind::LinkToPlain) {
      EXPECT_EQ(fs::status(holder).permissions(), fs::perms(0640)) << "the player's permissions stay";
    }
    if (c.kind == Kind::Pipe) {
      EXPECT_TRUE(savekinds::isPipe(file));
    }
    if (c.kind == Kind::Folder) {
      EXPECT_TRUE(fs::is_directory(file));
    }
    EXPECT_TRUE(savekinds::noTemporaries(home.path()));
    EXPECT_TRUE(savekinds::noTemporaries(elsewhere.path()));
  }
}

// Links as players make them: relative, and one to another; and a loop,
// which leads nowhere and so writes nothing.
TEST(SaveFile, ChainsOfLinksAreFollowedToTheirEndAndALoopIsRefused) {
  savekinds::Scratch home;
  fs::create_directories(home.path() / "saves");
  fs::create_directories(home.path() / "sync" / "kelo");
  const fs::path file = home.path() / "saves" / "kelo.sav";
  fs::create_symlink("../sync/kelo.sav", file);                   // relative to its own folder
  fs::create_symlink("kelo/round.sav", home.path() / "sync" / "kelo.sav");  // and on to a second link's target
  const std::vector<uint8_t> bytes = counting(20);
  EXPECT_EQ(platform::replaceSaveFile(file, bytes), "");
  EXPECT_EQ(savekinds::readAll(home.path() / "sync" / "kelo" / "round.sav"), bytes);
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_TRUE(fs::is_symlink(home.path() / "sync" / "kelo.sav"));
  EXPECT_EQ(platform::readSaveFile(file, 100).bytes, bytes);

  const fs::path a = home.path() / "a.sav", b = home.path() / "b.sav";
  fs::create_symlink(b, a);
  fs::create_symlink(a, b);
  EXPECT_NE(platform::replaceSaveFile(a, bytes), "");
  EXPECT_NE(platform::createSaveFile(a), "");
  EXPECT_EQ(platform::readSaveFile(a, 100).kind, SaveFileRead::Kind::Failed);
  EXPECT_TRUE(fs::is_symlink(a));
  EXPECT_TRUE(fs::is_symlink(b));
  EXPECT_TRUE(savekinds::noTemporaries(home.path()));
}

TEST(SaveFile, AnEmptyFileIsMadeWhereNothingIsAndNothingElseIsTouched) {
  const std::vector<uint8_t> old = counting(30);
  for (Kind kind : {Kind::Missing, Kind::LinkToNowhere, Kind::Plain, Kind::LinkToPlain, Kind::Pipe}) {
    SCOPED_TRACE(savekinds::kindName(kind));
    savekinds::Scratch home, elsewhere;
    const fs::path file = home.path() / "ScoreList.sav";
    savekinds::make(kind, file, old, elsewhere.path());
    const fs::path holder = savekinds::holder(kind, file, elsewhere.path());
    const std::string why = platform::createSaveFile(file);
    EXPECT_EQ(why.empty(), kind != Kind::Pipe) << why;
    if (kind == Kind::Missing || kind == Kind::LinkToNowhere) {
      EXPECT_EQ(fs::file_size(holder), 0u);
    }
    if (kind == Kind::Plain || kind == Kind::LinkToPlain) {
      EXPECT_EQ(savekinds::readAll(holder), old);
    }
    if (savekinds::isLink(kind)) {
      EXPECT_TRUE(fs::is_symlink(file));
    }
  }
}

// The kept copy is the file as it was, whole, and stays so when the file
// is then replaced; a copy kept before is replaced by it.
TEST(SaveFile, AFileKeptUnderAnotherNameStaysAsItWas) {
  savekinds::Scratch home, elsewhere;
  const fs::path file = home.path() / "ScoreList.sav";
  const std::vector<uint8_t> old = counting(5000);
  savekinds::make(Kind::LinkToPlain, file, old, elsewhere.path());
  const fs::path older = savekinds::linkTarget(elsewhere.path()).string() + ".bad";
  savekinds::writeAll(older, {1, 2, 3});
  const fs::path kept = platform::keepSaveFileAs(file, ".bad", std::vector<uint8_t>(old.begin(), old.begin() + 100));
  EXPECT_EQ(kept, older) << "beside the file it keeps";
  EXPECT_EQ(savekinds::readAll(kept), old) << "whole, not only what was read";
  EXPECT_EQ(platform::replaceSaveFile(file, counting(9)), "");
  EXPECT_EQ(savekinds::readAll(kept), old);
  EXPECT_EQ(savekinds::readAll(file), counting(9));
}

}  // namespace

// kelo.conf, the window's settings beside the saves, is read and replaced
// like them: whatever stands at its name, the start neither hangs nor reads
// without end, the player's link stays a link, and a pipe or a folder is
// named and left as it is.
TEST(SaveFile, TheSettingsFileIsReadAndReplacedLikeTheSaves) {
  const std::string kept = "# mine\nscale = 3\n";
  struct Case {
    Kind kind;
    bool loads;     // load() finds a file
    bool written;   // save() writes the new value where the bytes live
  };
  const Case cases[] = {
      {Kind::Plain, true, true},       {Kind::Missing, false, true},     {Kind::LinkToPlain, true, true},
      {Kind::LinkToNowhere, false, true}, {Kind::LinkToZero, false, false}, {Kind::Pipe, false, false},
      {Kind::Folder, false, false},    {Kind::HugeSparse, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(savekinds::kindName(c.kind));
    savekinds::Scratch home, elsewhere;
    const fs::path file = home.path() / "kelo.conf";
    savekinds::make(c.kind, file, std::vector<uint8_t>(kept.begin(), kept.end()), elsewhere.path());
    const fs::path holder = savekinds::holder(c.kind, file, elsewhere.path());
    EXPECT_TRUE(savekinds::withinLimits(
        [&] {
          platform::SettingsFile settings(file);
          if (settings.load() != c.loads) ::_exit(2);
          if (c.loads && settings.get("scale").value_or("") != "3") ::_exit(3);
          settings.set("scale", "2");
          const std::string why = settings.save();
          if (why.empty() != c.written) ::_exit(4);
          if (!c.written && why.find("not a plain file") == std::string::npos) ::_exit(5);
        },
        10, 64));
    if (savekinds::isLink(c.kind)) {
      EXPECT_TRUE(fs::is_symlink(file)) << "the link stays a link";
    }
    if (c.written) {
      platform::SettingsFile again(file);
      ASSERT_TRUE(again.load());
      EXPECT_EQ(again.get("scale").value_or(""), "2");
      if (c.kind == Kind::Plain || c.kind == Kind::LinkToPlain) {
        const std::vector<uint8_t> bytes = savekinds::readAll(holder);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "# mine\nscale = 2\n") << "the player's lines stay";
      }
    }
    if (c.kind == Kind::Pipe) EXPECT_TRUE(savekinds::isPipe(file));
    if (c.kind == Kind::Folder) EXPECT_TRUE(fs::is_directory(file));
    EXPECT_TRUE(savekinds::noTemporaries(home.path()));
  }
}
