// Raster: anti-aliased drawing in the landscape view; see Raster.h.
#include "Raster.h"

#include <algorithm>
#include <cmath>

// The bytes of 0xRRGGBB, each scaled from 0..255 to 0..1.
Colour hex(unsigned rgb, float alpha) {
  return Colour{((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, alpha};
}

Colour mix(Colour a, Colour b, float t) {
  return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Factors up to 1 darken by scaling; above 1 the colour moves toward white by factor - 1, capped
// at 1. So 1.12 moves it 12 % of the way, and 2 or more gives white. Alpha is kept.
Colour shade(Colour c, float factor) {
  if (factor <= 1.0f) return Colour{c.r * factor, c.g * factor, c.b * factor, c.a};
  const float t = std::min(1.0f, factor - 1.0f);
  return Colour{c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}

Colour withAlpha(Colour c, float alpha) {
  c.a = alpha;
  return c;
}

Paint solid(Colour c) {
  return [c](float, float) { return c; };
}

// The point is projected onto the axis from (x0, y0) to (x1, y1), and t is clamped, so beyond
// either end the colour stays flat. With a vertical axis from y 38 to 198, y 118 gives t 0.5. The
// floor on len2 stops a division by zero when both ends coincide, which gives c0 everywhere.
Paint gradient(float x0, float y0, Colour c0, float x1, float y1, Colour c1) {
  const float dx = x1 - x0, dy = y1 - y0;
  const float len2 = std::max(1e-6f, dx * dx + dy * dy);
  return [=](float x, float y) {
    const float t = std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0f, 1.0f);
    return mix(c0, c1, t);
  };
}

// Only y is used. The stops must be sorted by y and there must be at least one; above the first
// stop and below the last the end colours hold.
Paint verticalStops(std::vector<std::pair<float, Colour>> stops) {
  return [stops](float, float y) {
    if (y <= stops.front().first) return stops.front().second;
    for (size_t i = 1; i < stops.size(); ++i) {
      if (y <= stops[i].first) {
        const float span = std::max(1e-6f, stops[i].first - stops[i - 1].first);
        return mix(stops[i - 1].second, stops[i].second, (y - stops[i - 1].first) / span);
      }
    }
    return stops.back().second;
  };
}

Shape rect(float x, float y, float w, float h) {
  // Half-open on the right and bottom, so rects that share an edge do not cover the same samples.
  return Shape{x, y, x + w, y + h, [=](float px, float py) { return px >= x && px < x + w && py >= y && py < y + h; }};
}

Shape roundRect(float x, float y, float w, float h, float radius) {
  // The radius is limited to half the shorter side. Each point is clamped into the rectangle
  // shrunk by r, and it is inside when it lies within r of that clamped point; away from the
  // corners that distance is 0.
  const float r = std::min({radius, w / 2, h / 2});
  return Shape{x, y, x + w, y + h, [=](float px, float py) {
                 if (px < x || px >= x + w || py < y || py >= y + h) return false;
                 const float cx = std::clamp(px, x + r, x + w - r);
                 const float cy = std::clamp(py, y + r, y + h - r);
                 const float dx = px - cx, dy = py - cy;
                 return dx * dx + dy * dy <= r * r;
               }};
}

Shape ellipse(float cx, float cy, float rx, float ry) {
  return Shape{cx - rx, cy - ry, cx + rx, cy + ry, [=](float px, float py) {
                 const float dx = (px - cx) / rx, dy = (py - cy) / ry;
                 return dx * dx + dy * dy <= 1.0f;
               }};
}

Shape circle(float cx, float cy, float r) { return ellipse(cx, cy, r, r); }

Shape ring(float cx, float cy, float outer, float inner) {
  return Shape{cx - outer, cy - outer, cx + outer, cy + outer, [=](float px, float py) {
                 const float d2 = (px - cx) * (px - cx) + (py - cy) * (py - cy);
                 // Inside is the band between the inner and outer radii, both edges included.
                 return d2 <= outer * outer && d2 >= inner * inner;
               }};
}

namespace {

float segmentDistance2(float px, float py, float x0, float y0, float x1, float y1) {
  const float dx = x1 - x0, dy = y1 - y0;
  const float len2 = dx * dx + dy * dy;
  // t is the projection of the point onto the segment, clamped to 0..1 to find the nearest point
  // on it; a zero-length segment is measured as a single point.
  float t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  const float ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
  return ex * ex + ey * ey;
}

}  // namespace

// The bounds grow by halfWidth on every side to hold the round ends.
Shape capsule(float x0, float y0, float x1, float y1, float halfWidth) {
  return Shape{std::min(x0, x1) - halfWidth, std::min(y0, y1) - halfWidth, std::max(x0, x1) + halfWidth,
               std::max(y0, y1) + halfWidth, [=](float px, float py) {
                 return segmentDistance2(px, py, x0, y0, x1, y1) <= halfWidth * halfWidth;
               }};
}

Shape polygon(std::vector<float> points) {
  float l = 1e9f, t = 1e9f, r = -1e9f, b = -1e9f;
  // Points are a flat x, y list; an odd trailing value is ignored.
  for (size_t i = 0; i + 1 < points.size(); i += 2) {
    l = std::min(l, points[i]);
    r = std::max(r, points[i]);
    t = std::min(t, points[i + 1]);
    b = std::max(b, points[i + 1]);
  }
  return Shape{l, t, r, b, [points](float px, float py) {
                 // Non-zero winding number.
                 int winding = 0;
                 const size_t n = points.size() / 2;
                 for (size_t i = 0; i < n; ++i) {
                   const float x0 = points[2 * i], y0 = points[2 * i + 1];
                   const float x1 = points[2 * ((i + 1) % n)], y1 = points[2 * ((i + 1) % n) + 1];
                   const float side = (x1 - x0) * (py - y0) - (px - x0) * (y1 - y0);
                   // An upward edge with the point on its left adds 1 and a downward edge with the
                   // point on its right takes 1; a point is inside when the total is non-zero, so
                   // overlapping or self-crossing parts still fill.
                   if (y0 <= py) {
                     if (y1 > py && side > 0) ++winding;
                   } else if (y1 <= py && side < 0) {
                     --winding;
                   }
                 }
                 return winding != 0;
               }};
}

Shape polyline(std::vector<float> points, float halfWidth) {
  float l = 1e9f, t = 1e9f, r = -1e9f, b = -1e9f;
  for (size_t i = 0; i + 1 < points.size(); i += 2) {
    l = std::min(l, points[i]);
    r = std::max(r, points[i]);
    t = std::min(t, points[i + 1]);
    b = std::max(b, points[i + 1]);
  }
  return Shape{l - halfWidth, t - halfWidth, r + halfWidth, b + halfWidth, [points, halfWidth](float px, float py) {
                 // Consecutive points form an open chain; the last point is not joined back to the
                 // first. A point is inside when it lies within halfWidth of any segment, so fewer
                 // than two points cover nothing.
                 for (size_t i = 0; i + 3 < points.size(); i += 2)
                   if (segmentDistance2(px, py, points[i], points[i + 1], points[i + 2], points[i + 3]) <=
                       halfWidth * halfWidth)
                     return true;
                 return false;
               }};
}

Shape unite(Shape a, Shape b) {
  auto ia = a.inside, ib = b.inside;
  // The bounds of the union span both shapes.
  return Shape{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
               std::max(a.bottom, b.bottom), [ia, ib](float x, float y) { return ia(x, y) || ib(x, y); }};
}

Shape subtract(Shape a, Shape b) {
  auto ia = a.inside, ib = b.inside;
  // The result keeps a's bounds, since nothing outside a can be inside.
  return Shape{a.left, a.top, a.right, a.bottom, [ia, ib](float x, float y) { return ia(x, y) && !ib(x, y); }};
}

Shape intersect(Shape a, Shape b) {
  auto ia = a.inside, ib = b.inside;
  // The bounds are the overlap of both. With no overlap, left exceeds right, and fillShape's loops
  // then touch no pixel.
  return Shape{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom), [ia, ib](float x, float y) { return ia(x, y) && ib(x, y); }};
}

Shape translated(Shape s, float dx, float dy) {
  auto in = s.inside;
  // The original shape is tested at the point moved back by (dx, dy).
  return Shape{s.left + dx, s.top + dy, s.right + dx, s.bottom + dy,
               [in, dx, dy](float x, float y) { return in(x - dx, y - dy); }};
}

Raster::Raster(int width, int height)
    : width_(std::max(0, width)), height_(std::max(0, height)),
      pixels_(static_cast<size_t>(width_) * height_) {}

Colour Raster::colourAt(int x, int y) const {
  const Pixel& p = at(x, y);
  // Pixels store premultiplied colour; dividing by alpha gives the straight colour, and a fully
  // transparent pixel gives all zeros.
  if (p.a <= 0) return Colour{0, 0, 0, 0};
  return Colour{p.r / p.a, p.g / p.a, p.b / p.a, p.a};
}

void Raster::blendPixel(int x, int y, Colour c, float coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // Source-over onto a premultiplied pixel: the straight colour is weighted by alpha times
  // coverage and the pixel by the rest. Pixels outside the raster are skipped.
  const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
  if (a <= 0) return;
  Pixel& d = at(x, y);
  d.r = c.r * a + d.r * (1 - a);
  d.g = c.g * a + d.g * (1 - a);
  d.b = c.b * a + d.b * (1 - a);
  d.a = a + d.a * (1 - a);
}

void Raster::fill(const Paint& paint) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) blendPixel(x, y, paint(x + 0.5f, y + 0.5f), 1.0f);
}

