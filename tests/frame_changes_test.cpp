// Leaving out unchanged frames: the canvas notes a frame's operations and
// draws nothing when they equal the frame before. Every operation with any
// one argument changed, a picture changed in place, a number with other
// digits, and anything drawn or written beside the noted frames must count
// as a change; the pixels after every frame must be those of the same
// operations drawn at once. Then the whole program along every screen's
// scripted path, with unchanged frames left out and without: the same
// frames shown at the same clock readings, the same canvas after every game
// frame, the same sounds and files, and far fewer frames drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "MediaTestSupport.h"
#include "ScriptedPaths.h"
#include "media/ArchiveWriter.h"
#include "media/Canvas.h"
#include "media/Image.h"
#include "media/NumberImage.h"
#include "media/VexomZip.h"

namespace {

constexpr int kW = 24;
constexpr int kH = 18;
constexpr Fixed P = 65536;  // one pixel

std::vector<uint16_t> randomPixels(int width, int height, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint16_t> pixels(static_cast<size_t>(width) * height);
  // Every seventh pixel the blue key, so keyed copies skip some.
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = i % 7 == 2 ? uint16_t{0x001f} : static_cast<uint16_t>(random());
  return pixels;
}

// The pictures a frame draws from, by index: 0 covers the canvas; 1 and 2
// are small pictures, 3 and 4 masks of their size.
struct Pictures {
  std::vector<Image> images;
  Pictures() {
    images.emplace_back(kW, kH, randomPixels(kW, kH, 1));
    images.emplace_back(8, 6, randomPixels(8, 6, 2));
    images.emplace_back(8, 6, randomPixels(8, 6, 3));
    images.emplace_back(8, 6, randomPixels(8, 6, 4));
    images.emplace_back(8, 6, randomPixels(8, 6, 5));
  }
  const Image* operator[](int i) const { return i < 0 ? nullptr : &images[static_cast<size_t>(i)]; }
};

enum class Kind { Blit, BlitAlpha, BlitMasked, Fill, Clear };

// One operation's arguments, as a frame asks for it.
struct Op {
  Kind kind;
  Fixed x = 3 * P, y = 2 * P, w = 5 * P, h = 4 * P, srcX = 1 * P, srcY = 1 * P;
  int picture = 1;
  int mask = 3;
  int32_t keyOrColour = kBlueKey;
  int alpha = 17;
};

bool draw(Canvas& canvas, const Pictures& pics, const Op& op) {
  switch (op.kind) {
    case Kind::Blit:
      return canvas.blit(op.x, op.y, op.w, op.h, pics[op.picture], op.srcX, op.srcY, op.keyOrColour);
    case Kind::BlitAlpha:
      return canvas.blitAlpha(op.x, op.y, op.w, op.h, pics[op.picture], op.srcX, op.srcY, op.alpha, op.keyOrColour);
    case Kind::BlitMasked:
      return canvas.blitMasked(op.x, op.y, op.w, op.h, pics[op.picture], pics[op.mask], op.srcX, op.srcY);
    case Kind::Fill:
      return canvas.fillRect(op.x, op.y, op.w, op.h, static_cast<uint32_t>(op.keyOrColour), op.alpha);
    case Kind::Clear:
      canvas.clear(static_cast<uint32_t>(op.keyOrColour));
      return true;
  }
  return false;
}

const Op kCover{Kind::Blit, 0, 0, 0, 0, 0, 0, 0, -1, kNoKey, 31};

// A frame as the game draws one: the background over everything, then ops.
std::vector<Op> frameOf(std::vector<Op> ops) {
  ops.insert(ops.begin(), kCover);
  return ops;
}

std::vector<uint16_t> pixelsOf(const Canvas& canvas) {
  const uint16_t* p = canvas.pixels();
  return {p, p + static_cast<size_t>(canvas.width()) * canvas.height()};
}

// A noted canvas and one that draws everything at once, side by side.
struct Pair {
  Canvas noted{kW * P, kH * P};
  Canvas direct{kW * P, kH * P};

