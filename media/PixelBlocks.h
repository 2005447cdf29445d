// PixelBlocks: the vector form of the canvas's row loops, written once for
// every lane width (4 and 8 pixels with SSE2, 16 with AVX2) and built by
// each translation unit that includes it with its own instruction set; see
// PixelRows.h for what each operation does. Everything here has internal
// linkage so that the SSE2 and AVX2 builds of the same template never mix.
//
// A row is worked a block of lanes at a time. Its last block is the one
// that ends at the row's end and may overlap the block before it: that
// block is read and worked out first, before any store to the row, and
// stored last, so a lane worked twice gets the same value both times (from
// the same source and destination) and a blend is never applied twice.
// Rows narrower than the widest lanes take the next narrower ones; rows
// under four pixels take the plain loops.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/PixelRows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace {

// The plain loops, one row at a time.
namespace plain {

inline void copyKeyedRow(uint16_t* dst, const uint16_t* src, size_t n, uint16_t key) {
  for (size_t i = 0; i < n; ++i)
    if (src[i] != key) dst[i] = src[i];
}

template <bool Keyed>
inline void blendAlphaRow(uint16_t* dst, const uint16_t* src, size_t n, int alpha, uint16_t key) {
  for (size_t i = 0; i < n; ++i)
    if ((!Keyed || src[i] != key) && src[i] != dst[i]) dst[i] = blendPixel(src[i], dst[i], alpha);
}

inline void blendMaskedRow(uint16_t* dst, const uint16_t* src, const uint16_t* mask, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const int m = mask[i] & 31;
    if (m == 31)
      dst[i] = src[i];
    else if (m != 0)
      dst[i] = blendPixel(src[i], dst[i], m);
  }
}

inline void blendFillRow(uint16_t* dst, size_t n, uint16_t source, int alpha) {
  for (size_t i = 0; i < n; ++i) dst[i] = blendPixel(source, dst[i], alpha);
}

}  // namespace plain

#if defined(__SSE2__)

