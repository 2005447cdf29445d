// HeaviestFrameScene: see HeaviestFrameScene.h.
#include "bench/HeaviestFrameScene.h"

#include <cstdint>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

#include "app/AppGameContext.h"
#include "app/Globals.h"
#include "game/Board.h"
#include "game/GameScreen.h"
#include "game/LevelDonePanel.h"
#include "media/ArchiveWriter.h"
#include "media/NumberImage.h"
#include "media/VexomZip.h"

namespace {

// Pictures of the sizes the game draws, filled with noise and some key.
ArchivePicture noise(uint16_t id, int width, int height, uint32_t seed) {
  // The fixed seed gives the same picture on every run, and about one value in seven is replaced
  // by 0x001F.
  std::mt19937 random(seed);
  ArchivePicture picture{id, width, height, {}};
  for (int i = 0; i < width * height; ++i) {
    const auto v = static_cast<uint16_t>(random());
    picture.pixels.push_back(v % 7 == 0 ? 0x001F : v);
  }
  return picture;
}

}  // namespace

HeaviestFrameScene::HeaviestFrameScene(std::filesystem::path folder) : folder_(std::move(folder)), canvas_(0, 0) {
  std::filesystem::create_directories(folder_);
  const std::vector<ArchivePicture> pictures = {
      noise(301, 80, 140, 1),  noise(307, 24, 23, 2),  noise(315, 120, 20, 3),
      noise(316, 70, 9, 4),    noise(331, 105, 237, 5), noise(330, 105, 237, 6),
      noise(321, 37, 320, 7),  noise(334, 37, 320, 8), noise(322, 39, 142, 9)};
  // The archive is written to disk before VexomZip opens it, and both globals are set before the
  // GameScreen is built, because the screen reads them.
  writeArchive(folder_ / "kelo.dat", pictures);
  archive_ = std::make_unique<VexomZip>(folder_ / "kelo.dat");
  gArchive = archive_.get();
  score_ = std::make_unique<NumberImage>(316, archive_.get(), 1);
  gScore = score_.get();
  gDifficulty = 2;
  screen_ = std::make_unique<GameScreen>(appContext());
  screen_->start();
  for (int i = 0; i < 40; ++i) screen_->update();
}

HeaviestFrameScene::~HeaviestFrameScene() {
  // The screen goes first because it reads the archive and score; the globals are then cleared so
  // they never point at freed objects.
  screen_.reset();
  gScore = nullptr;
  gArchive = nullptr;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void HeaviestFrameScene::frame() {
  GameScreen& screen = *screen_;
  Board& board = *screen.board;
  // At frames 0, 10, 20 and so on, the board re-enters, the panel is hidden and then restarted,
  // and both bursts restart at fixed offsets from the grid origin.
  if (frames_ % 10 == 0) {
    board.becomeEntering();
    screen.levelDonePanel->becomeHidden();
    screen.levelDonePanel->start();
    const BoardModel& grid = screen.round.board;
    board.firstBlast.start(grid.originX + toFixed(40), grid.originY + toFixed(40), 8);
    board.secondBlast.start(grid.originX + toFixed(120), grid.originY + toFixed(200), 8);
  }
  ++frames_;
  screen.update();
  // While the board enters, the board itself does not run its bursts: run
  // them here so that both fly in every frame.
  board.firstBlast.update();
  board.secondBlast.update();
  // The canvas is cleared each frame, and the bursts are drawn after the screen so they land on
  // top of it.
  canvas_.clear(0);
  screen.draw(canvas_);
  board.firstBlast.draw(canvas_);
  board.secondBlast.draw(canvas_);
}