namespace {

// Coverage of pixel (x, y) by a shape, from 16 samples.
float coverage(const Shape& s, int x, int y) {
  int hits = 0;
  // A 4 x 4 grid of samples at 1/8, 3/8, 5/8 and 7/8 of the pixel, so coverage moves in steps of
  // 1/16.
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
      if (s.inside(x + (i + 0.5f) / 4.0f, y + (j + 0.5f) / 4.0f)) ++hits;
  return hits / 16.0f;
}

}  // namespace

void Raster::fillShape(const Shape& shape, const Paint& paint) {
  // The bounds are widened by one pixel and clipped to the raster; pixels with no coverage are
  // left untouched.
  const int x0 = std::max(0, static_cast<int>(std::floor(shape.left)) - 1);
  const int y0 = std::max(0, static_cast<int>(std::floor(shape.top)) - 1);
  const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(shape.right)) + 1);
  const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(shape.bottom)) + 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const float c = coverage(shape, x, y);
      if (c > 0) blendPixel(x, y, paint(x + 0.5f, y + 0.5f), c);
    }
}

void Raster::eraseShape(const Shape& shape) {
  const int x0 = std::max(0, static_cast<int>(std::floor(shape.left)) - 1);
  const int y0 = std::max(0, static_cast<int>(std::floor(shape.top)) - 1);
  const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(shape.right)) + 1);
  const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(shape.bottom)) + 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      // All four premultiplied channels are scaled by the uncovered share, which lowers opacity
      // without shifting the colour.
      const float keep = 1 - coverage(shape, x, y);
      Pixel& p = at(x, y);
      p.r *= keep;
      p.g *= keep;
      p.b *= keep;
      p.a *= keep;
    }
}

