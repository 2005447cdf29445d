// Canvas speed: every drawing operation on a 240 x 320 canvas, timed in
// the same run, turn by turn, against memcpy of the same bytes and against
// SDL_BlitSurface (or SDL's fill) doing the nearest equivalent on RGB565
// surfaces. Counters: vs_memcpy = memcpy time / our time (our throughput
// as a share of memcpy's), vs_sdl = SDL time / our time (above 1: faster
// than SDL), each from the best run of each side; best_ns is our best time
// for one operation. The time shown is our mean.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "media/Canvas.h"
#include "media/Image.h"
#include "media/NumberImage.h"

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 320;
constexpr size_t kPixels = static_cast<size_t>(kWidth) * kHeight;
constexpr Fixed P = 65536;

// Full-screen test pictures: a noisy picture, a background, a picture with
// transparent (blue) runs like a sprite sheet, and a soft-edged mask.
struct Scene {
  std::vector<uint16_t> picture, background, keyed, mask;
  Scene() {
    std::mt19937 rng(1);
    picture.resize(kPixels);
    background.resize(kPixels);
    keyed.resize(kPixels);
    mask.resize(kPixels);
    for (size_t i = 0; i < kPixels; ++i) {
      picture[i] = static_cast<uint16_t>(rng());
      background[i] = static_cast<uint16_t>(rng());
      if (picture[i] == 0x001F) picture[i] = 0x0020;
    }
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const size_t i = static_cast<size_t>(y) * kWidth + x;
        // Tiles of 20 x 20 with a round shape inside: about a third is key.
        const int tx = x % 20 - 10, ty = y % 20 - 10;
        const int r2 = tx * tx + ty * ty;
        keyed[i] = r2 < 80 ? picture[i] : 0x001F;
        // Mask: opaque inside, a two-pixel soft rim, transparent outside.
        mask[i] = static_cast<uint16_t>(r2 < 64 ? 31 : r2 < 100 ? 31 - (r2 - 64) * 31 / 36 : 0);
      }
  }
};

const Scene& scene() {
  static const Scene s;
  return s;
}

SDL_Surface* surface565(const std::vector<uint16_t>& pixels) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 16, SDL_PIXELFORMAT_RGB565);
  for (int y = 0; y < kHeight; ++y)
    std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, pixels.data() + y * kWidth, kWidth * 2);
  return s;
}

// The same picture with the mask as per-pixel alpha, the form SDL blends by.
SDL_Surface* surfaceArgb(const std::vector<uint16_t>& pixels, const std::vector<uint16_t>& mask) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint16_t p = pixels[y * kWidth + x];
      const uint32_t a = (mask[y * kWidth + x] & 31) * 255 / 31;
      const uint32_t r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
      static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] = a << 24 | r << 16 | g << 8 | b;
    }
  return s;
}

// Our blend weights are 0..31, SDL's alpha 0..255: the SDL alpha that
// stands for weight w is round(w * 255 / 31). No weight maps to 128, the
// alpha that SDL blends RGB565 by a special 50 % average (a cheaper
// formula than any other alpha); the contests below compare the game's
// real weights with their SDL alphas, and one extra contest per size shows
// the 128 case beside them for the record.
Uint8 sdlAlphaOf(int weight) { return static_cast<Uint8>((weight * 255 + 15) / 31); }
constexpr int kHalfWeight = 16;  // the nearest weight to one half

// One contest: our operation, SDL's nearest equivalent, and memcpy of the
// bytes our operation covers. Each side starts from the same destination,
// put back (untimed) before every run, and runs `reps` times in a row.
struct Contest {
  std::function<void()> ours;
  std::function<void()> oursReset;
  std::function<void()> sdl;
  std::function<void()> sdlReset;
  size_t bytes;
  int reps = 1;
  // memcpy moves `bytes` from here to there; by default between the
  // picture and the canvas the operation itself reads and writes, so both
  // sides see the same buffers and caches.
  const void* copyFrom = nullptr;
  void* copyTo = nullptr;
  // Or a memcpy of another shape (several rows) in place of the one call.
  std::function<void()> copy = nullptr;
};

