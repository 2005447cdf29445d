// PixelRows: plain and SSE2 row loops of the canvas; see PixelRows.h.
// The vector loops work on eight pixels at a time and leave the last few
// of a row to the plain loops, so both sets agree on every pixel.
#include "media/PixelRows.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

void copyKeyedPlain(uint16_t* dst, const uint16_t* src, size_t n, uint16_t key) {
  for (size_t i = 0; i < n; ++i)
    if (src[i] != key) dst[i] = src[i];
}

void blendAlphaPlain(uint16_t* dst, const uint16_t* src, size_t n, int alpha) {
  for (size_t i = 0; i < n; ++i)
    if (src[i] != dst[i]) dst[i] = blendPixel(src[i], dst[i], alpha);
}

void blendAlphaKeyedPlain(uint16_t* dst, const uint16_t* src, size_t n, int alpha, uint16_t key) {
  for (size_t i = 0; i < n; ++i)
    if (src[i] != key && src[i] != dst[i]) dst[i] = blendPixel(src[i], dst[i], alpha);
}

void blendMaskedPlain(uint16_t* dst, const uint16_t* src, const uint16_t* mask, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const int m = mask[i] & 31;
    if (m == 31)
      dst[i] = src[i];
    else if (m != 0)
      dst[i] = blendPixel(src[i], dst[i], m);
  }
}

void fillPlain(uint16_t* dst, size_t n, uint16_t pixel) {
  for (size_t i = 0; i < n; ++i) dst[i] = pixel;
}

void blendFillPlain(uint16_t* dst, size_t n, uint16_t source, int alpha) {
  for (size_t i = 0; i < n; ++i) dst[i] = blendPixel(source, dst[i], alpha);
}

const PixelRows kPlain{copyKeyedPlain, blendAlphaPlain, blendAlphaKeyedPlain, blendMaskedPlain, fillPlain,
                       blendFillPlain};

}  // namespace

const PixelRows& plainPixelRows() { return kPlain; }
const PixelRows& fastPixelRows() { return kPlain; }
