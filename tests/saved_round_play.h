// A player's round left in play: the whole program run headless in a save
// folder, into a round at normal difficulty, and the window closed there,
// so the folder holds kelo.sav (a round in progress) and ScoreList.sav.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "app/Options.h"
#include "app/Program.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessScript.h"

namespace savedround {

inline void leaveARoundInPlay(const std::filesystem::path& home) {
  platform::HeadlessScript script;
  std::string error;
  ASSERT_TRUE(script.parse("wait 60\ntap 70 50\nwait 50\ntap 100 170\nwait 150\nclose\n", error)) << error;
  platform::HeadlessConfig config;
  config.home = home;
  config.script = script.commands();
  platform::HeadlessPlatform platform(std::move(config));
  Options options;
  options.headless = true;
  ASSERT_EQ(runProgram(platform, options), 0);
  std::ifstream in(home / "kelo.sav", std::ios::binary);
  const std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_EQ(saved.size(), 677u);
  ASSERT_EQ(saved[0], 1) << "a round in progress when the window closed";
  ASSERT_TRUE(std::filesystem::exists(home / "ScoreList.sav"));
}

}  // namespace savedround