void Raster::draw(const Raster& src, int x, int y, float opacity) {
  for (int sy = 0; sy < src.height_; ++sy)
    for (int sx = 0; sx < src.width_; ++sx) {
      const int dx = x + sx, dy = y + sy;
      if (dx < 0 || dy < 0 || dx >= width_ || dy >= height_) continue;
      const Pixel& s = src.at(sx, sy);
      const float a = s.a * opacity;
      if (a <= 0) continue;
      Pixel& d = at(dx, dy);
      // The source is premultiplied, so its colour is scaled by opacity alone while the
      // destination keeps 1 - a of its own.
      d.r = s.r * opacity + d.r * (1 - a);
      d.g = s.g * opacity + d.g * (1 - a);
      d.b = s.b * opacity + d.b * (1 - a);
      d.a = a + d.a * (1 - a);
    }
}

Raster Raster::tinted(Colour c) const {
  Raster out(width_, height_);
  for (size_t i = 0; i < pixels_.size(); ++i) {
    // Only the opacity pattern is kept; every pixel takes colour c, and c's alpha scales the
    // opacity.
    const float a = pixels_[i].a * c.a;
    out.pixels_[i] = Pixel{c.r * a, c.g * a, c.b * a, a};
  }
  return out;
}

Raster Raster::blurred(int radius) const {
  // Three box-blur passes, horizontal then vertical, approximate a Gaussian. The divisor stays 2r
  // + 1 at the edges, so samples beyond the raster count as transparent and edges fade.
  if (radius <= 0) return *this;
  Raster cur = *this;
  const float n = 2.0f * radius + 1.0f;
  for (int pass = 0; pass < 3; ++pass) {
    Raster h(width_, height_);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        Pixel sum;
        for (int k = -radius; k <= radius; ++k) {
          const int sx = x + k;
          if (sx < 0 || sx >= width_) continue;
          const Pixel& p = cur.at(sx, y);
          sum.r += p.r, sum.g += p.g, sum.b += p.b, sum.a += p.a;
        }
        h.at(x, y) = Pixel{sum.r / n, sum.g / n, sum.b / n, sum.a / n};
      }
    Raster v(width_, height_);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        Pixel sum;
        for (int k = -radius; k <= radius; ++k) {
          const int sy = y + k;
          if (sy < 0 || sy >= height_) continue;
          const Pixel& p = h.at(x, sy);
          sum.r += p.r, sum.g += p.g, sum.b += p.b, sum.a += p.a;
        }
        v.at(x, y) = Pixel{sum.r / n, sum.g / n, sum.b / n, sum.a / n};
      }
    cur = std::move(v);
  }
  return cur;
}

