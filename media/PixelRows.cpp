// PixelRows: plain and SSE2 row loops of the canvas; see PixelRows.h.
// The vector loops work on eight pixels at a time; a row's last few pixels
// are one more block that overlaps the one before (lanes done already are
// left as they are), so short rows such as a tile's 20 pixels stay in
// vector code. Rows under eight pixels take the plain loops. Both sets
// agree on every pixel.
#include "media/PixelRows.h"

#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

void copyPlain(uint16_t* dst, const uint16_t* src, size_t n) { std::memcpy(dst, src, n * sizeof(uint16_t)); }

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

const PixelRows kPlain{copyPlain, copyKeyedPlain, blendAlphaPlain, blendAlphaKeyedPlain, blendMaskedPlain, fillPlain,
                       blendFillPlain};

#if defined(__SSE2__)

// Eight pixels at a time. Every channel sum a * s + (31 - a) * d stays at
// most 31 * 31, so 16-bit lanes hold it.

inline __m128i load(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store(uint16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// mask ? a : b, lane by lane.
inline __m128i select(__m128i mask, __m128i a, __m128i b) {
  return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// Blend of s over d with per-lane weights a and 31 - a. (Rewriting it
// with one multiply per channel, a * (s - d) + 31 d, measured slower.)
inline __m128i blendLanes(__m128i s, __m128i d, __m128i a, __m128i rest) {
  const __m128i five = _mm_set1_epi16(31);
  const __m128i r = _mm_srli_epi16(
      _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(s, 11), a), _mm_mullo_epi16(_mm_srli_epi16(d, 11), rest)), 5);
  const __m128i g = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(s, 6), five), a),
                                                 _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(d, 6), five), rest)),
                                   5);
  const __m128i b = _mm_srli_epi16(
      _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(s, five), a), _mm_mullo_epi16(_mm_and_si128(d, five), rest)), 5);
  return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 6)), b);
}

// Rows of a few hundred pixels copy faster with this plain loop than with
// a memcpy call per row (measured by the canvas benchmark).
void copySse2(uint16_t* dst, const uint16_t* src, size_t n) {
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i a = load(src + i);
    const __m128i b = load(src + i + 8);
    store(dst + i, a);
    store(dst + i + 8, b);
  }
  if (i + 8 <= n) {
    store(dst + i, load(src + i));
    i += 8;
  }
  if (i < n && n >= 8) {
    store(dst + n - 8, load(src + n - 8));  // the tail: a pixel copied twice is the same
    return;
  }
  for (; i < n; ++i) dst[i] = src[i];
}

// The lanes of the last, overlapping block of a row that are new: with r
// pixels left past the whole blocks, the block [n - 8, n) is worked again
// and only its last r lanes may change (the others were done already, and
// a blend must not be applied twice).
inline __m128i tailLanes(size_t left) {
  const __m128i lane = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
  return _mm_cmpgt_epi16(lane, _mm_set1_epi16(static_cast<short>(7 - left)));
}

// Runs block(i, fresh, tail) over the row eight pixels at a time; a row of
// at least eight pixels ends with one overlapping block instead of a plain
// tail, shorter rows go to the plain loop.
template <class Block, class Plain>
inline void eachBlock(size_t n, Block block, Plain plain) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) block(i, _mm_setzero_si128(), std::false_type());
  if (i == n) return;
  if (n >= 8)
    block(n - 8, tailLanes(n - i), std::true_type());
  else
    plain(i);
}

inline __m128i notLanes(__m128i v) { return _mm_xor_si128(v, _mm_set1_epi16(-1)); }

void copyKeyedSse2(uint16_t* dst, const uint16_t* src, size_t n, uint16_t key) {
  const __m128i k = _mm_set1_epi16(static_cast<short>(key));
  eachBlock(
      n,
      [&](size_t i, __m128i fresh, auto tail) {
        const __m128i s = load(src + i);
        __m128i isKey = _mm_cmpeq_epi16(s, k);
        if constexpr (decltype(tail)::value) isKey = _mm_or_si128(isKey, notLanes(fresh));
        const int keyed = _mm_movemask_epi8(isKey);
        if (keyed == 0xffff) return;  // a transparent run: the canvas stays
        store(dst + i, keyed == 0 ? s : select(isKey, load(dst + i), s));
      },
      [&](size_t i) { copyKeyedPlain(dst + i, src + i, n - i, key); });
}

