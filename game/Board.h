// Board: the tile field of a level, its rules and the element that shows it.
// The rules — the three layouts, the deal, the shuffle, the search for a
// removable pair (which is also the hint), the tile movement of each level,
// the connection search with its recorded line and the board's share of the
// saved round — run on a bare Board without drawing. On top of them the
// element fades in and out with the game screen's panels, takes the
// player's taps, removes connected pairs with their path, bursts, sound and
// points, and draws tiles, shadows, path, hint and selection.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "game/BlastEffect.h"
#include "game/CellPos.h"
#include "game/PathCell.h"
#include "media/Fixed.h"
#include "media/Image.h"
#include "ui/FadeImage.h"

class Board : public FadeImage {
 public:
  // The grid always has room for the largest layout; rows keep a stride of
  // kGridColumns whatever the number of columns in use.
  static constexpr int kGridColumns = 10;
  static constexpr int kGridRows = 16;
  static constexpr int kCellCount = kGridColumns * kGridRows;
  static constexpr int32_t kEmpty = -1;  // any negative cell is empty; we only write -1
  static constexpr int32_t kKindCount = 28;
  static constexpr int kCellPixels = 20;

  // The board's record in the saved round: originX, originY, columns, rows
  // (4 bytes each) and the 160 cells (4 bytes each), little-endian, starting
  // at byte kRecordOffset of the saved-round file.
  static constexpr std::size_t kRecordOffset = 21;
  static constexpr std::size_t kRecordSize = 16 + 4 * kCellCount;  // 656

  // Picture ids: the path pieces, the first tile sheet and the first
  // shadow (one sheet and one shadow per tile set, 0..5).
  static constexpr int32_t kPathPictureId = 315;
  static constexpr int32_t kTilePictureId = 301;
  static constexpr int32_t kShadowPictureId = 307;
  static constexpr int32_t kTileSetCount = 6;
  // Board updates during which a removed pair's line stays on the board.
  static constexpr int32_t kPathUpdates = 8;
  // Board updates between two flips of the hint's flash.
  static constexpr int32_t kHintFlashUpdates = 10;

  // A bare board for the rules alone: every cell empty, no layout yet (the
  // first deal or a saved round gives it one), flags clear, no pictures.
  Board();
  // The board element: fades over frames firstFrame..lastFrame and loads
  // the path picture and the tiles and shadow of gTileSet.
  Board(int32_t firstFrame, int32_t lastFrame);
  ~Board() override;

  // --- element ---------------------------------------------------------------
  // Starts when Hidden; in every state the selection is emptied.
  void start() override;
  // Leaves as leave() does, and a board still fading in fades back out from
  // where it had got to, so a panel can always take the board away.
  void withdraw();
  void draw(Canvas& canvas) override;
  // The tap rule at the pen's (x, y); only while Shown.
  void onPenDown(Fixed x, Fixed y) override;
  // Hint flash, path timer, bursts, then the next queued pair.
  void stepShown() override;
  // No hint flashing, no path showing, no burst and no pair waiting.
  bool atRest() const override;
  // Loads the tiles and shadow of gTileSet (0..5; other values change nothing).
  void applyTileSet();
  // The pen at (x, y) lies on the grid's rectangle, border ring included.
  bool containsPen(Fixed x, Fixed y) const;

  // --- rules of the model --------------------------------------------------
  // Lays out a new level for gDifficulty: layout, the inner area filled with
  // four tiles of each kind, shuffled; cleared and stuck become false.
  void deal();
  // Permutes the kinds of the occupied cells until a removable pair exists,
  // then empties path and clears stuck. Returns at once (changing nothing)
  // on a board where no order of its tiles could give a removable pair:
  // fewer than two tiles, or no kind present twice.
  void shuffle();
  // True if some pair of equal tiles can be connected; the first such pair
  // in row-major order goes to hintA/hintB. On false the hint is kept.
  bool findMove();
  // The difficulty whose layout has this size (8 x 12, 9 x 14, 10 x 16:
  // 0, 1, 2), or -1.
  static int difficultyOfLayout(int32_t columns, int32_t rows);
  // True when no cell of the layout holds a tile.
  bool isEmpty() const;
  // True for a cell outside the layout or holding a tile.
  bool isBlocked(int column, int row) const;
  // The tile movement of gLevel, applied after a pair has left the grid.
  void slideTiles();