void run(benchmark::State& state, const Contest& c) {
  using Clock = std::chrono::steady_clock;
  const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  std::vector<uint8_t> scratch(c.bytes, 0x5a);
  const void* from = c.copyFrom ? c.copyFrom : scratch.data();
  // The machine is shared: the best run of each side is the one least
  // disturbed, so the ratios compare best runs.
  double ours = 1e9, sdl = 1e9, copy = 1e9;
  for (auto _ : state) {
    c.oursReset();
    auto t0 = Clock::now();
    for (int i = 0; i < c.reps; ++i) c.ours();
    auto t1 = Clock::now();
    benchmark::ClobberMemory();
    const double mine = seconds(t1 - t0);
    ours = std::min(ours, mine);

    c.oursReset();
    t0 = Clock::now();
    for (int i = 0; i < c.reps; ++i) {
      if (c.copy)
        c.copy();
      else
        std::memcpy(c.copyTo, from, c.bytes);
      benchmark::ClobberMemory();
    }
    t1 = Clock::now();
    copy = std::min(copy, seconds(t1 - t0));

    c.sdlReset();
    t0 = Clock::now();
    for (int i = 0; i < c.reps; ++i) c.sdl();
    t1 = Clock::now();
    benchmark::ClobberMemory();
    sdl = std::min(sdl, seconds(t1 - t0));
    state.SetIterationTime(mine);
  }
  state.counters["vs_memcpy"] = copy / ours;
  state.counters["vs_sdl"] = sdl / ours;
  state.counters["best_ns"] = ours * 1e9 / c.reps;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(c.bytes) * c.reps);
}

// Our canvas and SDL's destination, both holding the background.
struct Stage {
  Canvas canvas{kWidth * P, kHeight * P};
  SDL_Surface* target = surface565(scene().background);
  ~Stage() { SDL_FreeSurface(target); }
  std::function<void()> resetCanvas() {
    return [this] { std::memcpy(canvas.pixels(), scene().background.data(), kPixels * 2); };
  }
  std::function<void()> resetTarget() {
    return [this] {
      for (int y = 0; y < kHeight; ++y)
        std::memcpy(static_cast<uint8_t*>(target->pixels) + y * target->pitch,
                    scene().background.data() + y * kWidth, kWidth * 2);
    };
  }
};

void BM_BlitOpaque(benchmark::State& state) {
  Stage stage;
  const Image picture(kWidth, kHeight, scene().picture);
  SDL_Surface* source = surface565(scene().picture);
  run(state, {[&] { stage.canvas.blit(0, 0, 0, 0, &picture, 0, 0, kNoKey); }, stage.resetCanvas(),
              [&] { SDL_BlitSurface(source, nullptr, stage.target, nullptr); }, stage.resetTarget(), kPixels * 2, 1, picture.pixels(), stage.canvas.pixels()});
  SDL_FreeSurface(source);
}

// An opaque copy of a part of a wider picture: row by row.
void BM_BlitOpaqueRows(benchmark::State& state) {
  Stage stage;
  const Image picture(kWidth, kHeight, scene().picture);
  SDL_Surface* source = surface565(scene().picture);
  SDL_Rect from{3, 0, 200, 320}, to{17, 0, 200, 320};
  run(state, {[&] { stage.canvas.blit(17 * P, 0, 200 * P, 320 * P, &picture, 3 * P, 0, kNoKey); },
              stage.resetCanvas(), [&] { SDL_BlitSurface(source, &from, stage.target, &to); }, stage.resetTarget(),
              200 * 320 * 2, 1, picture.pixels(), stage.canvas.pixels()});
  SDL_FreeSurface(source);
}

