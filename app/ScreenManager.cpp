// ScreenManager: the seven screens, the change protocol, the frame canvas
// and the saved-round flag of kelo.sav.
#include "app/ScreenManager.h"

#include <algorithm>
#include <filesystem>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppGameContext.h"
#include "app/Globals.h"
#include "game/GameScreen.h"
#include "media/Canvas.h"
#include "media/Image.h"
#include "media/NumberImage.h"
#include "platform/Platform.h"
#include "platform/SaveFile.h"
#include "rules/ReplayFile.h"
#include "scores/HighScoreScreen.h"
#include "scores/ScoreTable.h"
#include "screens/CoverScreen.h"
#include "screens/MainMenuScreen.h"
#include "screens/NameEntryScreen.h"
#include "screens/PagerScreen.h"
#include "screens/TabScreen.h"

namespace {

constexpr uint32_t kBackgroundPicture = 101;
constexpr char kSaveName[] = "kelo.sav";
// Beside it: what the round needs to go on exactly and kelo.sav's fixed
// layout has no room for (the round's generator, the current time unit).
constexpr char kResumeName[] = "kelo.sav.round";
// The longest resume record read; the round decides whether it fits.
constexpr std::size_t kResumeReadLimit = 256;
// Beside them too: the round's replay so far, so that a resumed round can
// still be played again from its first deal.
constexpr char kReplayName[] = "kelo.sav.replay";

// A new round's seed: the platform's millisecond tick when the round starts.
uint64_t roundSeed() { return gInstance ? gInstance->tick() : 0; }

// A gap this long between two game frames means nobody could play
// meanwhile (the program was stopped, the desktop froze): the round pauses
// as it does when the window is left.
constexpr uint32_t kAwayGap = 1000;

}  // namespace

ScreenManager::ScreenManager()
    : canvas_(std::make_unique<Canvas>(toFixed(240), toFixed(320))),
      background_(std::make_unique<Image>(kBackgroundPicture, appMedia())) {
  canvas_->blit(0, 0, 0, 0, background_.get(), 0, 0, kNoKey);
}

ScreenManager::~ScreenManager() {
  // Screens in index order (the high-score screen writes the settings file
  // as it goes), then the canvas, then the background.
  current_ = nullptr;
  for (auto& screen : screens_) screen.reset();
  canvas_.reset();
  background_.reset();
}

Screen* ScreenManager::screen(int index) const {
  if (index < 0 || index >= kScreenCount) return nullptr;
  return screens_[index].get();
}

GameScreen* ScreenManager::gameScreen() const { return static_cast<GameScreen*>(screens_[kGame].get()); }

HighScoreScreen* ScreenManager::highScoreScreen() const {
  return static_cast<HighScoreScreen*>(screens_[kHighScores].get());
}

Canvas& ScreenManager::canvas() { return *canvas_; }

void ScreenManager::createScreens() {
  // Index order: the constructors load their pictures, the high-score
  // screen also the settings and score file.
  screens_[kMainMenu] = std::make_unique<MainMenuScreen>(appContext());
  screens_[kTabs] = std::make_unique<TabScreen>(appContext());
  screens_[kCover] = std::make_unique<CoverScreen>(appContext());
  screens_[kNameEntry] = std::make_unique<NameEntryScreen>(appContext());
  screens_[kHighScores] = std::make_unique<HighScoreScreen>(appContext());
  screens_[kGame] = std::make_unique<GameScreen>(appContext());
  screens_[kPager] = std::make_unique<PagerScreen>(appContext());
  gameScreen()->setSeedSource(roundSeed);
  for (auto& screen : screens_) screen->setHost(&host_);
  if (watching_) {
    const uint64_t seed = watchedSeed_;
    gameScreen()->setSeedSource([seed] { return seed; });
    current_ = gameScreen();
    gNextScreen = kGame;
    current_->start();
    return;
  }
  if (resumeSavedRound()) return;
  current_ = screens_[kMainMenu].get();
  gNextScreen = kMainMenu;
  current_->start();
}

void ScreenManager::watchRound(uint64_t seed) {
  watching_ = true;
  watchedSeed_ = seed;
}

