// PixelRowsAvx2: the canvas's row loops sixteen pixels at a time; this file
// alone is built with AVX2 code (x86-64), and PixelRows chooses it only on
// a processor that has AVX2. The loops themselves are in PixelBlocks.h.
#include "media/PixelBlocks.h"

#if defined(__AVX2__)

namespace {
const PixelRows kAvx2 = VectorRows<Lanes16>::set("avx2");
}

const PixelRows* avx2PixelRowsBuilt() { return &kAvx2; }

#else

const PixelRows* avx2PixelRowsBuilt() { return nullptr; }

#endif