template <bool Keyed>
void blendAlphaSse2(uint16_t* dst, const uint16_t* src, size_t n, int alpha, uint16_t key) {
  const __m128i a = _mm_set1_epi16(static_cast<short>(alpha));
  const __m128i rest = _mm_set1_epi16(static_cast<short>(31 - alpha));
  const __m128i k = _mm_set1_epi16(static_cast<short>(key));
  eachBlock(
      n,
      [&](size_t i, __m128i fresh, auto tail) {
        const __m128i s = load(src + i);
        const __m128i d = load(dst + i);
        __m128i keep = _mm_cmpeq_epi16(s, d);
        if (Keyed) keep = _mm_or_si128(keep, _mm_cmpeq_epi16(s, k));
        if constexpr (decltype(tail)::value) keep = _mm_or_si128(keep, notLanes(fresh));
        const int kept = _mm_movemask_epi8(keep);
        if (kept == 0xffff) return;
        const __m128i blended = blendLanes(s, d, a, rest);
        store(dst + i, kept == 0 ? blended : select(keep, d, blended));
      },
      [&](size_t i) {
        if (Keyed)
          blendAlphaKeyedPlain(dst + i, src + i, n - i, alpha, key);
        else
          blendAlphaPlain(dst + i, src + i, n - i, alpha);
      });
}

void blendAlphaFast(uint16_t* dst, const uint16_t* src, size_t n, int alpha) {
  blendAlphaSse2<false>(dst, src, n, alpha, 0);
}

void blendAlphaKeyedFast(uint16_t* dst, const uint16_t* src, size_t n, int alpha, uint16_t key) {
  blendAlphaSse2<true>(dst, src, n, alpha, key);
}

void blendMaskedSse2(uint16_t* dst, const uint16_t* src, const uint16_t* mask, size_t n) {
  const __m128i five = _mm_set1_epi16(31);
  const __m128i zero = _mm_setzero_si128();
  eachBlock(
      n,
      [&](size_t i, __m128i fresh, auto tail) {
        __m128i m = _mm_and_si128(load(mask + i), five);
        // Lanes done already weigh nothing the second time.
        if constexpr (decltype(tail)::value) m = _mm_and_si128(m, fresh);
        const __m128i opaque = _mm_cmpeq_epi16(m, five);
        const __m128i clear = _mm_cmpeq_epi16(m, zero);
        const int clearBits = _mm_movemask_epi8(clear);
        if (clearBits == 0xffff) return;  // wholly transparent here
        const __m128i s = load(src + i);
        const int opaqueBits = _mm_movemask_epi8(opaque);
        if (opaqueBits == 0xffff) {  // wholly opaque here
          store(dst + i, s);
          return;
        }
        const __m128i d = load(dst + i);
        const __m128i blended = blendLanes(s, d, m, _mm_sub_epi16(five, m));
        store(dst + i, select(opaque, s, select(clear, d, blended)));
      },
      [&](size_t i) { blendMaskedPlain(dst + i, src + i, mask + i, n - i); });
}

void fillSse2(uint16_t* dst, size_t n, uint16_t pixel) {
  const __m128i v = _mm_set1_epi16(static_cast<short>(pixel));
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    store(dst + i, v);
    store(dst + i + 8, v);
    store(dst + i + 16, v);
    store(dst + i + 24, v);
  }
  for (; i + 8 <= n; i += 8) store(dst + i, v);
  if (i < n && n >= 8)
    store(dst + n - 8, v);  // the tail: writing a pixel twice leaves it the same
  else
    fillPlain(dst + i, n - i, pixel);
}

void blendFillSse2(uint16_t* dst, size_t n, uint16_t source, int alpha) {
  // The source's share of each channel is the same for every pixel.
  const __m128i five = _mm_set1_epi16(31);
  const __m128i rest = _mm_set1_epi16(static_cast<short>(31 - alpha));
  const __m128i sr = _mm_set1_epi16(static_cast<short>(alpha * (source >> 11)));
  const __m128i sg = _mm_set1_epi16(static_cast<short>(alpha * ((source >> 6) & 31)));
  const __m128i sb = _mm_set1_epi16(static_cast<short>(alpha * (source & 31)));
  eachBlock(
      n,
      [&](size_t i, __m128i fresh, auto tail) {
        const __m128i d = load(dst + i);
        const __m128i r = _mm_srli_epi16(_mm_add_epi16(sr, _mm_mullo_epi16(_mm_srli_epi16(d, 11), rest)), 5);
        const __m128i g =
            _mm_srli_epi16(_mm_add_epi16(sg, _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(d, 6), five), rest)), 5);
        const __m128i b = _mm_srli_epi16(_mm_add_epi16(sb, _mm_mullo_epi16(_mm_and_si128(d, five), rest)), 5);
        const __m128i blended = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 6)), b);
        if constexpr (decltype(tail)::value)
          store(dst + i, select(fresh, blended, d));
        else
          store(dst + i, blended);
      },
      [&](size_t i) { blendFillPlain(dst + i, n - i, source, alpha); });
}

const PixelRows kFast{copySse2, copyKeyedSse2, blendAlphaFast, blendAlphaKeyedFast, blendMaskedSse2, fillSse2, blendFillSse2};

#else

const PixelRows kFast = kPlain;

#endif

}  // namespace

const PixelRows& plainPixelRows() { return kPlain; }
const PixelRows& fastPixelRows() { return kFast; }
