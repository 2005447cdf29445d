// The six tile sets stay apart for every player: within a set, every pair
// of the 28 kinds must differ clearly in a good share of their symbol's
// pixels when seen in grey (no colour at all) and when seen with red-green
// colour blindness (deuteranopia and protanopia, simulated), so shape and
// brightness carry the difference, never hue alone.
//
// Thresholds, from what a person can tell apart on a 20 px tile:
// - a pixel differs when its lightness L* differs by at least 10 (grey), or
//   its colour by a CIE76 distance of at least 10 (colour-blind views):
//   about four times the just noticeable difference of a large patch,
//   since one-pixel detail needs far more contrast to be seen;
// - two kinds are apart when at least 20% of the 16 x 16 symbol area (51
//   pixels, a patch of about 7 x 7) differs that way: a difference the
//   size of a third of the symbol, seen at a glance, not searched for.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "media/Image.h"
#include "media/VexomZip.h"

namespace {

constexpr int kKinds = 28;
constexpr int kSymbol = 16;  // the symbol area inside the tile's edge and bevel
constexpr double kLightnessStep = 10.0;
constexpr double kColourStep = 10.0;
constexpr double kShare = 0.20;

struct Lab {
  double l, a, b;
};

double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double labF(double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; }

// Linear RGB to CIE Lab (D65 white).
Lab toLab(double r, double g, double b) {
  const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  const double fx = labF(x), fy = labF(y), fz = labF(z);
  return Lab{116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

enum class View { Grey, Deuteranopia, Protanopia };

// Machado, Oliveira and Fernandes (2009), severity 1, on linear RGB.
constexpr double kDeutan[3][3] = {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413},
                                  {-0.011820, 0.042940, 0.968881}};
constexpr double kProtan[3][3] = {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216},
                                  {-0.003882, -0.048116, 1.051998}};

Lab seen(uint16_t pixel, View view) {
  const double r = linear(((pixel >> 11) & 31) / 31.0), g = linear(((pixel >> 5) & 63) / 63.0),
               b = linear((pixel & 31) / 31.0);
  if (view == View::Grey) return Lab{toLab(r, g, b).l, 0, 0};
  const auto& m = view == View::Deuteranopia ? kDeutan : kProtan;
  auto clamp = [](double v) { return std::clamp(v, 0.0, 1.0); };
  return toLab(clamp(m[0][0] * r + m[0][1] * g + m[0][2] * b), clamp(m[1][0] * r + m[1][1] * g + m[1][2] * b),
               clamp(m[2][0] * r + m[2][1] * g + m[2][2] * b));
}

// The symbol area of kind k of a sheet, as one view sees it.
std::vector<Lab> symbol(const Image& sheet, int kind, View view) {
  std::vector<Lab> out;
  const int x0 = (kind % 4) * 20 + 2, y0 = (kind / 4) * 20 + 2;
  for (int y = 0; y < kSymbol; ++y)
    for (int x = 0; x < kSymbol; ++x) out.push_back(seen(sheet.at(x0 + x, y0 + y), view));
  return out;
}

double differingShare(const std::vector<Lab>& a, const std::vector<Lab>& b, View view) {
  int differing = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const double dl = a[i].l - b[i].l, da = a[i].a - b[i].a, db = a[i].b - b[i].b;
    const bool apart = view == View::Grey ? std::abs(dl) >= kLightnessStep
                                          : std::sqrt(dl * dl + da * da + db * db) >= kColourStep;
    if (apart) ++differing;
  }
  return static_cast<double>(differing) / a.size();
}

class TileSetsTest : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    archive_ = std::make_unique<VexomZip>(std::filesystem::path(KELO_BINARY_DIR) / "kelo.dat");
  }
  static void TearDownTestSuite() { archive_.reset(); }
  static std::unique_ptr<VexomZip> archive_;
};
std::unique_ptr<VexomZip> TileSetsTest::archive_;

TEST_P(TileSetsTest, EveryPairOfKindsStaysApartInGreyAndForRedGreenBlindness) {
  const int set = GetParam();
  const Image sheet(static_cast<uint32_t>(301 + set), archive_.get());
  ASSERT_EQ(sheet.width(), 80);
  ASSERT_EQ(sheet.height(), 140);
  for (const View view : {View::Grey, View::Deuteranopia, View::Protanopia}) {
    std::array<std::vector<Lab>, kKinds> kinds;
    for (int k = 0; k < kKinds; ++k) kinds[k] = symbol(sheet, k, view);
    double closest = 1.0;
    for (int a = 0; a < kKinds; ++a)
      for (int b = a + 1; b < kKinds; ++b) {
        const double share = differingShare(kinds[a], kinds[b], view);
        closest = std::min(closest, share);
        EXPECT_GE(share, kShare) << "set " << set << ": kinds " << a << " and " << b << " look alike in view "
                                 << static_cast<int>(view) << " (" << share * 100 << "% of the symbol differs)";
      }
    std::printf("tile set %d, %s: closest pair differs in %.0f%% of the symbol\n", set,
                view == View::Grey ? "grey" : view == View::Deuteranopia ? "deuteranopia" : "protanopia",
                closest * 100);
  }
}

INSTANTIATE_TEST_SUITE_P(AllSets, TileSetsTest, ::testing::Range(0, 6));

}  // namespace
