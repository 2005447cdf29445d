// PixelRows: the plain row loops of the canvas and the choice of the set it
// uses; see PixelRows.h. The vector loops are in PixelBlocks.h: SSE2 ones
// built here, AVX2 ones in PixelRowsAvx2.cpp.
#include "media/PixelRows.h"

#include <cstring>

#include "media/PixelBlocks.h"

namespace {

void copyPlain(uint16_t* dst, ptrdiff_t dstStride, const uint16_t* src, ptrdiff_t srcStride, size_t width,
               size_t height) {
  // Strides count pixels, not bytes, so each pointer moves by stride uint16_t elements per row; a
  // height of 0 copies nothing, and memcpy is usable because source and destination never overlap.
  for (; height > 0; --height, dst += dstStride, src += srcStride) std::memcpy(dst, src, width * sizeof(uint16_t));
}

void copyKeyedPlain(uint16_t* dst, ptrdiff_t dstStride, const uint16_t* src, ptrdiff_t srcStride, size_t width,
                    size_t height, uint16_t key) {
  for (; height > 0; --height, dst += dstStride, src += srcStride) plain::copyKeyedRow(dst, src, width, key);
}

void blendAlphaPlain(uint16_t* dst, ptrdiff_t dstStride, const uint16_t* src, ptrdiff_t srcStride, size_t width,
                     size_t height, int alpha) {
  for (; height > 0; --height, dst += dstStride, src += srcStride)
    plain::blendAlphaRow<false>(dst, src, width, alpha, 0);
}

void blendAlphaKeyedPlain(uint16_t* dst, ptrdiff_t dstStride, const uint16_t* src, ptrdiff_t srcStride,
                          size_t width, size_t height, int alpha, uint16_t key) {
  for (; height > 0; --height, dst += dstStride, src += srcStride)
    plain::blendAlphaRow<true>(dst, src, width, alpha, key);
}

void blendMaskedPlain(uint16_t* dst, ptrdiff_t dstStride, const uint16_t* src, const uint16_t* mask,
                      ptrdiff_t srcStride, size_t width, size_t height) {
  // The mask shares the source's layout, so it steps by srcStride together with src.
  for (; height > 0; --height, dst += dstStride, src += srcStride, mask += srcStride)
    plain::blendMaskedRow(dst, src, mask, width);
}

void fillPlain(uint16_t* dst, ptrdiff_t dstStride, size_t width, size_t height, uint16_t pixel) {
  for (; height > 0; --height, dst += dstStride)
    for (size_t i = 0; i < width; ++i) dst[i] = pixel;
}

void blendFillPlain(uint16_t* dst, ptrdiff_t dstStride, size_t width, size_t height, uint16_t source, int alpha) {
  for (; height > 0; --height, dst += dstStride) plain::blendFillRow(dst, width, source, alpha);
}

// Positional initialisation: the order must match the field order of PixelRows, from name through
// blendFill.
const PixelRows kPlain{"plain",     copyPlain, copyKeyedPlain, blendAlphaPlain, blendAlphaKeyedPlain, blendMaskedPlain,
                       fillPlain, blendFillPlain};

#if defined(__SSE2__)
const PixelRows kSse2 = VectorRows<Lanes8>::set("sse2");
#endif

bool hasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  // Both conditions are needed: the AVX2 set must have been built into this program (non-null),
  // and the running processor must report AVX2.
  return avx2PixelRowsBuilt() != nullptr && __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

}  // namespace

const PixelRows& plainPixelRows() { return kPlain; }

// Sets are appended narrowest first (SSE2, then AVX2), so the last entry is the widest this build
// and machine can run.
std::vector<const PixelRows*> vectorPixelRows() {
  std::vector<const PixelRows*> sets;
#if defined(__SSE2__)
  sets.push_back(&kSse2);
#endif
  if (hasAvx2()) sets.push_back(avx2PixelRowsBuilt());
  return sets;
}

const PixelRows& fastPixelRows() {
  // The choice is made once, on the first call; a function-local static is initialised only once
  // even with several threads. For example, an SSE2 build on an AVX2 processor gives {sse2, avx2}
  // and picks avx2, while an empty list falls back to the plain set.
  static const PixelRows* const chosen = [] {
    const std::vector<const PixelRows*> sets = vectorPixelRows();
    return sets.empty() ? &kPlain : sets.back();
  }();
  return *chosen;
}