// Eight pixels in an SSE2 register.
struct Lanes8 {
  using V = __m128i;
  static constexpr size_t N = 8;
  // p: the block's first pixel; stride: its stream's row stride (unused
  // by lanes that hold one row).
  static V load(const uint16_t* p, ptrdiff_t = 0) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void store(uint16_t* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static V set(int v) { return _mm_set1_epi16(static_cast<short>(v)); }
  static V andv(V a, V b) { return _mm_and_si128(a, b); }
  static V orv(V a, V b) { return _mm_or_si128(a, b); }
  static V add(V a, V b) { return _mm_add_epi16(a, b); }
  static V sub(V a, V b) { return _mm_sub_epi16(a, b); }
  static V mul(V a, V b) { return _mm_mullo_epi16(a, b); }
  static V eq(V a, V b) { return _mm_cmpeq_epi16(a, b); }
  template <int K>
  static V right(V a) { return _mm_srli_epi16(a, K); }
  template <int K>
  static V left(V a) { return _mm_slli_epi16(a, K); }
  // mask ? a : b, lane by lane.
  static V select(V mask, V a, V b) {
#if defined(__AVX2__)
    return _mm_blendv_epi8(b, a, mask);
#else
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
#endif
  }
  static bool all(V mask) { return _mm_movemask_epi8(mask) == 0xffff; }
};

// Four pixels in the low half of an SSE2 register (the high half is
// never stored, so what it holds does not matter).
struct Lanes4 : Lanes8 {
  static constexpr size_t N = 4;
  static V load(const uint16_t* p, ptrdiff_t = 0) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
  static void store(uint16_t* p, V v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }
  static bool all(V mask) { return (_mm_movemask_epi8(mask) & 0xff) == 0xff; }
};

#endif

#if defined(__AVX2__)

// Sixteen pixels in an AVX2 register.
struct Lanes16 {
  using V = __m256i;
  static constexpr size_t N = 16;
  static V load(const uint16_t* p, ptrdiff_t = 0) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void store(uint16_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static V set(int v) { return _mm256_set1_epi16(static_cast<short>(v)); }
  static V andv(V a, V b) { return _mm256_and_si256(a, b); }
  static V orv(V a, V b) { return _mm256_or_si256(a, b); }
  static V add(V a, V b) { return _mm256_add_epi16(a, b); }
  static V sub(V a, V b) { return _mm256_sub_epi16(a, b); }
  static V mul(V a, V b) { return _mm256_mullo_epi16(a, b); }
  static V eq(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
  template <int K>
  static V right(V a) { return _mm256_srli_epi16(a, K); }
  template <int K>
  static V left(V a) { return _mm256_slli_epi16(a, K); }
  static V select(V mask, V a, V b) { return _mm256_blendv_epi8(b, a, mask); }
  static bool all(V mask) { return _mm256_movemask_epi8(mask) == -1; }
};

#endif

#if defined(__SSE2__)

// Blend of s over d with per-lane weights a and rest = 31 - a. Every
// channel sum a * s + (31 - a) * d is at most 31 * 31; green is worked in
// place (its five bits at 6..10, the sum times 64 still fits 16 bits), so
// it needs no shifts in and out. (Rewriting the sums with one multiply per
// channel, a * (s - d) + 31 d, measured slower.)
template <class L>
inline typename L::V blendLanes(typename L::V s, typename L::V d, typename L::V a, typename L::V rest) {
  const auto five = L::set(31), green = L::set(0x07C0);
  const auto r = L::template right<5>(
      L::add(L::mul(L::template right<11>(s), a), L::mul(L::template right<11>(d), rest)));
  const auto g = L::andv(
      L::template right<5>(L::add(L::mul(L::andv(s, green), a), L::mul(L::andv(d, green), rest))), green);
  const auto b = L::template right<5>(L::add(L::mul(L::andv(s, five), a), L::mul(L::andv(d, five), rest)));
  return L::orv(L::orv(L::template left<11>(r), g), b);
}

// The row drivers. Op::block(lanes, i, out) works the block of lanes
// starting at pixel i of the current row and answers whether `out` is to
// be stored there; Op::next() moves every pointer to the next row.

// Whole blocks of L lanes from the row's start, and the last T lanes
// (T no wider than L) worked first and stored last; `whole` is the number
// of pixels the whole blocks cover (a multiple of L::N, at most the width,
// and at least width - T::N).
template <class L, class T, class Op>
inline void eachRow(Op op, size_t width, size_t whole, size_t height) {
  const L lanes{};
  const T tailLanes{};
  const size_t last = width - T::N;
  const bool hasTail = whole < width;
  for (; height > 0; --height, op.next()) {
    typename T::V tail{};
    const bool tailChanges = hasTail && op.block(tailLanes, last, tail);
    for (size_t i = 0; i < whole; i += L::N) {
      typename L::V out;
      if (op.block(lanes, i, out)) L::store(op.dst + i, out);
    }
    if (tailChanges) T::store(op.dst + last, tail);
  }
}

// Rows as whole blocks of L with an overlapping last block of L.
template <class L, class Op>
inline void eachRow(Op op, size_t width, size_t height) {
  eachRow<L, L>(op, width, width % L::N == 0 ? width : width - width % L::N, height);
}

#if defined(__AVX2__)
// A row of 9 to 15 pixels in one AVX2 register: its first eight pixels in
// the low half, its last eight in the high half (the halves overlap; a lane
// worked twice gets the same value twice).
struct RowInHalves : Lanes16 {
  size_t second;  // where the high half starts: width - 8
  V load(const uint16_t* p, ptrdiff_t = 0) const {
    return _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + second), reinterpret_cast<const __m128i*>(p));
  }
  void storeRow(uint16_t* p, V v) const {
    _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(p + second), reinterpret_cast<__m128i*>(p), v);
  }
};

// The last eight pixels of two rows in one AVX2 register: the upper row's
// in the low half, the lower row's in the high half.
struct TwoRowTails : Lanes16 {
  static V load(const uint16_t* p, ptrdiff_t stride) {
    return _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + stride), reinterpret_cast<const __m128i*>(p));
  }
  static void storeRows(uint16_t* p, ptrdiff_t stride, V v) {
    _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(p + stride), reinterpret_cast<__m128i*>(p), v);
  }
};

// Rows of 17 to 24 pixels (or 16 n + 1 to 16 n + 8): whole blocks of
// sixteen, and the last eight pixels of each pair of rows worked together,
// first, and stored after both rows' whole blocks.
template <class Op>
inline void eachRowPairingTails(Op op, size_t width, size_t whole, size_t height) {
  const Lanes16 lanes{};
  const size_t last = width - 8;
  for (; height >= 2; height -= 2) {
    TwoRowTails::V tail;
    const bool tailChanges = op.block(TwoRowTails{}, last, tail);
    uint16_t* const upper = op.dst;
    for (int row = 0; row < 2; ++row, op.next())
      for (size_t i = 0; i < whole; i += 16) {
        Lanes16::V out;
        if (op.block(lanes, i, out)) Lanes16::store(op.dst + i, out);
      }
    if (tailChanges) TwoRowTails::storeRows(upper + last, op.dstStride, tail);
  }
  if (height == 1) eachRow<Lanes16, Lanes8>(op, width, whole, 1);
}