// The same copy against memcpy of the same rows, one call per row.
void BM_BlitOpaqueRowsVsRowMemcpy(benchmark::State& state) {
  Stage stage;
  const Image picture(kWidth, kHeight, scene().picture);
  SDL_Surface* source = surface565(scene().picture);
  SDL_Rect from{3, 0, 200, 320}, to{17, 0, 200, 320};
  Contest c{[&] { stage.canvas.blit(17 * P, 0, 200 * P, 320 * P, &picture, 3 * P, 0, kNoKey); },
            stage.resetCanvas(), [&] { SDL_BlitSurface(source, &from, stage.target, &to); }, stage.resetTarget(),
            200 * 320 * 2};
  c.copy = [&] {
    for (int y = 0; y < kHeight; ++y)
      std::memcpy(stage.canvas.pixels() + y * kWidth + 17, picture.pixels() + y * kWidth + 3, 200 * 2);
  };
  run(state, c);
  SDL_FreeSurface(source);
}

void BM_BlitKeyed(benchmark::State& state) {
  Stage stage;
  const Image picture(kWidth, kHeight, scene().keyed);
  SDL_Surface* source = surface565(scene().keyed);
  SDL_SetColorKey(source, SDL_TRUE, 0x001F);
  run(state, {[&] { stage.canvas.blit(0, 0, 0, 0, &picture, 0, 0, kBlueKey); }, stage.resetCanvas(),
              [&] { SDL_BlitSurface(source, nullptr, stage.target, nullptr); }, stage.resetTarget(), kPixels * 2, 1,
              picture.pixels(), stage.canvas.pixels()});
  SDL_FreeSurface(source);
}

// Weight 16 against SDL's alpha for it (132); sdlAlpha 128 gives the
// informational contest with SDL's half-average path.
void blitAlphaWhole(benchmark::State& state, Uint8 sdlAlpha) {
  Stage stage;
  const Image picture(kWidth, kHeight, scene().picture);
  SDL_Surface* source = surface565(scene().picture);
  SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
  SDL_SetSurfaceAlphaMod(source, sdlAlpha);
  run(state, {[&] { stage.canvas.blitAlpha(0, 0, 0, 0, &picture, 0, 0, kHalfWeight, kNoKey); }, stage.resetCanvas(),
              [&] { SDL_BlitSurface(source, nullptr, stage.target, nullptr); }, stage.resetTarget(), kPixels * 2, 1,
              picture.pixels(), stage.canvas.pixels()});
  SDL_FreeSurface(source);
}

void BM_BlitAlpha(benchmark::State& state) { blitAlphaWhole(state, sdlAlphaOf(kHalfWeight)); }
void BM_BlitAlphaVsSdlHalfAverageInfo(benchmark::State& state) { blitAlphaWhole(state, 128); }

void BM_BlitAlphaKeyed(benchmark::State& state) {
  Stage stage;
  const Image picture(kWidth, kHeight, scene().keyed);
  SDL_Surface* source = surface565(scene().keyed);
  SDL_SetColorKey(source, SDL_TRUE, 0x001F);
  SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
  SDL_SetSurfaceAlphaMod(source, sdlAlphaOf(kHalfWeight));
  run(state, {[&] { stage.canvas.blitAlpha(0, 0, 0, 0, &picture, 0, 0, kHalfWeight, kBlueKey); }, stage.resetCanvas(),
              [&] { SDL_BlitSurface(source, nullptr, stage.target, nullptr); }, stage.resetTarget(), kPixels * 2, 1,
              picture.pixels(), stage.canvas.pixels()});
  SDL_FreeSurface(source);
}