void ScreenManager::tick(uint32_t elapsed) {
  if (!current_) return;  // no screens yet
  // A round shown again ends the program where the game would go on to
  // another screen.
  if (watching_ && gScreenChangePending && gNextScreen != kGame) {
    gRunning = false;
    return;
  }
  if (gScreenChangePending) {
    // The request is used up whether or not the screen agrees to leave: a
    // screen that refuses (something still entering) stays current.
    current_->leave();
    gScreenChangePending = false;
  }
  if (current_->state() == Screen::Hidden) {
    // The old screen has left; the new one starts now and is first updated
    // in the next frame, so no frame updates both.
    if (gNextScreen == -1) {
      gRunning = false;
      return;
    }
    // Only the seven indices name a screen; anything else goes back to the
    // main menu rather than past the end of the list.
    Screen* next = screen(gNextScreen);
    if (!next) {
      gNextScreen = kMainMenu;
      next = screens_[kMainMenu].get();
    }
    current_ = next;
    // A round's entry waits for its name only until the name entry is done.
    if (gNextScreen != kNameEntry) roundEntry_ = nullptr;
    current_->setFocusShown(keysInUse_);
    current_->start();
    return;
  }
  const bool inGame = current_ == screens_[kGame].get();
  // Seen before the update, so this very frame already pauses.
  if (inGame && elapsed >= kAwayGap && !watching_) gameScreen()->pauseWhileAway();
  current_->update();
  // Settings changed this frame (a panel's knob, a switch) reach the disk,
  // spaced while they keep changing.
  gameTime_ += elapsed;
  if (HighScoreScreen* scores = highScoreScreen()) scores->table().saveSettingsWhenDue(gameTime_);
  // This game frame passes for the round, however long it took: a round
  // is the same at every frame on a machine that keeps the 11 ms grid and
  // on one that falls behind it. Its clock runs through the frame only if
  // the game screen has just declared the board in play.
  if (inGame) gameScreen()->passFrames(1);
  // The round written when the window was left has gone on (its clock
  // runs) or ended: that file must not bring it back a second time.
  if (awaySaved_ && (!inGame || !gameScreen()->roundInProgress() || gameScreen()->round.clockRunning))
    takeUpAwaySave();
}

void ScreenManager::framesSkipped(uint32_t count) {
  if (current_ && current_ == screens_[kGame].get()) gameScreen()->passFrames(count);
}

void ScreenManager::draw() {
  canvas_->blit(0, 0, 0, 0, background_.get(), 0, 0, kNoKey);
  if (current_) current_->draw(*canvas_);
}

bool ScreenManager::atRest() const {
  // A settings change waiting for its spaced write keeps the frames coming
  // until it is on the disk.
  if (HighScoreScreen* scores = highScoreScreen(); scores && scores->table().settingsWriteDue()) return false;
  return current_ && !gScreenChangePending && current_->state() == Screen::Shown && current_->atRest();
}

void ScreenManager::onPenDown(Fixed x, Fixed y) {
  // Back to the pen: the key focus goes out of sight.
  keysInUse_ = false;
  if (current_) current_->setFocusShown(false);
  if (current_) current_->onPenDown(x, y);
}

void ScreenManager::onPenUp(Fixed x, Fixed y) {
  if (current_) current_->onPenUp(x, y);
}

void ScreenManager::onPenMove(Fixed x, Fixed y) {
  if (current_) current_->onPenMove(x, y);
}

void ScreenManager::onKeyDown(platform::Key key) {
  if (!current_) return;
  keysInUse_ = true;
  current_->onKey(key, true);
}

void ScreenManager::onKeyUp(platform::Key key) {
  if (current_) current_->onKey(key, false);
}

