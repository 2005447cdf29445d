// PixelRows: the inner loops of the canvas, a rectangle of rows at a time.
// The canvas prepares and clips its arguments, then hands the rectangle
// that is left to these loops in one call. Several sets exist with the
// same results bit for bit: the plain per-pixel loops, and the vector sets
// (SSE2 on x86-64, AVX2 where the processor has it). The canvas uses the
// best set the machine runs; the tests hold every set against the plain one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Blend of a source pixel over a destination pixel with weight a (0..31):
// each five-bit channel (green's upper five bits) becomes
// (a * source + (31 - a) * destination) >> 5; green's lowest bit ends 0.
constexpr uint16_t blendPixel(uint16_t s, uint16_t d, int a) {
  const int r = (a * (s >> 11) + (31 - a) * (d >> 11)) >> 5;
  const int g = (a * ((s >> 6) & 31) + (31 - a) * ((d >> 6) & 31)) >> 5;
  const int b = (a * (s & 31) + (31 - a) * (d & 31)) >> 5;
  return static_cast<uint16_t>((r << 11) | (g << 6) | b);
}

// Every operation works on `height` rows of `width` pixels. A row starts
// `dstStride` (or `srcStride`, which the mask shares) pixels after the one
// above it. Source and destination never overlap.
struct PixelRows {
  const char* name;
  // dst = src.
  void (*copy)(uint16_t* dst, ptrdiff_t dstStride, const uint16_t* src, ptrdiff_t srcStride, size_t width,
               size_t height);
  // dst = src wherever src != key.
  void (*copyKeyed)(uint16_t* dst, ptrdiff_t dstStride, const uint16_t* src, ptrdiff_t srcStride, size_t width,
                    size_t height, uint16_t key);
  // dst = blend(src, dst, alpha) wherever src != dst (and, in the keyed
  // form, src != key); alpha 1..31.
  void (*blendAlpha)(uint16_t* dst, ptrdiff_t dstStride, const uint16_t* src, ptrdiff_t srcStride, size_t width,
                     size_t height, int alpha);
  void (*blendAlphaKeyed)(uint16_t* dst, ptrdiff_t dstStride, const uint16_t* src, ptrdiff_t srcStride,
                          size_t width, size_t height, int alpha, uint16_t key);
  // Weight m = mask & 31: 31 copies src, 0 skips, else blends.
  void (*blendMasked)(uint16_t* dst, ptrdiff_t dstStride, const uint16_t* src, const uint16_t* mask,
                      ptrdiff_t srcStride, size_t width, size_t height);
  // dst = pixel.
  void (*fill)(uint16_t* dst, ptrdiff_t dstStride, size_t width, size_t height, uint16_t pixel);
  // dst = blend(source, dst, alpha) for every pixel, equal or not; source
  // holds five-bit channels; alpha 0..30.
  void (*blendFill)(uint16_t* dst, ptrdiff_t dstStride, size_t width, size_t height, uint16_t source, int alpha);
};

// The plain per-pixel loops.
const PixelRows& plainPixelRows();
// The loops the canvas uses: the widest vector set this machine runs.
const PixelRows& fastPixelRows();
// Every vector set this build and machine can run (none on a build without
// vector code), narrowest first.
std::vector<const PixelRows*> vectorPixelRows();