// Per-pixel opacity: ours through a mask picture, SDL's from the alpha of
// an ARGB8888 picture onto the RGB565 surface.
void BM_BlitMasked(benchmark::State& state) {
  Stage stage;
  const Image picture(kWidth, kHeight, scene().picture);
  const Image mask(kWidth, kHeight, scene().mask);
  SDL_Surface* source = surfaceArgb(scene().picture, scene().mask);
  SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
  run(state, {[&] { stage.canvas.blitMasked(0, 0, 0, 0, &picture, &mask, 0, 0); }, stage.resetCanvas(),
              [&] { SDL_BlitSurface(source, nullptr, stage.target, nullptr); }, stage.resetTarget(), kPixels * 2, 1,
              picture.pixels(), stage.canvas.pixels()});
  SDL_FreeSurface(source);
}

void BM_FillRectOpaque(benchmark::State& state) {
  Stage stage;
  const Uint32 colour = SDL_MapRGB(stage.target->format, 0x56, 0x34, 0x12);
  run(state, {[&] { stage.canvas.fillRect(0, 0, kWidth * P, kHeight * P, 0x123456, 31); }, stage.resetCanvas(),
              [&] { SDL_FillRect(stage.target, nullptr, colour); }, stage.resetTarget(), kPixels * 2, 1, nullptr, stage.canvas.pixels()});
}

// Translucent fill: SDL's software renderer blends a filled rectangle into
// the RGB565 surface.
void BM_FillRectAlpha(benchmark::State& state) {
  Stage stage;
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(stage.target);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, 0x00, 0x00, 0xff, 128);
  const SDL_Rect all{0, 0, kWidth, kHeight};
  run(state, {[&] { stage.canvas.fillRect(0, 0, kWidth * P, kHeight * P, 0xff0000, 15); }, stage.resetCanvas(),
              [&] {
                SDL_RenderFillRect(renderer, &all);
                SDL_RenderFlush(renderer);
              },
              stage.resetTarget(), kPixels * 2, 1, nullptr, stage.canvas.pixels()});
  SDL_DestroyRenderer(renderer);
}

// The board's cell highlight: a 20 x 20 translucent square, many times.
void BM_FillRectCell(benchmark::State& state) {
  Stage stage;
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(stage.target);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, 0x00, 0x00, 0xff, 128);
  const SDL_Rect cell{60, 80, 20, 20};
  run(state, {[&] { stage.canvas.fillRect(60 * P, 80 * P, 20 * P, 20 * P, 0xff0000, 15); }, stage.resetCanvas(),
              [&] {
                SDL_RenderFillRect(renderer, &cell);
                SDL_RenderFlush(renderer);
              },
              stage.resetTarget(), 20 * 20 * 2, 100, nullptr, stage.canvas.pixels()});
  SDL_DestroyRenderer(renderer);
}

void BM_Clear(benchmark::State& state) {
  Stage stage;
  run(state, {[&] { stage.canvas.clear(0x123456); }, stage.resetCanvas(),
              [&] { SDL_FillRect(stage.target, nullptr, 0x51A2); }, stage.resetTarget(), kPixels * 2, 1, nullptr, stage.canvas.pixels()});
}

// A five-digit score from a 100 x 10 strip: five keyed 10 x 10 copies.
void BM_DrawNumber(benchmark::State& state) {
  Stage stage;
  std::vector<uint16_t> strip(100 * 10);
  for (size_t i = 0; i < strip.size(); ++i) strip[i] = (i % 7 == 0) ? 0x001F : static_cast<uint16_t>(i * 77);
  // NumberImage loads its strip from kelo.dat; the contest needs none, so
  // its cells are drawn as the canvas draws them: keyed copies.
  const Image digits(100, 10, strip);
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormat(0, 100, 10, 16, SDL_PIXELFORMAT_RGB565);
  for (int y = 0; y < 10; ++y)
    std::memcpy(static_cast<uint8_t*>(source->pixels) + y * source->pitch, strip.data() + y * 100, 200);
  SDL_SetColorKey(source, SDL_TRUE, 0x001F);
  const int value[5] = {9, 3, 4, 0, 7};
  run(state,
      {[&] {
         for (int i = 0; i < 5; ++i)
           stage.canvas.blit(4 * P, (31 + 15 - 10 - 10 * i) * P, 10 * P, 10 * P, &digits, value[i] * 10 * P, 0,
                             kBlueKey);
       },
       stage.resetCanvas(),
       [&] {
         for (int i = 0; i < 5; ++i) {
           SDL_Rect from{value[i] * 10, 0, 10, 10}, to{4, 31 + 15 - 10 - 10 * i, 10, 10};
           SDL_BlitSurface(source, &from, stage.target, &to);
         }
       },
       stage.resetTarget(), 5 * 10 * 10 * 2, 100, digits.pixels(), stage.canvas.pixels()});
  SDL_FreeSurface(source);
}