template <class Op>
inline void eachShortRow(Op op, size_t width, size_t height) {
  RowInHalves lanes{};
  lanes.second = width - 8;
  for (; height > 0; --height, op.next()) {
    RowInHalves::V out;
    if (op.block(lanes, 0, out)) lanes.storeRow(op.dst, out);
  }
}
#endif

// Runs the rectangle with the widest lanes that fit in a row, else the
// plain rows.
template <class Wide, class Op, class Plain>
inline void eachRowWidest(Op op, size_t width, size_t height, Plain plainRows) {
#if defined(__AVX2__)
  if constexpr (Wide::N == 16) {
    if (width >= 16) {
      // A remainder of up to eight pixels takes an eight-lane last block:
      // as much work, and its store crosses fewer cache lines.
      const size_t left = width % 16;
      if (left != 0 && left <= 8) {
        // Pairing pays where the block's work outweighs its loads and
        // stores: not for copies and fills.
        if constexpr (Op::kPairTails) return eachRowPairingTails(op, width, width - left, height);
        if (left <= 4) return eachRow<Lanes16, Lanes4>(op, width, width - left, height);
        return eachRow<Lanes16, Lanes8>(op, width, width - left, height);
      }
      return eachRow<Lanes16>(op, width, height);
    }
    if (width > 8) return eachShortRow(op, width, height);
  }
#endif
  if (width >= 8) return eachRow<Lanes8>(op, width, height);
  if (width >= 4) return eachRow<Lanes4>(op, width, height);
  plainRows();
}

struct Rows {
  static constexpr bool kPairTails = true;
  uint16_t* dst;
  ptrdiff_t dstStride;
  const uint16_t* src;
  ptrdiff_t srcStride;
  void next() {
    dst += dstStride;
    src += srcStride;
  }
};

struct CopyOp : Rows {
  static constexpr bool kPairTails = false;
  template <class L>
  bool block(const L& lanes, size_t i, typename L::V& out) const {
    out = lanes.load(src + i, srcStride);
    return true;
  }
};

struct CopyKeyedOp : Rows {
  static constexpr bool kPairTails = false;
  uint16_t key;
  template <class L>
  bool block(const L& lanes, size_t i, typename L::V& out) const {
    const auto s = lanes.load(src + i, srcStride);
    const auto isKey = L::eq(s, L::set(key));
    if (L::all(isKey)) return false;  // a transparent run: the canvas stays
    out = L::select(isKey, lanes.load(dst + i, dstStride), s);
    return true;
  }
};

template <bool Keyed>
struct BlendAlphaOp : Rows {
  int alpha;
  uint16_t key;
  template <class L>
  bool block(const L& lanes, size_t i, typename L::V& out) const {
    const auto s = lanes.load(src + i, srcStride);
    const auto d = lanes.load(dst + i, dstStride);
    auto keep = L::eq(s, d);
    if constexpr (Keyed) {
      keep = L::orv(keep, L::eq(s, L::set(key)));
      if (L::all(keep)) return false;
    }
    out = L::select(keep, d, blendLanes<L>(s, d, L::set(alpha), L::set(31 - alpha)));
    return true;
  }
};

struct BlendMaskedOp : Rows {
  const uint16_t* mask;
  void next() {
    Rows::next();
    mask += srcStride;
  }
  template <class L>
  bool block(const L& lanes, size_t i, typename L::V& out) const {
    const auto five = L::set(31);
    const auto m = L::andv(lanes.load(mask + i, srcStride), five);
    const auto clear = L::eq(m, L::set(0));
    if (L::all(clear)) return false;  // wholly transparent here
    const auto s = lanes.load(src + i, srcStride);
    const auto opaque = L::eq(m, five);
    if (L::all(opaque)) {  // wholly opaque here
      out = s;
      return true;
    }
    const auto d = lanes.load(dst + i, dstStride);
    out = L::select(opaque, s, L::select(clear, d, blendLanes<L>(s, d, m, L::sub(five, m))));
    return true;
  }
};

struct FillOp {
  static constexpr bool kPairTails = false;
  uint16_t* dst;
  ptrdiff_t dstStride;
  uint16_t pixel;
  void next() { dst += dstStride; }
  template <class L>
  bool block(const L&, size_t, typename L::V& out) const {
    out = L::set(pixel);
    return true;
  }
};

