// Headless runs: the script language and its errors, PNG shots, the whole
// program run in-process and as the built binary, and the single-instance
// rule.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "app/Globals.h"
#include "app/Program.h"
#include "media/ArchiveWriter.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessScript.h"
#include "platform/headless/PngWriter.h"
#include "platform/posix/SingleInstance.h"
#include "ShellTestSupport.h"

namespace {

using platform::HeadlessScript;
using platform::ScriptCommand;
using shelltest::TempFolder;

TEST(HeadlessScript, ReadsEveryCommand) {
  HeadlessScript script;
  std::string error;
  ASSERT_TRUE(script.parse("# a comment\n"
                           "\n"
                           "wait 12   # frames\n"
                           "sleep 250\r\n"
                           "down 10 -20\n"
                           "  move 239 319\n"
                           "up 0 +5\n"
                           "tap -32768 32767\n"
                           "shot out dir/my shot.png\n"
                           "close\n",
                           error))
      << error;
  const auto& c = script.commands();
  // Ten lines give eight commands because the comment line and the blank line give none.
  ASSERT_EQ(c.size(), 8u);
  EXPECT_EQ(c[0].kind, ScriptCommand::Kind::Wait);
  EXPECT_EQ(c[0].count, 12u);
  EXPECT_EQ(c[0].line, 3);
  EXPECT_EQ(c[1].kind, ScriptCommand::Kind::Sleep);
  // The "\r" before the newline is dropped, so "250" is still read as a count.
  EXPECT_EQ(c[1].count, 250u);
  EXPECT_EQ(c[2].kind, ScriptCommand::Kind::Down);
  EXPECT_EQ(c[2].x, 10);
  EXPECT_EQ(c[2].y, -20);
  EXPECT_EQ(c[3].kind, ScriptCommand::Kind::Move);
  EXPECT_EQ(c[4].kind, ScriptCommand::Kind::Up);
  // "+5" reads as 5.
  EXPECT_EQ(c[4].y, 5);
  EXPECT_EQ(c[5].kind, ScriptCommand::Kind::Tap);
  // -32768 and 32767 are the signed 16-bit limits and are accepted; one past either end is refused
  // in BadLinesAreNamedWithTheirNumber.
  EXPECT_EQ(c[5].x, -32768);
  EXPECT_EQ(c[5].y, 32767);
  EXPECT_EQ(c[6].kind, ScriptCommand::Kind::Shot);
  // The file name is the rest of the line after the command word, inner spaces included.
  EXPECT_EQ(c[6].file, "out dir/my shot.png");
  EXPECT_EQ(c[7].kind, ScriptCommand::Kind::Close);
  EXPECT_EQ(c[7].line, 10);
}

// Key names match regardless of case ("esc" and "Escape", "ctrl+q" and "CTRL+Q", "p" and "H").
// keydown and keyup take the same names as key, and a trailing comment does not count as a second
// word.
TEST(HeadlessScript, KeyCommandsNameTheGamesKeys) {
  using platform::Key;
  struct Case {
    const char* line;
    ScriptCommand::Kind kind;
    Key key;
  } cases[] = {
      {"key esc", ScriptCommand::Kind::Key, Key::Escape},
      {"key Escape", ScriptCommand::Kind::Key, Key::Escape},
      {"key enter", ScriptCommand::Kind::Key, Key::Enter},
      {"key space", ScriptCommand::Kind::Key, Key::Space},
      {"key up", ScriptCommand::Kind::Key, Key::Up},
      {"key down", ScriptCommand::Kind::Key, Key::Down},
      {"key left", ScriptCommand::Kind::Key, Key::Left},
      {"key right", ScriptCommand::Kind::Key, Key::Right},
      {"key pause", ScriptCommand::Kind::Key, Key::Pause},
      {"key backspace", ScriptCommand::Kind::Key, Key::Backspace},
      {"key period", ScriptCommand::Kind::Key, Key::Period},
      {"key underscore", ScriptCommand::Kind::Key, Key::Underscore},
      {"key ctrl+q", ScriptCommand::Kind::Key, Key::Quit},
      {"key CTRL+Q", ScriptCommand::Kind::Key, Key::Quit},
      {"key p", ScriptCommand::Kind::Key, Key::LetterP},
      {"key H", ScriptCommand::Kind::Key, Key::LetterH},
      {"key z", ScriptCommand::Kind::Key, Key::LetterZ},
      {"keydown enter", ScriptCommand::Kind::KeyDown, Key::Enter},
      {"keyup enter  # held until here", ScriptCommand::Kind::KeyUp, Key::Enter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    HeadlessScript script;
    std::string error;
    ASSERT_TRUE(script.parse(c.line, error)) << error;
    ASSERT_EQ(script.commands().size(), 1u);
    EXPECT_EQ(script.commands()[0].kind, c.kind);
    // The command stores the key in a field that is cast back to Key before comparing.
    EXPECT_EQ(static_cast<Key>(script.commands()[0].key), c.key);
  }
}

// focus takes exactly one word after it, out or in; a missing word, another word or an extra word
// fails.
TEST(HeadlessScript, FocusOutAndInAreWindowEvents) {
  HeadlessScript script;
  std::string error;
  ASSERT_TRUE(script.parse("focus out\nfocus in\n", error)) << error;
  ASSERT_EQ(script.commands().size(), 2u);
  EXPECT_EQ(script.commands()[0].kind, ScriptCommand::Kind::FocusOut);
  EXPECT_EQ(script.commands()[1].kind, ScriptCommand::Kind::FocusIn);
  // The headless window hands them on as focus events, in script order.
  platform::HeadlessConfig config;
  // The parsed commands go straight into the platform's config, so events come from the script
  // with no frame loop running.
  config.script = script.commands();
  platform::HeadlessPlatform headless(config);
  platform::Event event;
  // pollEvent yields the script's commands in order: focus out first, as FocusLost.
  ASSERT_TRUE(headless.pollEvent(event));
  EXPECT_EQ(event.kind, platform::EventKind::FocusLost);
  ASSERT_TRUE(headless.pollEvent(event));
  EXPECT_EQ(event.kind, platform::EventKind::FocusGained);
  for (const char* bad : {"focus\n", "focus away\n", "focus out now\n"}) {
    EXPECT_FALSE(script.parse(bad, error)) << bad;
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
  }
}

TEST(HeadlessScript, BadLinesAreNamedWithTheirNumber) {
  struct Case {
    const char* line;
    const char* says;
  } cases[] = {
      {"jump 1 2", "unknown command \"jump\""},
      {"wait", "wait takes one number"},
      {"wait 1 2", "wait takes one number"},
      {"wait -1", "not a count"},
      {"wait 2147483648", "not a count"},
      {"wait 1.5", "not a count"},
      {"sleep ten", "not a count"},
      {"sleep 10ms", "not a count"},
      {"tap 1", "tap takes two numbers"},
      {"down 1 2 3", "down takes two numbers"},
      {"move x 2", "not a pixel position: x"},
      {"up 1 32768", "not a pixel position: 32768"},
      {"down 1 -32769", "not a pixel position"},
      {"tap +-5 3", "not a pixel position: +-5"},
      {"wait +-0", "not a count"},
      {"shot", "shot needs a file name"},
      {"shot   # no name", "shot needs a file name"},
      {"close now", "close takes nothing"},
      {"key", "key takes one key name"},
      {"key a b", "key takes one key name"},
      {"key f1", "unknown key \"f1\""},
      {"keydown ctrl+c", "unknown key \"ctrl+c\""},
      {"keyup 7", "unknown key"},
      {"WAIT 1", "unknown command"},
  };
  for (const Case& c : cases) {
    HeadlessScript script;
    std::string error;
    // The good lines on either side show that neither an earlier good command nor a later one
    // survives the failure.
    std::string text = std::string("wait 1\n# fine so far\n") + c.line + "\nwait 2\n";
    EXPECT_FALSE(script.parse(text, error)) << c.line;
    // rfind with position 0 tests that the error starts with the prefix.
    EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_TRUE(script.commands().empty()) << "nothing of a bad script is run";
  }
}

TEST(HeadlessScript, LoadNamesTheFile) {
  TempFolder folder;
  HeadlessScript script;
  std::string error;
  EXPECT_FALSE(script.load(folder / "missing.txt", error));
  EXPECT_NE(error.find("missing.txt"), std::string::npos) << error;
  shelltest::writeText(folder / "s.txt", "wait 1\nbogus\n");
  EXPECT_FALSE(script.load(folder / "s.txt", error));
  EXPECT_NE(error.find("s.txt, line 2: unknown command"), std::string::npos) << error;
}

// Round-trips RGB565 pixels through encodePng and a test decoder, expecting every value back
// exactly.
TEST(PngWriter, WritesAValidPngThatGivesBackEveryPixel) {
  // Every 16-bit value once, in a 256 x 256 picture.
  std::vector<uint16_t> pixels(256 * 256);
  // 40503 is odd, so multiplying by it modulo 65536 maps the 65536 indices onto the 65536 values
  // one to one: each 16-bit value appears once, in scrambled order.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint16_t>(i * 40503u);
  shelltest::DecodedPng png = shelltest::decodePng(platform::encodePng(pixels.data(), 256, 256));
  ASSERT_EQ(png.error, "");
  ASSERT_EQ(png.width, 256);
  ASSERT_EQ(png.height, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) ASSERT_EQ(shelltest::pngPixelTo565(png, x, y), pixels[y * 256 + x]);
  // Full white stays full white, black stays black.
  uint16_t extremes[2] = {0xffff, 0x0000};
  png = shelltest::decodePng(platform::encodePng(extremes, 2, 1));
  ASSERT_EQ(png.error, "");
  // 0xffff must expand to 255 in each channel, not to a lower top value; 0 must stay 0.
  EXPECT_EQ(png.rgb, (std::vector<uint8_t>{255, 255, 255, 0, 0, 0}));
  // Null pixels or a zero width give an empty result rather than a file.
  EXPECT_TRUE(platform::encodePng(nullptr, 2, 1).empty());
  EXPECT_TRUE(platform::encodePng(extremes, 0, 1).empty());
}

// The whole program, in-process, on a headless platform.
struct ProgramRun {
  // Stays -1 until runProgram returns.
  int status = -1;
  // Held by pointer so the platform, with its messages, frame hashes and counters, outlives
  // runProgram and can be examined afterwards.
  std::unique_ptr<platform::HeadlessPlatform> platform;
};

// Parses the script (a parse error fails the test but the run still goes ahead), points the
// platform at home and runs the whole program with the headless option set.
ProgramRun runHeadless(const std::filesystem::path& home, const std::string& scriptText) {
  ProgramRun run;
  HeadlessScript script;
  std::string error;
  EXPECT_TRUE(script.parse(scriptText, error)) << error;
  platform::HeadlessConfig config;
  config.home = home;
  config.script = script.commands();
  run.platform = std::make_unique<platform::HeadlessPlatform>(std::move(config));
  Options options;
  options.headless = true;
  run.status = runProgram(*run.platform, options);
  return run;
}

// kelo.dat holds pictures 5 and 101; after three frames the shot must equal picture 101 pixel for
// pixel at 240 x 320, with status 0, no failure and no messages.
TEST(HeadlessProgram, ShotShowsPicture101PixelForPixel) {
  TempFolder home;
  ArchivePicture background = shelltest::randomPicture(101, 2024);
  ASSERT_TRUE(writeArchive(home / "kelo.dat", {shelltest::randomPicture(5, 1), background}));
  std::filesystem::path shot = home / "first.png";
  ProgramRun run = runHeadless(home.path(), "wait 3\nshot " + shot.string() + "\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(run.platform->failed());
  // gtest evaluates the streamed message only when the expectation fails, so front() runs only
  // when messages() is not empty.
  EXPECT_TRUE(run.platform->messages().empty()) << run.platform->messages().front();
  EXPECT_EQ(run.platform->gameFrames(), 3u);

  shelltest::DecodedPng png = shelltest::decodePng(shelltest::readBytes(shot));
  ASSERT_EQ(png.error, "");
  ASSERT_EQ(png.width, 240);
  ASSERT_EQ(png.height, 320);
  int wrong = 0;
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 240; ++x) wrong += shelltest::pngPixelTo565(png, x, y) != background.pixels[y * 240 + x];
  EXPECT_EQ(wrong, 0) << "pixels that differ from picture 101";

  // Every present showed that canvas; the shell put all globals away again.
  uint64_t expected = platform::HeadlessPlatform::hashFrame(background.pixels.data());
  ASSERT_FALSE(run.platform->frameHashes().empty());
  EXPECT_EQ(run.platform->frameHashes().back(), expected);
  // After runProgram returns, each global it set up is null again, so a later run in the same
  // process starts clean.
  EXPECT_EQ(gInstance, nullptr);
  EXPECT_EQ(gDisplay, nullptr);
  EXPECT_EQ(gFrameTimer, nullptr);
  EXPECT_EQ(gScreenManager, nullptr);
  EXPECT_EQ(gArchive, nullptr);
}

// With keepFrames set, each present is kept in full next to its hash; the two lists line up index
// by index, and the last kept frame equals lastFrame().
TEST(HeadlessProgram, KeepsEveryPresentedFrameOnRequest) {
  TempFolder home;
  ASSERT_TRUE(writeArchive(home / "kelo.dat", {shelltest::randomPicture(101, 3)}));
  platform::HeadlessConfig config;
  config.home = home.path();
  config.keepFrames = true;
  // A one-frame wait, built directly instead of parsed.
  config.script.push_back(platform::ScriptCommand{platform::ScriptCommand::Kind::Wait, 1, 4});
  platform::HeadlessPlatform headless(config);
  // Options{} leaves headless unset; the program still runs on the headless platform it is handed.
  ASSERT_EQ(runProgram(headless, Options{}), 0);
  ASSERT_FALSE(headless.frames().empty());
  ASSERT_EQ(headless.frames().size(), headless.frameHashes().size());
  for (std::size_t i = 0; i < headless.frames().size(); ++i)
    EXPECT_EQ(platform::HeadlessPlatform::hashFrame(headless.frames()[i].data()), headless.frameHashes()[i]);
  EXPECT_EQ(headless.frames().back(), headless.lastFrame());
}

// Three full runs in one process, each giving exactly five game frames, show that nothing left
// behind by one run stops the next.
TEST(HeadlessProgram, RunsAgainInTheSameProcess) {
  TempFolder home;
  ASSERT_TRUE(writeArchive(home / "kelo.dat", {shelltest::randomPicture(101, 7)}));
  for (int round = 0; round < 3; ++round) {
    ProgramRun run = runHeadless(home.path(), "wait 5\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.platform->gameFrames(), 5u);
  }
}

// With no kelo.dat, the run still ends with status 0 and reports exactly one message with this
// text.
TEST(HeadlessProgram, MissingDataIsReportedAndTheProgramStillEnds) {
  TempFolder home;
  ProgramRun run = runHeadless(home.path(), "wait 2\n");
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.platform->messages().size(), 1u);
  EXPECT_EQ(run.platform->messages()[0], "can't open data ");
}

// A shot into a folder that does not exist marks the platform as failed.
TEST(HeadlessProgram, ShotThatCannotBeWrittenFailsTheRun) {
  TempFolder home;
  ASSERT_TRUE(writeArchive(home / "kelo.dat", {shelltest::randomPicture(101, 7)}));
  ProgramRun run = runHeadless(home.path(), "wait 1\nshot " + (home / "no/such/folder/x.png").string() + "\n");
  EXPECT_TRUE(run.platform->failed());
}

// Counts the watcher's wake-up calls; waits for the next one.
struct WakeCount {
  std::mutex lock;
  std::condition_variable changed;
  int wakes = 0;
  // The lambda captures this, so the WakeCount must outlive whoever holds the callback.
  std::function<void()> callback() {
    return [this] {
      std::lock_guard<std::mutex> guard(lock);
      ++wakes;
      changed.notify_all();
    };
  }
  // Returns false if count wakes have not arrived within 10 seconds; the predicate form also
  // returns at once if they came before the call, and it ignores spurious wake-ups.
  bool waitFor(int count) {
    std::unique_lock<std::mutex> guard(lock);
    return changed.wait_for(guard, std::chrono::seconds(10), [&] { return wakes >= count; });
  }
};

// The claim is held per folder: a second claim on a held folder fails and sends the holder a raise
// request, which the holder consumes once through takeRaiseRequest.
TEST(SingleInstance, SecondCopyStepsAsideAndRaisesTheFirst) {
  TempFolder one, two;
  platform::SingleInstance first, second, other;
  WakeCount woken;
  first.onRaiseRequest(woken.callback());
  ASSERT_TRUE(first.claim(one.path()));
  // No request is pending until a second copy tries.
  EXPECT_FALSE(first.takeRaiseRequest());
  EXPECT_FALSE(second.claim(one.path()));
  // The request arrives on the watching thread, which wakes the loop.
  ASSERT_TRUE(woken.waitFor(1)) << "the waiting loop is woken";
  EXPECT_TRUE(first.takeRaiseRequest()) << "the first copy is asked to come forward";
  EXPECT_FALSE(first.takeRaiseRequest()) << "once per request";
  // A claim on a different folder succeeds and sends no request to the first holder.
  EXPECT_TRUE(other.claim(two.path())) << "another folder is another game";
  EXPECT_FALSE(first.takeRaiseRequest());
  // After release the folder can be claimed again.
  first.release();
  EXPECT_TRUE(second.claim(one.path())) << "the folder is free once the first copy is gone";
}

// With the home folder already claimed, runProgram must return 0 at once: no presents, no game
// frames, no shot written and no complaint about the missing kelo.dat, which shows the check comes
// before any data is opened.
TEST(SingleInstance, SecondProgramEndsWithZeroBeforeOpeningAnything) {
  TempFolder home;  // no kelo.dat: opening it would be reported
  platform::SingleInstance running;
  WakeCount woken;
  running.onRaiseRequest(woken.callback());
  ASSERT_TRUE(running.claim(home.path()));
  ProgramRun run = runHeadless(home.path(), "wait 10\nshot " + (home / "x.png").string() + "\n");
  EXPECT_EQ(run.status, 0);
  ASSERT_TRUE(woken.waitFor(1));
  EXPECT_TRUE(running.takeRaiseRequest());
  EXPECT_TRUE(run.platform->frameHashes().empty()) << "no window, no logo";
  EXPECT_EQ(run.platform->gameFrames(), 0u);
  EXPECT_FALSE(std::filesystem::exists(home / "x.png")) << "the script never ran";
  EXPECT_TRUE(run.platform->messages().empty()) << "kelo.dat was looked for";
  // The early return still leaves gInstance null.
  EXPECT_EQ(gInstance, nullptr);
}

// Runs the built binary with a headless script against a full archive in which picture 101 is
// replaced by a known random picture, then checks the shot's bottom-right pixel against it.
TEST(KeloBinary, HeadlessScriptRunsAndWritesItsShot) {
  TempFolder home;
  ArchivePicture background = shelltest::randomPicture(101, 99);
  // The program checks kelo.dat whole at start: every picture of the game,
  // the background a known one.
  ASSERT_TRUE(writeArchive(home / "kelo.dat", shelltest::builtPicturesWith(background)));
  // close ends the run at that point in the script.
  shelltest::writeText(home / "s.txt", "wait 2\nshot " + (home / "b.png").string() + "\nclose\n");
  auto result = shelltest::runKelo("--headless --script '" + (home / "s.txt").string() + "' --home '" +
                                       home.path().string() + "'",
                                   home.path());
  EXPECT_EQ(result.status, 0) << result.output;
  shelltest::DecodedPng png = shelltest::decodePng(shelltest::readBytes(home / "b.png"));
  ASSERT_EQ(png.error, "");
  // The pixel at (239, 319) is index 239 + 319 * 240, the last pixel of the 240 x 320 picture.
  EXPECT_EQ(shelltest::pngPixelTo565(png, 239, 319), background.pixels[239 + 319 * 240]);
}

// Each case is a command-line mistake: the binary must exit with status 2 and print a message
// containing the given text.
TEST(KeloBinary, CommandLineMistakesExitWithTwo) {
  TempFolder home;
  shelltest::writeText(home / "bad.txt", "wait 1\ntap 3\n");
  shelltest::writeText(home / "good.txt", "wait 1\n");
  // The game's own data: a run that got past the command line would start
  // and save here.
  std::filesystem::copy_file(std::filesystem::path(KELO_BINARY_DIR) / "kelo.dat", home / "kelo.dat");
  struct Case {
    std::string args;
    const char* says;
  } cases[] = {
      {"--headless --script '" + (home / "bad.txt").string() + "' --home '" + home.path().string() + "'",
       "bad.txt, line 2: tap takes two numbers"},
      {"--headless --script '" + (home / "none.txt").string() + "'", "cannot read script"},
      {"--headless --script '" + (home / "good.txt").string() + "' --home '" + (home / "nowhere").string() + "'",
       "is not a folder"},
      // Nothing to run: refused before anything is opened or written.
      {"--headless --home '" + home.path().string() + "'", "--headless needs --script"},
      {"--headless --autoplay --home '" + home.path().string() + "'", "--headless needs --script"},
      {"--bogus", "unknown option"},
      {"--scale 0", "--scale"},
  };
  // All runs use the same home, so one run that got past its checks would leave a save file for
  // the checks after the loop.
  for (const Case& c : cases) {
    auto result = shelltest::runKelo(c.args, home.path());
    EXPECT_EQ(result.status, 2) << c.args << "\n" << result.output;
    EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
  }
  // Every run stopped before it began: nothing was written.
  EXPECT_FALSE(std::filesystem::exists(home / "ScoreList.sav"));
  EXPECT_FALSE(std::filesystem::exists(home / "kelo.sav"));
}

// --version must print exactly three lines and exit 0; --help must exit 0 and name every option,
// point to the kelo(6) manual page and not mention the README.
TEST(KeloBinary, VersionAndHelp) {
  TempFolder home;
  auto version = shelltest::runKelo("--version", home.path());
  EXPECT_EQ(version.status, 0);
  // Compared whole, so any extra line or a missing final newline fails.
  EXPECT_EQ(version.output, std::string("kelo ") + KELO_VERSION +
                                "\nCopyright (c) 2026 the kelo developers\nLicense: MIT\n");
  auto help = shelltest::runKelo("--help", home.path());
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--headless", "--script", "--home", "--autoplay", "--scale", "--portrait",
                             "--score-server", "--version", "--help"})
    EXPECT_NE(help.output.find(option), std::string::npos) << option;
  // The manual page is installed with the game; the README is not.
  EXPECT_NE(help.output.find("kelo(6)"), std::string::npos) << help.output;
  EXPECT_EQ(help.output.find("README"), std::string::npos) << help.output;
}

}  // namespace

