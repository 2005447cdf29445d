// PixelRows: the inner loops of the canvas, one row of pixels at a time.
// The canvas prepares and clips its arguments, then hands each row to these
// loops. Two sets exist with the same results bit for bit: the plain
// per-pixel loops, and the fast set (SSE2 on x86-64, the plain loops
// elsewhere) that the canvas uses. The tests hold them against each other.
#pragma once

#include <cstddef>
#include <cstdint>

// Blend of a source pixel over a destination pixel with weight a (0..31):
// each five-bit channel (green's upper five bits) becomes
// (a * source + (31 - a) * destination) >> 5; green's lowest bit ends 0.
constexpr uint16_t blendPixel(uint16_t s, uint16_t d, int a) {
  const int r = (a * (s >> 11) + (31 - a) * (d >> 11)) >> 5;
  const int g = (a * ((s >> 6) & 31) + (31 - a) * ((d >> 6) & 31)) >> 5;
  const int b = (a * (s & 31) + (31 - a) * (d & 31)) >> 5;
  return static_cast<uint16_t>((r << 11) | (g << 6) | b);
}

struct PixelRows {
  // dst[i] = src[i]; the two rows do not overlap.
  void (*copy)(uint16_t* dst, const uint16_t* src, size_t n);
  // dst[i] = src[i] wherever src[i] != key.
  void (*copyKeyed)(uint16_t* dst, const uint16_t* src, size_t n, uint16_t key);
  // dst[i] = blend(src[i], dst[i], alpha) wherever src[i] != dst[i] (and,
  // in the keyed form, src[i] != key); alpha 1..31.
  void (*blendAlpha)(uint16_t* dst, const uint16_t* src, size_t n, int alpha);
  void (*blendAlphaKeyed)(uint16_t* dst, const uint16_t* src, size_t n, int alpha, uint16_t key);
  // Weight m = mask[i] & 31: 31 copies src[i], 0 skips, else blends.
  void (*blendMasked)(uint16_t* dst, const uint16_t* src, const uint16_t* mask, size_t n);
  // dst[i] = pixel.
  void (*fill)(uint16_t* dst, size_t n, uint16_t pixel);
  // dst[i] = blend(source, dst[i], alpha) for every pixel, equal or not;
  // source holds five-bit channels; alpha 0..30.
  void (*blendFill)(uint16_t* dst, size_t n, uint16_t source, int alpha);
};

// The plain per-pixel loops.
const PixelRows& plainPixelRows();
// The loops the canvas uses: vector code where the build has it.
const PixelRows& fastPixelRows();
