// Fuzzes the saved round: arbitrary bytes are read over a freshly started
// round, as at a resume, then the round is drawn, played for some frames and
// written again. Nothing may read or write outside the grid, overflow, or
// hang, and the values read must lie within the rules the reader keeps.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/AppGameContext.h"
#include "app/Globals.h"
#include "game/Board.h"
#include "game/GameScreen.h"
#include "media/Canvas.h"
#include "media/NumberImage.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static NumberImage score(316, nullptr, 1);
  static Canvas canvas(0, 0);
  gScore = &score;
  gDifficulty = size > 0 ? data[0] % 3 : 0;
  GameScreen screen(appContext());
  screen.start();
  std::istringstream file(std::string(reinterpret_cast<const char*>(data), size));
  screen.readRound(file);

  const Round& round = screen.round;
  const BoardModel& board = round.board;
  check(board.columns >= 0 && board.columns <= BoardModel::kGridColumns);
  check(board.rows >= 0 && board.rows <= BoardModel::kGridRows);
  check(round.level >= 0 && round.level <= 10);
  check(round.remaining >= 0 && round.remaining <= 142);
  check(round.hints >= 0 && round.shuffles >= 0);

  // Resume and play: unpause, then frames in which the hint pair is taken.
  screen.pauseAction(&screen);
  // Frames enough for the board to fade in (20), three pairs to go after
  // it and shuffles before, during and after the fade.
  for (int frame = 0; frame < 36; ++frame) {
    screen.update();
    screen.passFrames(1);
    if (frame % 4 == 0 && screen.board->state() == Element::Shown && screen.round.board.findMove()) {
      screen.round.selection = {screen.round.board.hintA, screen.round.board.hintB};
    }
    if (frame % 15 == 0) screen.shuffleAction(&screen);
  }
  screen.draw(canvas);
  std::ostringstream out;
  screen.writeRound(out);
  check(out.str().size() == GameScreen::kRoundSize);
  gScore = nullptr;
  return 0;
}