  // --- connection search -----------------------------------------------------
  // True when a line of at most three straight segments joins the two cells
  // through empty cells of the grid. With record on, path is emptied first
  // and afterwards holds the line's inner cells (empty again on false);
  // with record off, path is left as it was.
  bool canConnect(int column1, int row1, int column2, int row2, bool record);

  // --- saved round -------------------------------------------------------------
  // Writes the board's record (kRecordSize bytes) at the front of `record`;
  // false, with nothing written, when `record` is shorter. The round writer
  // passes its file image from kRecordOffset on.
  bool saveTo(std::span<uint8_t> record) const;
  // Reads the board's record from `record`, the saved file's bytes from
  // kRecordOffset on (fewer when the file ended early; bytes past
  // kRecordSize are ignored). A field that is not wholly there keeps its
  // present value (the fresh deal's). A record whose layout does not fit the
  // 10 x 16 grid (columns outside 0..10, rows outside 0..16) or whose cells
  // hold a kind above 27 is refused as a whole: the board stays as it was.
  // Ends with findMove and returns its result.
  bool loadFrom(std::span<const uint8_t> record);

  // Where shuffle takes its seeds from. By default the platform's
  // millisecond tick; without a platform (tools, tests) a count of passes.
  void setTickSource(std::function<uint32_t()> source);

  // --- model fields ------------------------------------------------------------
  std::array<int32_t, kCellCount> grid;  // kind 0..27 or negative (empty); index row * 10 + column
  int32_t columns = 0;                   // columns in use, border ring included (8, 9 or 10)
  int32_t rows = 0;                      // rows in use, border ring included (12, 14 or 16)
  Fixed originX = 0;                     // screen position of cell (0, 0)
  Fixed originY = 0;
  CellPos hintA;                         // the pair last found by findMove
  CellPos hintB;
  bool cleared = false;                  // the last removal emptied the board
  bool stuck = false;                    // the last removal left tiles but no removable pair

  // The line of the last recorded connection: every cell strictly between
  // the two tiles, each once, with the piece that carries the line through it.
  std::vector<PathCell> path;

  // --- element fields ------------------------------------------------------------
  std::vector<CellPos> selection;     // tapped cells, oldest first; pairs leave from the front
  int32_t pathTimer = 0;              // updates left showing path; no pair is taken meanwhile
  bool hintShown = false;             // the hint pair is being shown
  int32_t hintFlashCounter = kHintFlashUpdates;  // updates before the flash flips
  bool hintFlashOn = false;           // the hint is drawn in this phase
  bool pairRemoved = false;           // a pair left since the game screen last looked
  BlastEffect firstBlast;             // bursts of the first and second tile of a pair
  BlastEffect secondBlast;
  Image pathPicture;                  // six 20 x 20 line pieces side by side
  Image tilePicture;                  // 28 kinds, four 20 x 20 tiles a row
  Image shadowPicture;                // 24 x 23, drawn 3 px above each tile

 private:
  // Takes the next queued pair off the selection and removes it if it
  // still holds two equal tiles that connect.
  void takePair();

  // Partial connection tests, tried by canConnect in this order. Each may
  // leave a partial line in path when it fails; canConnect empties it.
  bool straightPath(int column1, int row1, int column2, int row2, bool record);
  bool cornerPathRowFirst(int column1, int row1, int column2, int row2, bool record);
  bool cornerPathColumnFirst(int column1, int row1, int column2, int row2, bool record);
  bool twoTurnPath(int column1, int row1, int column2, int row2, bool record);

  // Packs the tiles of one run of a row (columns first..last) or a column
  // (rows first..last) toward one end of it.
  void packRow(int row, int first, int last, bool towardEast);
  void packColumn(int column, int first, int last, bool towardSouth);
  // One level value's movement (9 and 10 combine two others).
  void slideFor(int level);

  bool canEverMove() const;
  uint32_t nextSeedTick();

  int32_t& cell(int column, int row) { return grid[row * kGridColumns + column]; }
  int32_t cell(int column, int row) const { return grid[row * kGridColumns + column]; }

  std::vector<PathCell> ray;                // scratch of the two-turn search
  std::vector<int> occupied;                // scratch of shuffle: grid indices of the tiles
  std::function<uint32_t()> tickSource;     // empty: the platform's tick
  uint32_t passCount = 0;                   // stand-in tick when there is no platform
};
