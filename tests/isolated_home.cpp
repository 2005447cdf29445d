// The test program never meets the player's own saves: before any test
// runs, the user folders ($XDG_DATA_HOME, $XDG_CONFIG_HOME) point into a
// scratch folder of the run, so a window opened in process reads no
// kelo.conf the player (or an earlier run) left, and writes none there.
// Tests that need a folder of their own still set one.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <random>
#include <string>

namespace {

class IsolatedHome : public ::testing::Environment {
 public:
  void SetUp() override {
    std::random_device seed;
    folder_ = std::filesystem::temp_directory_path() /
              ("kelo-tests-home-" + std::to_string(seed()) + "-" + std::to_string(seed()));
    std::filesystem::create_directories(folder_ / "data");
    std::filesystem::create_directories(folder_ / "config");
    ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

 private:
  std::filesystem::path folder_;
};

// Registered before main runs; gtest owns it from here.
[[maybe_unused]] ::testing::Environment* const kIsolatedHome =
    ::testing::AddGlobalTestEnvironment(new IsolatedHome);

}  // namespace
