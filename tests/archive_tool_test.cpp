// kelo-archive as an artist runs it on what may be lying around: the game's
// own executable (not an archive at all), a kelo.dat cut short by a copy
// that stopped, and a whole one. Only the whole one may succeed; the others
// say what is wrong on stderr and exit 1.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "MediaTestSupport.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

ToolRun runArchiveTool(const std::string& command, const fs::path& archive, const fs::path& output,
                       const fs::path& folder) {
  const std::string line = "'" + std::string(KELO_BINARY_DIR) + "/kelo-archive' " + command + " '" +
                           archive.string() + "'" + (command == "list" ? "" : " '" + output.string() + "'") +
                           " > '" + (folder / "out.txt").string() + "' 2> '" + (folder / "err.txt").string() + "'";
  const int raw = std::system(line.c_str());
  return ToolRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(folder / "out.txt"), slurp(folder / "err.txt")};
}

TEST(ArchiveTool, ListsAndDrawsOnlyWholeArchivesWithSuccess) {
  mediatest::ScratchFolder folder;
  const fs::path built = fs::path(KELO_BINARY_DIR) / "kelo.dat";
  ASSERT_TRUE(fs::exists(built)) << "the build makes kelo.dat";
  // A copy that stopped at three fifths: the directory is whole, the last
  // entries' data is not there.
  const std::string whole = slurp(built);
  const fs::path cut = folder / "cut.dat";
  std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() * 3 / 5);

  enum class Kind { NotArchive, Damaged, Whole };
  struct Source {
    const char* what;
    fs::path file;
    Kind kind;
  } sources[] = {
      {"the game's executable", fs::path(KELO_BINARY_DIR) / "kelo", Kind::NotArchive},
      {"a cut kelo.dat", cut, Kind::Damaged},
      {"the built kelo.dat", built, Kind::Whole},
  };
  for (const Source& source : sources) {
    for (const char* command : {"list", "sheet"}) {
      SCOPED_TRACE(std::string(command) + " on " + source.what);
      const fs::path sheet = folder / "sheet.png";
      fs::remove(sheet);
      const ToolRun run = runArchiveTool(command, source.file, sheet, folder.path());
      const bool listing = std::string(command) == "list";
      switch (source.kind) {
        case Kind::NotArchive:
          EXPECT_EQ(run.status, 1);
          EXPECT_EQ(run.err, "kelo-archive: " + source.file.string() + ": not a kelo archive\n");
          EXPECT_EQ(run.out, "") << "nothing of it is listed";
          EXPECT_FALSE(fs::exists(sheet)) << "no sheet is drawn of it";
          break;
        case Kind::Damaged:
          EXPECT_EQ(run.status, 1);
          EXPECT_NE(run.err.find(source.file.string() + ": "), std::string::npos) << run.err;
          EXPECT_NE(run.err.find(" entries damaged: "), std::string::npos) << run.err;
          if (listing) {
            EXPECT_NE(run.out.find(" damaged "), std::string::npos) << "the list marks them";
            EXPECT_NE(run.out.find("  101    240x320 "), std::string::npos) << "the whole entries are listed";
          } else {
            EXPECT_TRUE(fs::exists(sheet)) << "the sheet shows what is there";
          }
          break;
        case Kind::Whole:
          EXPECT_EQ(run.status, 0) << run.err;
          EXPECT_EQ(run.err, "");
          if (listing)
            EXPECT_EQ(run.out.find(" damaged "), std::string::npos);
          else
            EXPECT_TRUE(fs::exists(sheet));
          break;
      }
    }
  }
}

}  // namespace