bool ScreenManager::resumeSavedRound() {
  GameScreen* game = gameScreen();
  if (!game) return false;
  const std::filesystem::path folder = getSaveFolder();
  if (folder.empty()) return false;
  // Read only: a save file the player made read-only still resumes. A
  // little more than a round, so that nothing huge is read in; and only
  // from a plain file, so that a named pipe or a device in its place
  // cannot hold up the start.
  platform::SaveFileRead file = platform::readSaveFile(folder / kSaveName, 1 + GameScreen::kRoundSize + 1);
  if (file.kind == platform::SaveFileRead::Kind::NotPlain && gInstance) {
    gInstance->warn(std::string(kSaveName) + " is not resumed: " + file.why + "; it is left as it is");
  }
  if (file.kind != platform::SaveFileRead::Kind::Read) return false;
  std::vector<uint8_t> bytes = std::move(file.bytes);
  if (bytes.empty() || bytes[0] == 0) return false;
  bytes.resize(std::min(bytes.size(), 1 + GameScreen::kRoundSize));
  const std::span<const uint8_t> round(bytes.data() + 1, bytes.size() - 1);
  // A round that cannot be played is not dealt out half saved, half new:
  // the player starts at the menu and the file stays for them to keep.
  if (const std::string fault = Round::savedRoundFault(round); !fault.empty()) {
    if (gInstance) {
      gInstance->warn(std::string(kSaveName) + " is not resumed: " + fault + "; the file is left as it is");
    }
    return false;
  }
  // A saved round is resumed at most once: the flag is cleared (the file
  // replaced whole, as a save does) before the round is taken up.
  std::vector<uint8_t> cleared = bytes;
  cleared[0] = 0;
  if (const std::string why = replaceSaveFile(kSaveName, cleared); !why.empty()) {
    if (gInstance) gInstance->warn(std::string(kSaveName) + " is not resumed: it cannot be marked as taken up: " + why);
    return false;
  }
  current_ = game;
  gNextScreen = kGame;
  game->start();  // a fresh round, which the saved one then overwrites
  std::istringstream saved(std::string(round.begin(), round.end()));
  // Missing, damaged or left from another save: the round goes on all the
  // same, with the fresh round's seed and a whole time unit.
  // Read as kelo.sav is: a plain file only, never past the limit.
  platform::SaveFileRead resume = platform::readSaveFile(folder / kResumeName, kResumeReadLimit);
  if (resume.kind != platform::SaveFileRead::Kind::Read) resume.bytes.clear();
  // The replay too; without it (or with one of another round) the round
  // goes on, but its score can no longer be shown to be played.
  platform::SaveFileRead replay = platform::readSaveFile(folder / kReplayName, ReplayFile::kMaxBytes);
  if (replay.kind != platform::SaveFileRead::Kind::Read || replay.readError) replay.bytes.clear();
  game->readRound(saved, resume.bytes, replay.bytes);
  if (!game->recording.recorded() && gInstance) {
    gInstance->warn(std::string(kSaveName) + ": the round goes on unrecorded, its score cannot be verified: " +
                    game->recording.fault());
  }
  return true;
}

std::string ScreenManager::replaceSaveFile(const char* name, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path folder = getSaveFolder();
  if (folder.empty()) return "there is no folder to save it in";
  // The old file is replaced only by a complete new one that is on the
  // disk, so a crash or a full disk mid-save keeps the old round; a link
  // to it stays a link and its target gets the round.
  return platform::replaceSaveFile(folder / name, bytes);
}

void ScreenManager::saveRound() {
  GameScreen* game = gameScreen();
  if (!game || watching_) return;
  // A round caught between two steps goes on to one it can resume from; a
  // round that turns out lost or finished is not written at all.
  game->settleForSave();
  if (!game->roundInProgress()) return;
  const std::filesystem::path folder = getSaveFolder();
  if (folder.empty()) {
    if (gInstance) gInstance->warn("the round was not saved: there is no folder to save it in");
    return;
  }
  std::ostringstream round;
  round.put(1);
  game->writeRound(round);
  const std::string text = round.str();
  // Said once, with the reason, whenever the round could not be kept; the
  // old file stays as it was and the game goes on.
  if (const std::string why = replaceSaveFile(kSaveName, std::vector<uint8_t>(text.begin(), text.end()));
      !why.empty()) {
    if (gInstance) {
      gInstance->warn("cannot save the round to " + (folder / kSaveName).string() + ": " + why +
                      "; the old file is kept");
    }
    return;
  }
  // The record beside it names the round it belongs to: an old one left by
  // a failed write is not taken for this round's.
  if (const std::string why = replaceSaveFile(kResumeName, game->resumeRecord()); !why.empty()) {
    if (gInstance) {
      gInstance->warn("cannot save " + (folder / kResumeName).string() + ": " + why +
                      "; the round will resume with a fresh seed");
    }
  }
  // Then the replay so far, which must come to the round just written.
  const std::vector<uint8_t> replay = game->recording.replay();
  if (replay.empty()) return;  // a round no longer recorded
  if (const std::string why = replaceSaveFile(kReplayName, replay); !why.empty()) {
    if (gInstance) {
      gInstance->warn("cannot save " + (folder / kReplayName).string() + ": " + why +
                      "; the round will resume unrecorded");
    }
  }
}