// Small pictures as the game draws them: the canvas tiled with side x side
// blits of each kind (20: the board's tiles, 10: the score's digits), ours
// against SDL_BlitSurface of the same rectangles. Every row is shorter than
// a few vectors, so the row tails weigh as much as the rows. The alpha
// kinds sweep the fade's weights 1..30 tile by tile, SDL each with the
// alpha for that weight (one SDL surface per alpha over the same pixels,
// so that no blit pays for SDL re-mapping a surface); AlphaHalfInfo is
// weight 16 against SDL's 50 % path at alpha 128, for the record.
enum class Kind { Opaque, Keyed, Alpha, AlphaKeyed, Masked, AlphaHalfInfo };

void tiles(benchmark::State& state, Kind kind, int side) {
  Stage stage;
  const bool keyed = kind == Kind::Keyed || kind == Kind::AlphaKeyed;
  const bool alpha = kind == Kind::Alpha || kind == Kind::AlphaKeyed || kind == Kind::AlphaHalfInfo;
  const std::vector<uint16_t>& pixels = keyed ? scene().keyed : scene().picture;
  const Image picture(kWidth, kHeight, pixels);
  const Image mask(kWidth, kHeight, scene().mask);
  SDL_Surface* source = kind == Kind::Masked ? surfaceArgb(scene().picture, scene().mask) : surface565(pixels);
  if (keyed) SDL_SetColorKey(source, SDL_TRUE, 0x001F);
  if (alpha || kind == Kind::Masked) SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
  if (kind == Kind::AlphaHalfInfo) SDL_SetSurfaceAlphaMod(source, 128);
  // weightSource[w]: the picture with SDL's alpha for weight w.
  std::vector<SDL_Surface*> weightSource(31, nullptr);
  if (kind == Kind::Alpha || kind == Kind::AlphaKeyed)
    for (int w = 1; w <= 30; ++w) {
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(source->pixels, kWidth, kHeight, 16, source->pitch,
                                                          SDL_PIXELFORMAT_RGB565);
      if (keyed) SDL_SetColorKey(s, SDL_TRUE, 0x001F);
      SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
      SDL_SetSurfaceAlphaMod(s, sdlAlphaOf(w));
      weightSource[w] = s;
    }
  // Each tile comes from a place of the picture one tile to the right, so
  // no blit is a plain copy of the rectangle under it.
  std::vector<SDL_Rect> from, to;
  std::vector<int> weight;
  for (int y = 0; y + side <= kHeight; y += side)
    for (int x = 0; x + side <= kWidth; x += side) {
      from.push_back({(x + side) % kWidth, y, side, side});
      to.push_back({x, y, side, side});
      weight.push_back(kind == Kind::AlphaHalfInfo ? kHalfWeight : 1 + static_cast<int>(weight.size() % 30));
    }
  const auto ours = [&] {
    for (size_t i = 0; i < to.size(); ++i) {
      const Fixed x = to[i].x * P, y = to[i].y * P, w = side * P, sx = from[i].x * P, sy = from[i].y * P;
      switch (kind) {
        case Kind::Opaque: stage.canvas.blit(x, y, w, w, &picture, sx, sy, kNoKey); break;
        case Kind::Keyed: stage.canvas.blit(x, y, w, w, &picture, sx, sy, kBlueKey); break;
        case Kind::Alpha:
        case Kind::AlphaHalfInfo: stage.canvas.blitAlpha(x, y, w, w, &picture, sx, sy, weight[i], kNoKey); break;
        case Kind::AlphaKeyed: stage.canvas.blitAlpha(x, y, w, w, &picture, sx, sy, weight[i], kBlueKey); break;
        case Kind::Masked: stage.canvas.blitMasked(x, y, w, w, &picture, &mask, sx, sy); break;
      }
    }
  };
  const auto sdl = [&] {
    for (size_t i = 0; i < to.size(); ++i) {
      SDL_Rect target = to[i];
      SDL_Surface* s = weightSource[static_cast<size_t>(weight[i])];
      SDL_BlitSurface(s ? s : source, &from[i], stage.target, &target);
    }
  };
  run(state, {ours, stage.resetCanvas(), sdl, stage.resetTarget(), to.size() * side * side * 2, 1, picture.pixels(),
              stage.canvas.pixels()});
  for (SDL_Surface* s : weightSource) SDL_FreeSurface(s);
  SDL_FreeSurface(source);
}

}  // namespace