// Sound files that are no readable regular file are silence, never the end
// of the run: each effect and the music a folder, and the menu taps that
// play the button click.
TEST(KeloBinary, SoundFilesThatAreFoldersAreSilent) {
  // Each sound file is made a folder; the binary must still play a scripted menu round trip and
  // end with status 0.
  TempFolder home;
  const std::filesystem::path built = std::filesystem::path(KELO_BINARY_DIR) / "kelo.dat";
  // Copying needs the kelo.dat that the build makes.
  ASSERT_TRUE(std::filesystem::exists(built)) << "the build paints kelo.dat before the tests";
  std::filesystem::copy_file(built, home / "kelo.dat");
  for (const char* name : {"btnup.wav", "clickcard.wav", "blast.wav", "hint.wav", "shuffle.wav", "pass.wav",
                           "gamefail.wav", "music.wav"})
    std::filesystem::create_directories(home / "sound" / name);
  // Into the tabbed pages and back: two clicks.
  shelltest::writeText(home / "s.txt", "wait 60\ntap 150 70\nwait 80\ntap 215 30\nwait 80\nclose\n");
  auto result = shelltest::runKelo("--headless --script '" + (home / "s.txt").string() + "' --home '" +
                                       home.path().string() + "'",
                                   home.path());
  EXPECT_EQ(result.status, 0) << result.output;
  // ScoreList.sav being written is the sign that the run ended normally.
  EXPECT_TRUE(std::filesystem::exists(home / "ScoreList.sav")) << "the run ended normally";
}