void ScreenManager::onDeactivate() {
  if (watching_) {
    gRunning = false;  // a round shown again holds nothing of the player's
    return;
  }
  GameScreen* game = gameScreen();
  if (game && current_ == game && game->roundInProgress()) {
    game->noteLeft();
    saveRound();
  }
  // Whatever the table still holds unwritten goes now: the process may not
  // get as far as its shutdown.
  if (HighScoreScreen* scores = highScoreScreen()) scores->table().saveIfPending();
  gRunning = false;
}

bool ScreenManager::enterRoundScore(uint32_t score) {
  HighScoreScreen* scores = highScoreScreen();
  if (!scores || watching_) return false;
  const std::u16string name = scores->table().lastName();
  // The entry keeps the round's replay, with the entry's name in it.
  const GameScreen* game = gameScreen();
  const std::vector<uint8_t> replay = game ? game->recording.replay() : std::vector<uint8_t>();
  roundEntry_ = scores->insertScore(name.c_str(), score, replay);
  return roundEntry_ != nullptr;
}

bool ScreenManager::nameRoundScore(const char16_t* name) {
  HighScoreScreen* scores = highScoreScreen();
  if (!scores || !roundEntry_) return false;
  if (!scores->renameScore(roundEntry_, name)) {
    roundEntry_ = nullptr;  // the record has left the table meanwhile
    return false;
  }
  return true;
}

bool ScreenManager::roundScoreEntered() const {
  HighScoreScreen* scores = highScoreScreen();
  return scores && scores->table().contains(roundEntry_);
}

std::u16string ScreenManager::lastPlayerName() const {
  HighScoreScreen* scores = highScoreScreen();
  return scores ? scores->table().lastName() : std::u16string();
}

void ScreenManager::onFocusLost() {
  if (watching_) return;
  GameScreen* game = gameScreen();
  if (game && current_ == game) {
    game->pauseWhileAway();
    // A player who leaves the window may never come back to this copy (a
    // page reloaded, a process killed): the round is written as it stands,
    // where nothing needs settling, and goes on when the player is back.
    if (game->standsResumable()) {
      saveRound();
      awaySaved_ = true;
    }
  }
  if (HighScoreScreen* scores = highScoreScreen()) scores->table().saveIfPending();
}

void ScreenManager::takeUpAwaySave() {
  awaySaved_ = false;
  const std::filesystem::path folder = getSaveFolder();
  if (folder.empty()) return;
  platform::SaveFileRead file = platform::readSaveFile(folder / kSaveName, 1 + GameScreen::kRoundSize + 1);
  if (file.kind != platform::SaveFileRead::Kind::Read || file.bytes.empty() || file.bytes[0] == 0) return;
  file.bytes[0] = 0;
  if (const std::string why = replaceSaveFile(kSaveName, file.bytes); !why.empty() && gInstance) {
    gInstance->warn(std::string(kSaveName) + " was left to be resumed though its round went on: " + why);
  }
}

void requestScreen(int index) {
  gNextScreen = index;
  gScreenChangePending = true;
}

void saveRound() {
  if (gScreenManager) gScreenManager->saveRound();
}

void hideBoard() {
  if (gScreenManager && gScreenManager->gameScreen()) gScreenManager->gameScreen()->hideBoard();
}

void showBoard() {
  if (gScreenManager && gScreenManager->gameScreen()) gScreenManager->gameScreen()->showBoard();
}

int currentScore() { return gScore ? gScore->value() : 0; }

int lowestHighScore() {
  if (!gScreenManager || !gScreenManager->highScoreScreen()) return 0;
  return gScreenManager->highScoreScreen()->lowestScore();
}

void addHighScore(const char16_t* name, uint32_t score) {
  if (gScreenManager && gScreenManager->highScoreScreen()) gScreenManager->highScoreScreen()->insertScore(name, score);
}

bool enterRoundScore(uint32_t score) {
  // Without a table (no screens yet) a round qualifies as it would against
  // an empty one.
  if (!gScreenManager || !gScreenManager->highScoreScreen()) return static_cast<int64_t>(score) > lowestHighScore();
  return gScreenManager->enterRoundScore(score);
}

bool nameRoundScore(const char16_t* name) { return gScreenManager && gScreenManager->nameRoundScore(name); }

bool roundScoreEntered() { return gScreenManager && gScreenManager->roundScoreEntered(); }

std::u16string lastPlayerName() { return gScreenManager ? gScreenManager->lastPlayerName() : std::u16string(); }