// The source's share of each channel is the same for every pixel.
struct BlendFillOp {
  static constexpr bool kPairTails = true;
  uint16_t* dst;
  ptrdiff_t dstStride;
  uint16_t source;
  int alpha;
  void next() { dst += dstStride; }
  template <class L>
  bool block(const L& lanes, size_t i, typename L::V& out) const {
    const auto five = L::set(31), green = L::set(0x07C0), rest = L::set(31 - alpha);
    const auto d = lanes.load(dst + i, dstStride);
    const auto r = L::template right<5>(
        L::add(L::set(alpha * (source >> 11)), L::mul(L::template right<11>(d), rest)));
    const auto g = L::andv(
        L::template right<5>(L::add(L::set(alpha * (source & 0x07C0)), L::mul(L::andv(d, green), rest))), green);
    const auto b = L::template right<5>(L::add(L::set(alpha * (source & 31)), L::mul(L::andv(d, five), rest)));
    out = L::orv(L::orv(L::template left<11>(r), g), b);
    return true;
  }
};

// The set of operations with lanes up to Wide.
template <class Wide>
struct VectorRows {
  static void copy(uint16_t* dst, ptrdiff_t dstStride, const uint16_t* src, ptrdiff_t srcStride, size_t width,
                   size_t height) {
    eachRowWidest<Wide>(CopyOp{{dst, dstStride, src, srcStride}}, width, height, [&] {
      for (; height > 0; --height, dst += dstStride, src += srcStride)
        for (size_t i = 0; i < width; ++i) dst[i] = src[i];
    });
  }
  static void copyKeyed(uint16_t* dst, ptrdiff_t dstStride, const uint16_t* src, ptrdiff_t srcStride,
                        size_t width, size_t height, uint16_t key) {
    eachRowWidest<Wide>(CopyKeyedOp{{dst, dstStride, src, srcStride}, key}, width, height, [&] {
      for (; height > 0; --height, dst += dstStride, src += srcStride) plain::copyKeyedRow(dst, src, width, key);
    });
  }
  template <bool Keyed>
  static void blendAlphaRows(uint16_t* dst, ptrdiff_t dstStride, const uint16_t* src, ptrdiff_t srcStride,
                             size_t width, size_t height, int alpha, uint16_t key) {
    eachRowWidest<Wide>(BlendAlphaOp<Keyed>{{dst, dstStride, src, srcStride}, alpha, key}, width, height, [&] {
      for (; height > 0; --height, dst += dstStride, src += srcStride)
        plain::blendAlphaRow<Keyed>(dst, src, width, alpha, key);
    });
  }
  static void blendAlpha(uint16_t* dst, ptrdiff_t dstStride, const uint16_t* src, ptrdiff_t srcStride,
                         size_t width, size_t height, int alpha) {
    blendAlphaRows<false>(dst, dstStride, src, srcStride, width, height, alpha, 0);
  }
  static void blendAlphaKeyed(uint16_t* dst, ptrdiff_t dstStride, const uint16_t* src, ptrdiff_t srcStride,
                              size_t width, size_t height, int alpha, uint16_t key) {
    blendAlphaRows<true>(dst, dstStride, src, srcStride, width, height, alpha, key);
  }
  static void blendMasked(uint16_t* dst, ptrdiff_t dstStride, const uint16_t* src, const uint16_t* mask,
                          ptrdiff_t srcStride, size_t width, size_t height) {
    eachRowWidest<Wide>(BlendMaskedOp{{dst, dstStride, src, srcStride}, mask}, width, height, [&] {
      for (; height > 0; --height, dst += dstStride, src += srcStride, mask += srcStride)
        plain::blendMaskedRow(dst, src, mask, width);
    });
  }
  static void fill(uint16_t* dst, ptrdiff_t dstStride, size_t width, size_t height, uint16_t pixel) {
    eachRowWidest<Wide>(FillOp{dst, dstStride, pixel}, width, height, [&] {
      for (; height > 0; --height, dst += dstStride)
        for (size_t i = 0; i < width; ++i) dst[i] = pixel;
    });
  }
  static void blendFill(uint16_t* dst, ptrdiff_t dstStride, size_t width, size_t height, uint16_t source,
                        int alpha) {
    eachRowWidest<Wide>(BlendFillOp{dst, dstStride, source, alpha}, width, height, [&] {
      for (; height > 0; --height, dst += dstStride) plain::blendFillRow(dst, width, source, alpha);
    });
  }
  static PixelRows set(const char* name) {
    return PixelRows{name, copy, copyKeyed, blendAlpha, blendAlphaKeyed, blendMasked, fill, blendFill};
  }
};

#endif

}  // namespace

// The AVX2 set (PixelRowsAvx2.cpp, built with AVX2 code on x86-64), or
// null where the build has none. It runs only where the processor has AVX2.
const PixelRows* avx2PixelRowsBuilt();