// A long run's history of frames stays bounded: an unchanged frame is no
// new entry, and past the limit the oldest changes go while the latest stay.
TEST(HeadlessPlatform, FrameHistoryIsBoundedAndKeepsTheLatestChanges) {
  // A default-constructed platform, with no script and the default frame-history limit.
  platform::HeadlessPlatform headless;
  std::vector<uint16_t> frame(240 * 320, 0x1234);
  // Identical presents add no entries after the first.
  for (int i = 0; i < 1000; ++i) headless.present(frame.data());
  EXPECT_EQ(headless.frameHashes().size(), 1u) << "one picture shown a thousand times";
  // Each pass writes i into frame[0], so each present differs from the one before and counts as a
  // change.
  const std::size_t changes = 9000;  // past twice the default limit of 4096
  for (std::size_t i = 0; i < changes; ++i) {
    frame[i % frame.size()] = static_cast<uint16_t>(i);
    frame[0] = static_cast<uint16_t>(i);
    headless.present(frame.data());
  }
  // Only the upper bound is checked: the history may be cut to any length up to twice the limit.
  EXPECT_LE(headless.frameHashes().size(), 2u * 4096u);
  // Hashes and present times are trimmed together, so they stay the same length.
  EXPECT_EQ(headless.frameHashes().size(), headless.presentTicks().size());
  EXPECT_EQ(headless.frameHashes().back(), platform::HeadlessPlatform::hashFrame(frame.data()));
  // Whatever is trimmed, the newest frame's hash and full contents are kept.
  EXPECT_EQ(headless.lastFrame(), frame);
}

// libcurl and the TLS libraries behind it are loaded only when the scores
// are first exchanged: a start that never exchanges never maps them.
TEST(KeloBinary, StartingLoadsNoNetworkLibraries) {
  // Runs the binary with --version under LD_DEBUG=files, which makes the glibc loader log each
  // library it loads.
  TempFolder home;
  const std::filesystem::path log = home / "loader.log";
  const std::string command = "LD_DEBUG=files '" + std::string(KELO_BINARY_DIR) + "/kelo' --version > '" +
                              log.string() + "' 2>&1 < /dev/null";
  // stdin comes from /dev/null and stdout and stderr both go to the log.
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  // libSDL2 showing up proves the log holds the loader's report, so the absences below mean
  // something.
  ASSERT_NE(text.str().find("libSDL2"), std::string::npos) << "the loader's report was read";
  for (const char* library : {"libcurl", "libssl", "libgnutls", "libkrb5", "libldap"})
    EXPECT_EQ(text.str().find(library), std::string::npos) << library << " was loaded at start-up";
}