  // Runs one frame on both; true when the noted canvas counted it as
  // changed. The answers of every operation must agree.
  bool frame(const Pictures& pics, const std::vector<Op>& ops) {
    noted.beginFrame();
    for (const Op& op : ops) {
      const bool a = draw(noted, pics, op);
      const bool b = draw(direct, pics, op);
      EXPECT_EQ(a, b) << "an operation answers as it would when drawn";
    }
    const bool changed = noted.endFrame();
    EXPECT_EQ(pixelsOf(noted), pixelsOf(direct)) << "the canvas holds the frame's pixels";
    return changed;
  }
};

TEST(FrameChanges, AnyArgumentChangedCountsAsAChangeAndAnEqualFrameIsLeftOut) {
  const Pictures pics;
  struct Change {
    const char* name;
    std::vector<Kind> kinds;  // the operations the argument belongs to
    std::function<void(Op&)> apply;
    bool changesPixels = true;  // false: the same whole pixels, the same frame
  };
  const std::vector<Kind> pictureKinds{Kind::Blit, Kind::BlitAlpha, Kind::BlitMasked};
  const std::vector<Kind> placed{Kind::Blit, Kind::BlitAlpha, Kind::BlitMasked, Kind::Fill};
  const Change changes[] = {
      {"x", placed, [](Op& o) { o.x += P; }},
      {"x by a fraction of a pixel", placed, [](Op& o) { o.x += 1; }, false},
      {"y by a fraction of a pixel", placed, [](Op& o) { o.y += P / 2; }, false},
      {"y", placed, [](Op& o) { o.y -= P; }},
      {"width", placed, [](Op& o) { o.w -= P; }},
      {"height", placed, [](Op& o) { o.h += P; }},
      {"source x", pictureKinds, [](Op& o) { o.srcX += P; }},
      {"source y", pictureKinds, [](Op& o) { o.srcY -= P; }},
      {"picture", pictureKinds, [](Op& o) { o.picture = 2; }},
      {"mask", {Kind::BlitMasked}, [](Op& o) { o.mask = 4; }},
      {"key", {Kind::Blit, Kind::BlitAlpha}, [](Op& o) { o.keyOrColour = kNoKey; }},
      {"colour", {Kind::Fill, Kind::Clear}, [](Op& o) { o.keyOrColour = 0x00ff00; }},
      {"alpha", {Kind::BlitAlpha, Kind::Fill}, [](Op& o) { o.alpha = 9; }},
  };
  const std::vector<Kind> kinds{Kind::Blit, Kind::BlitAlpha, Kind::BlitMasked, Kind::Fill, Kind::Clear};
  int changesTried = 0;
  for (Kind kind : kinds) {
    SCOPED_TRACE("kind " + std::to_string(static_cast<int>(kind)));
    Op base{kind};
    if (kind == Kind::Fill || kind == Kind::Clear) base.keyOrColour = 0x3080c0;
    // Drawn after a second operation, so the changed one is not the first.
    const Op other{Kind::Blit, 12 * P, 9 * P, 0, 0, 0, 0, 2, -1, kBlueKey, 31};
    Pair pair;
    EXPECT_TRUE(pair.frame(pics, frameOf({other, base}))) << "the first frame is drawn";
    EXPECT_FALSE(pair.frame(pics, frameOf({other, base}))) << "the same frame again is left out";
    EXPECT_FALSE(pair.frame(pics, frameOf({other, base})));
    for (const Change& change : changes) {
      if (std::find(change.kinds.begin(), change.kinds.end(), kind) == change.kinds.end()) continue;
      SCOPED_TRACE(change.name);
      Op changed = base;
      change.apply(changed);
      EXPECT_EQ(pair.frame(pics, frameOf({other, changed})), change.changesPixels);
      EXPECT_FALSE(pair.frame(pics, frameOf({other, changed})));
      EXPECT_EQ(pair.frame(pics, frameOf({other, base})), change.changesPixels) << "and back";
      ++changesTried;
    }
    EXPECT_TRUE(pair.frame(pics, frameOf({base, other}))) << "the same operations in another order";
    EXPECT_TRUE(pair.frame(pics, frameOf({base}))) << "one operation fewer";
    EXPECT_TRUE(pair.frame(pics, frameOf({base, base}))) << "one more";
  }
  EXPECT_EQ(changesTried, 40) << "every change of the table was tried where it applies";
}

TEST(FrameChanges, OperationsThatDrawNothingAnswerAsDrawnAndAreNoPartOfTheFrame) {
  const Pictures pics;
  struct Case {
    const char* name;
    Op op;
    bool accepted;  // what drawing it at once answers
  };
  const Case cases[] = {
      {"no picture", Op{Kind::Blit, P, P, 0, 0, 0, 0, -1}, false},
      {"source outside the picture", Op{Kind::Blit, P, P, 5 * P, 5 * P, 6 * P, 0, 1}, false},
      {"negative size", Op{Kind::Blit, P, P, -2 * P, 3 * P, 0, 0, 1}, false},
      {"alpha, source outside", Op{Kind::BlitAlpha, P, P, 9 * P, 2 * P, 0, 0, 1}, false},
      {"masked, no mask", Op{Kind::BlitMasked, P, P, 0, 0, 0, 0, 1, -1}, false},
      {"masked, mask of another size", Op{Kind::BlitMasked, P, P, 0, 0, 0, 0, 1, 0}, false},
      {"fill of no width", Op{Kind::Fill, P, P, 0, 3 * P, 0, 0, -1, -1, 0xffffff, 31}, false},
      {"off the canvas", Op{Kind::Blit, 40 * P, P, 0, 0, 0, 0, 1}, true},
      {"alpha off the canvas", Op{Kind::BlitAlpha, -8 * P, P, 0, 0, 0, 0, 1}, true},
      {"masked off the canvas", Op{Kind::BlitMasked, P, -6 * P, 0, 0, 0, 0, 1, 3}, true},
      {"fill off the canvas", Op{Kind::Fill, -9 * P, P, 4 * P, 3 * P, 0, 0, -1, -1, 0xffffff, 31}, true},
      {"fill below the canvas", Op{Kind::Fill, P, 30 * P, 4 * P, 3 * P, 0, 0, -1, -1, 0xffffff, 31}, true},
      {"no opacity", Op{Kind::BlitAlpha, P, P, 0, 0, 0, 0, 1, -1, kNoKey, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas scratch{kW * P, kH * P};
    EXPECT_EQ(draw(scratch, pics, c.op), c.accepted);
    Pair pair;
    const Op kept{Kind::BlitAlpha};
    EXPECT_TRUE(pair.frame(pics, frameOf({kept})));
    // Answers and pixels are compared inside.
    EXPECT_FALSE(pair.frame(pics, frameOf({kept, c.op})));
    EXPECT_FALSE(pair.frame(pics, frameOf({c.op, kept})));
    // Not even as the first operation: what covers the canvas after it counts.
    EXPECT_FALSE(pair.frame(pics, {c.op, kCover, kept}));
  }
}

TEST(FrameChanges, PicturesChangedInPlaceAndDigitsCountAsChanges) {
  mediatest::ScratchFolder folder;
  ArchivePicture first{7, 8, 6, randomPixels(8, 6, 11)};
  ArchivePicture second{8, 8, 6, randomPixels(8, 6, 12)};
  ArchivePicture background{9, kW, kH, randomPixels(kW, kH, 14)};
  ArchivePicture digits = mediatest::patternPicture(316, 60, 9);
  ASSERT_TRUE(writeArchive(folder / "pictures.dat", {first, second, background, digits}));
  VexomZip zip(folder / "pictures.dat");

  Pictures pics;
  Pair pair;
  const Op tile{Kind::Blit, 2 * P, 2 * P, 0, 0, 0, 0, 1, -1, kBlueKey, 31};
  NumberImage number(316, &zip, 0);
  number.setValue(42);
  auto frameWithNumber = [&](const std::vector<Op>& ops) {
    pair.noted.beginFrame();
    for (const Op& op : ops) draw(pair.noted, pics, op);
    pair.noted.drawNumber(4 * P, 10 * P, &number, kBlueKey, 0);
    const bool changed = pair.noted.endFrame();
    for (const Op& op : ops) draw(pair.direct, pics, op);
    pair.direct.drawNumber(4 * P, 10 * P, &number, kBlueKey, 0);
    EXPECT_EQ(pixelsOf(pair.noted), pixelsOf(pair.direct));
    return changed;
  };
  const std::vector<Op> ops = frameOf({tile});
  EXPECT_TRUE(frameWithNumber(ops));
  EXPECT_FALSE(frameWithNumber(ops));

  struct Case {
    const char* name;
    std::function<void()> change;
  };
  Image& picture = pics.images[1];
  const Case cases[] = {
      {"reloaded from another entry", [&] { EXPECT_TRUE(picture.reload(7, &zip)); }},
      {"given a new picture", [&] { picture = Image(8, 6, randomPixels(8, 6, 13)); }},
      {"copied from another", [&] { picture = pics.images[2]; }},
      {"the background reloaded", [&] { EXPECT_TRUE(pics.images[0].reload(9, &zip)); }},
      {"other digits", [&] { number.setValue(47); }},
      {"more digits", [&] { number.setValue(470); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    EXPECT_TRUE(frameWithNumber(ops));
    EXPECT_FALSE(frameWithNumber(ops)) << "and then it stays";
  }
  // A picture moved away is left empty under a new version: the frame
  // drawing it changes, and being refused, it draws nothing.
  Image moved = std::move(picture);
  EXPECT_TRUE(frameWithNumber(ops));
  EXPECT_TRUE(moved.version() != picture.version());
}

TEST(FrameChanges, DrawingBesideTheNotedFramesIsNeverLeftOut) {
  const Pictures pics;
  const std::vector<Op> ops = frameOf({Op{Kind::BlitAlpha}});
  struct Case {
    const char* name;
    std::function<void(Canvas&)> between;  // done to both canvases between two equal frames
  };
  const Case cases[] = {
      {"an operation drawn at once", [&](Canvas& c) { c.fillRect(0, 0, 4 * P, 4 * P, 0xffffff, 31); }},
      {"a clear drawn at once", [&](Canvas& c) { c.clear(0x102030); }},
      {"pixels written", [&](Canvas& c) { c.pixels()[5] ^= 0xffff; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pair pair;
    EXPECT_TRUE(pair.frame(pics, ops));
    c.between(pair.noted);
    c.between(pair.direct);
    EXPECT_TRUE(pair.frame(pics, ops)) << "the canvas no longer shows the last frame";
    EXPECT_FALSE(pair.frame(pics, ops));
  }
}

TEST(FrameChanges, AFrameThatDoesNotCoverTheCanvasIsAlwaysDrawn) {
  // Blended over what lay beneath, an equal list gives other pixels.
  const Pictures pics;
  Pair pair;
  const std::vector<Op> ops = {Op{Kind::BlitAlpha}, Op{Kind::Fill, 0, 0, 30 * P, 30 * P, 0, 0, -1, -1, 0x808080, 12}};
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(pair.frame(pics, ops)) << i;
  // Covered by an opaque fill or a clear instead of a picture, it is left out.
  for (const Op& cover : {Op{Kind::Fill, -P, -P, 40 * P, 40 * P, 0, 0, -1, -1, 0x204060, 31},
                          Op{Kind::Clear, 0, 0, 0, 0, 0, 0, -1, -1, 0x604020, 31}}) {
    std::vector<Op> covered = ops;
    covered.insert(covered.begin(), cover);
    EXPECT_TRUE(pair.frame(pics, covered));
    EXPECT_FALSE(pair.frame(pics, covered));
  }
  // A cover that misses a row does not count.
  std::vector<Op> almost = ops;
  almost.insert(almost.begin(), Op{Kind::Fill, 0, P, kW * P, kH * P, 0, 0, -1, -1, 0x204060, 31});
  EXPECT_TRUE(pair.frame(pics, almost));
  EXPECT_TRUE(pair.frame(pics, almost));
}

TEST(FrameChanges, ReadingThePixelsInAFrameSeesWhatItDrewSoFar) {
  const Pictures pics;
  Pair pair;
  const Op fill{Kind::Fill, 0, 0, 4 * P, 4 * P, 0, 0, -1, -1, 0x0000ff, 31};
  EXPECT_TRUE(pair.frame(pics, frameOf({})));
  EXPECT_FALSE(pair.frame(pics, frameOf({})));
  pair.noted.beginFrame();
  draw(pair.noted, pics, kCover);
  draw(pair.noted, pics, fill);
  EXPECT_EQ(pair.noted.at(1, 1), colourToPixel(0x0000ff)) << "the fill is drawn before it is read";
  draw(pair.noted, pics, Op{Kind::BlitAlpha});
  EXPECT_TRUE(pair.noted.endFrame());
  draw(pair.direct, pics, kCover);
  draw(pair.direct, pics, fill);
  draw(pair.direct, pics, Op{Kind::BlitAlpha});
  EXPECT_EQ(pixelsOf(pair.noted), pixelsOf(pair.direct));
  EXPECT_TRUE(pair.frame(pics, frameOf({fill, Op{Kind::BlitAlpha}}))) << "no list described the canvas";
  EXPECT_FALSE(pair.frame(pics, frameOf({fill, Op{Kind::BlitAlpha}})));
  EXPECT_EQ(pair.noted.framesLeftOut(), 2u);
  EXPECT_EQ(pair.noted.framesDrawn(), 3u);
}

TEST(FrameChanges, EveryScreensPathShowsTheSameWithUnchangedFramesLeftOut) {
  using scriptedpaths::RunMode;
  using scriptedpaths::Seen;
  const std::filesystem::path built = std::filesystem::path(KELO_BINARY_DIR) / "kelo.dat";
  ASSERT_TRUE(std::filesystem::exists(built)) << "the build paints kelo.dat before the tests";
  for (const scriptedpaths::Path& path : scriptedpaths::kPaths) {
    SCOPED_TRACE(path.name);
    shelltest::TempFolder whole, leftOut;
    std::filesystem::copy_file(built, whole / "kelo.dat");
    std::filesystem::copy_file(built, leftOut / "kelo.dat");
    for (std::size_t r = 0; r < path.runs.size(); ++r) {
      SCOPED_TRACE("run " + std::to_string(r));
      // Every frame runs in both, so every frame is drawn or left out.
      const RunMode drawAll{.resting = false, .leaveOutUnchanged = false, .watchCanvas = true};
      const RunMode leaveOut{.resting = false, .leaveOutUnchanged = true, .watchCanvas = true};
      const Seen every = scriptedpaths::runOnce(whole.path(), path.runs[r], drawAll);
      const Seen some = scriptedpaths::runOnce(leftOut.path(), path.runs[r], leaveOut);
      EXPECT_EQ(every.status, 0);
      EXPECT_EQ(some.status, 0);
      ASSERT_GT(every.hashes.size(), 10u);
      EXPECT_EQ(some.hashes, every.hashes) << "the same pictures, in the same order";
      EXPECT_EQ(some.ticks, every.ticks) << "each at the same moment";
      EXPECT_EQ(some.lastFrame, every.lastFrame);
      EXPECT_EQ(some.screens, every.screens);
      ASSERT_EQ(some.canvasHashes.size(), every.canvasHashes.size());
      EXPECT_TRUE(some.canvasHashes == every.canvasHashes) << "the same canvas after every game frame";
      EXPECT_EQ(some.sounds, every.sounds);
      EXPECT_EQ(some.endTick, every.endTick);
      EXPECT_EQ(some.gameFrames, every.gameFrames);
      EXPECT_EQ(some.save, every.save);
      EXPECT_EQ(some.resume, every.resume);
      EXPECT_EQ(some.scores, every.scores);
      // Every game frame was drawn or left out, and each path stands still
      // for a second or more somewhere: about a hundred frames left out.
      EXPECT_EQ(every.canvasDrawn + every.canvasLeftOut, 0u) << "nothing noted";
      EXPECT_EQ(some.canvasDrawn + some.canvasLeftOut, some.gameFrames);
      EXPECT_GT(some.canvasLeftOut, 100u) << some.canvasDrawn << " drawn of " << some.gameFrames;
      EXPECT_LT(some.presents + 100, every.presents) << some.presents << " presents of " << every.presents;
      // Each frame left out is one present fewer (the logo's are the same),
      // but for the last frame drawn, which the loop may end before showing.
      const uint64_t fewer = every.presents - some.presents;
      EXPECT_TRUE(fewer == some.canvasLeftOut || fewer + 1 == some.canvasLeftOut)
          << fewer << " presents fewer, " << some.canvasLeftOut << " frames left out";
    }
  }
}

// Counts the presents and the changes of the picture from the first game
// frame on, after the logo.
class LoopWatch : public platform::HeadlessPlatform {
 public:
  using platform::HeadlessPlatform::HeadlessPlatform;
  uint64_t presentsBefore = 0;
  std::size_t changesBefore = 0;
  bool looping = false;
  void gameFrameDone() override {
    platform::HeadlessPlatform::gameFrameDone();
    if (looping) return;
    looping = true;
    presentsBefore = presents();
    changesBefore = frameHashes().size();
  }
};

TEST(FrameChanges, TheLoopPresentsOnlyFramesThatChanged) {
  // Every frame runs; those that show what the one before showed (the
  // menus standing still, the paused round) are not handed to the window.
  const std::filesystem::path built = std::filesystem::path(KELO_BINARY_DIR) / "kelo.dat";
  ASSERT_TRUE(std::filesystem::exists(built)) << "the build paints kelo.dat before the tests";
  for (const scriptedpaths::Path& path : scriptedpaths::kPaths) {
    SCOPED_TRACE(path.name);
    shelltest::TempFolder home;
    std::filesystem::copy_file(built, home / "kelo.dat");
    shelltest::writeText(home / "path.txt", path.runs[0]);
    platform::HeadlessScript loaded;
    std::string error;
    ASSERT_TRUE(loaded.load(home / "path.txt", error)) << error;
    platform::HeadlessConfig config;
    config.home = home.path();
    config.script = loaded.commands();
    LoopWatch platform(std::move(config));
    Options options;
    options.headless = true;
    allowResting(false);
    const int status = runProgram(platform, options);
    allowResting(true);
    EXPECT_EQ(status, 0);
    const uint64_t presents = platform.presents() - platform.presentsBefore;
    const uint64_t changes = platform.frameHashes().size() - platform.changesBefore;
    EXPECT_GT(platform.gameFrames(), changes + 300) << "the path stands still for a while";
    // A present whose pixels equal the last ones is counted as a repeat.
    // Other operations may still give the same pixels now and then (a
    // fade's step too small to show), but not the frames standing still.
    uint64_t repeats = 0;
    for (std::size_t i = platform.changesBefore; i < platform.presentRepeats().size(); ++i)
      repeats += platform.presentRepeats()[i] - 1;
    EXPECT_LE(repeats * 50, presents) << repeats << " presents of an unchanged picture among " << presents
                                      << " over " << platform.gameFrames() << " frames";
  }
}

}  // namespace