BENCHMARK_CAPTURE(tiles, opaque_20, Kind::Opaque, 20)->UseManualTime();
BENCHMARK_CAPTURE(tiles, keyed_20, Kind::Keyed, 20)->UseManualTime();
BENCHMARK_CAPTURE(tiles, alpha_20, Kind::Alpha, 20)->UseManualTime();
BENCHMARK_CAPTURE(tiles, alpha_keyed_20, Kind::AlphaKeyed, 20)->UseManualTime();
BENCHMARK_CAPTURE(tiles, masked_20, Kind::Masked, 20)->UseManualTime();
BENCHMARK_CAPTURE(tiles, opaque_10, Kind::Opaque, 10)->UseManualTime();
BENCHMARK_CAPTURE(tiles, keyed_10, Kind::Keyed, 10)->UseManualTime();
BENCHMARK_CAPTURE(tiles, alpha_10, Kind::Alpha, 10)->UseManualTime();
BENCHMARK_CAPTURE(tiles, alpha_keyed_10, Kind::AlphaKeyed, 10)->UseManualTime();
BENCHMARK_CAPTURE(tiles, masked_10, Kind::Masked, 10)->UseManualTime();
BENCHMARK_CAPTURE(tiles, alpha_20_vs_sdl_half_average_info, Kind::AlphaHalfInfo, 20)->UseManualTime();
BENCHMARK_CAPTURE(tiles, alpha_10_vs_sdl_half_average_info, Kind::AlphaHalfInfo, 10)->UseManualTime();
BENCHMARK(BM_BlitOpaque)->UseManualTime();
BENCHMARK(BM_BlitOpaqueRows)->UseManualTime();
BENCHMARK(BM_BlitOpaqueRowsVsRowMemcpy)->UseManualTime();
BENCHMARK(BM_BlitKeyed)->UseManualTime();
BENCHMARK(BM_BlitAlpha)->UseManualTime();
BENCHMARK(BM_BlitAlphaVsSdlHalfAverageInfo)->UseManualTime();
BENCHMARK(BM_BlitAlphaKeyed)->UseManualTime();
BENCHMARK(BM_BlitMasked)->UseManualTime();
BENCHMARK(BM_FillRectOpaque)->UseManualTime();
BENCHMARK(BM_FillRectAlpha)->UseManualTime();
BENCHMARK(BM_FillRectCell)->UseManualTime();
BENCHMARK(BM_Clear)->UseManualTime();
BENCHMARK(BM_DrawNumber)->UseManualTime();
