// The test program never meets the player's own saves: before any test
// runs, the user folders ($XDG_DATA_HOME, $XDG_CONFIG_HOME) point into a
// scratch folder of the run, so a window opened in process reads no
// kelo.conf the player (or an earlier run) left, and writes none there.
// Tests that need a folder of their own still set one.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "tests/scratch_folder.h"

namespace {

class IsolatedHome : public ::testing::Environment {
 public:
  void SetUp() override {
    folder_ = std::make_unique<testfs::ScratchFolder>();
    std::filesystem::create_directories(*folder_ / "data");
    std::filesystem::create_directories(*folder_ / "config");
    ::setenv("XDG_DATA_HOME", (*folder_ / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (*folder_ / "config").c_str(), 1);
  }
  void TearDown() override { folder_.reset(); }

 private:
  std::unique_ptr<testfs::ScratchFolder> folder_;
};

// Registered before main runs; gtest owns it from here.
[[maybe_unused]] ::testing::Environment* const kIsolatedHome =
    ::testing::AddGlobalTestEnvironment(new IsolatedHome);

}  // namespace