Raster Raster::cropped(int x, int y, int w, int h) const {
  // Parts of the window outside the source stay transparent.
  Raster out(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const int sx = x + i, sy = y + j;
      if (sx >= 0 && sy >= 0 && sx < width_ && sy < height_) out.at(i, j) = at(sx, sy);
    }
  return out;
}

Raster Raster::turnedToCanvas() const {
  // Width and height swap: landscape (x, y) goes to canvas (y, width - 1 - x). A 173 x 210 picture
  // becomes 210 x 173, and its (0, 0) lands at canvas (0, 172).
  Raster out(height_, width_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) out.at(y, width_ - 1 - x) = at(x, y);
  return out;
}

Raster Raster::turnedToLandscape() const {
  // Canvas (x, y) is landscape (height - 1 - y, x).
  Raster out(height_, width_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) out.at(height_ - 1 - y, x) = at(x, y);
  return out;
}

Raster Raster::scaledDown(int w, int h) const {
  Raster out(w, h);
  // Each output pixel averages a source rectangle fx by fy in size. Shrinking 3 px to 2 gives fx
  // 1.5: output 0 covers 0..1.5, so source 0 weighs 1 and source 1 weighs 0.5, and dividing by the
  // area, 1.5, normalises the sum.
  const double fx = static_cast<double>(width_) / w, fy = static_cast<double>(height_) / h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Exact area average over the source rectangle, partial pixels weighted.
      const double sx0 = x * fx, sx1 = (x + 1) * fx, sy0 = y * fy, sy1 = (y + 1) * fy;
      double r = 0, g = 0, b = 0, a = 0, area = 0;
      // The loops stop at the source edge, and pixels with no covered area stay transparent.
      for (int sy = static_cast<int>(sy0); sy < std::min<double>(height_, std::ceil(sy1)); ++sy) {
        const double wy = std::min<double>(sy + 1, sy1) - std::max<double>(sy, sy0);
        if (wy <= 0) continue;
        for (int sx = static_cast<int>(sx0); sx < std::min<double>(width_, std::ceil(sx1)); ++sx) {
          const double wx = std::min<double>(sx + 1, sx1) - std::max<double>(sx, sx0);
          if (wx <= 0) continue;
          const Pixel& p = at(sx, sy);
          const double wgt = wx * wy;
          r += p.r * wgt, g += p.g * wgt, b += p.b * wgt, a += p.a * wgt, area += wgt;
        }
      }
      if (area > 0)
        out.at(x, y) = Pixel{static_cast<float>(r / area), static_cast<float>(g / area),
                             static_cast<float>(b / area), static_cast<float>(a / area)};
    }
  return out;
}
