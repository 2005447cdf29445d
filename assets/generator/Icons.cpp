// Icons: one-colour vector symbols for buttons; see Icons.h.
#include "Icons.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;

// Points of an arc around (cx, cy), angles in radians (0 = east, growing clockwise on screen).
std::vector<float> arc(float cx, float cy, float r, float from, float to, int steps) {
  // Points are spaced evenly in angle and stored as flat x, y pairs, steps + 1 of them, so both
  // ends of the arc are included.
  std::vector<float> pts;
  for (int i = 0; i <= steps; ++i) {
    const float a = from + (to - from) * i / steps;
    pts.push_back(cx + r * std::cos(a));
    pts.push_back(cy + r * std::sin(a));
  }
  return pts;
}

// A filled arrow head with its tip at (x, y), pointing along (dx, dy).
Shape head(float x, float y, float dx, float dy, float length, float halfWidth) {
  // The direction is normalised, so length and halfWidth are in pixels whatever the size of (dx,
  // dy); a zero direction would divide by zero.
  const float len = std::sqrt(dx * dx + dy * dy);
  dx /= len, dy /= len;
  const float bx = x - dx * length, by = y - dy * length;
  // The base lies length behind the tip, and its two corners sit halfWidth to either side along
  // the perpendicular (-dy, dx).
  return polygon({x, y, bx - dy * halfWidth, by + dx * halfWidth, bx + dy * halfWidth, by - dx * halfWidth});
}

// The shaft runs from 0.75 s behind the centre to 0.1 s ahead of it; the head's tip is at 0.8 s
// and it is 0.85 s long, so its base at -0.05 s overlaps the shaft and leaves no gap.
Shape arrow(float cx, float cy, float s, float dx, float dy, float w) {
  const float tipX = cx + dx * 0.8f * s, tipY = cy + dy * 0.8f * s;
  const Shape shaft = capsule(cx - dx * 0.75f * s, cy - dy * 0.75f * s, cx + dx * 0.1f * s, cy + dy * 0.1f * s, w);
  return unite(shaft, head(tipX, tipY, dx, dy, 0.85f * s, 0.7f * s));
}

}  // namespace

void drawIcon(Raster& r, Icon icon, float cx, float cy, float size, Colour c) {
  // Every coordinate is a fraction of s, half the requested size. w is floored at 0.9 px: at size
  // 13 it is 1.105, but at size 10 it would be 0.85 and becomes 0.9.
  const float s = size / 2.0f;
  const float w = std::max(0.9f, size * 0.085f);  // half stroke width
  switch (icon) {
    case Icon::Pause:
      r.fillShape(roundRect(cx - 0.55f * s, cy - 0.62f * s, 0.38f * s, 1.24f * s, 0.12f * s), c);
      r.fillShape(roundRect(cx + 0.17f * s, cy - 0.62f * s, 0.38f * s, 1.24f * s, 0.12f * s), c);
      break;
    case Icon::Menu:
      // Three bars, at -0.5 s, 0 and +0.5 s from the centre.
      for (int i = -1; i <= 1; ++i)
        r.fillShape(capsule(cx - 0.62f * s, cy + i * 0.5f * s, cx + 0.62f * s, cy + i * 0.5f * s, w * 1.1f), c);
      break;
    case Icon::Gear: {
      Shape g = circle(cx, cy, 0.6f * s);
      // Eight teeth, 45 degrees apart. Each is a trapezoid from radius 0.45 s, inside the 0.6 s
      // disc so that it joins it, out to 0.88 s; it narrows to 0.8 of its half width 0.17 s at the
      // tip.
      for (int i = 0; i < 8; ++i) {
        const float a = i * kPi / 4, ca = std::cos(a), sa = std::sin(a);
        const float t = 0.17f * s, in = 0.45f * s, out = 0.88f * s;
        g = unite(g, polygon({cx + ca * in - sa * t, cy + sa * in + ca * t, cx + ca * out - sa * t * 0.8f,
                              cy + sa * out + ca * t * 0.8f, cx + ca * out + sa * t * 0.8f, cy + sa * out - ca * t * 0.8f,
                              cx + ca * in + sa * t, cy + sa * in - ca * t}));
      }
      r.fillShape(subtract(g, circle(cx, cy, 0.26f * s)), c);
      break;
    }
    case Icon::Bulb: {
      // A hollow glass with its rays: an idea, never a keyhole.
      const float gy = cy - 0.12f * s, gr = 0.42f * s;
      // The glass is a circle with a tapering neck; the hollow is the same outline inset by about
      // 1.6 w, so subtracting it leaves a rim of roughly that thickness.
      const Shape glass = unite(circle(cx, gy, gr),
                                polygon({cx - 0.32f * s, gy + 0.2f * s, cx + 0.32f * s, gy + 0.2f * s, cx + 0.2f * s,
                                         cy + 0.52f * s, cx - 0.2f * s, cy + 0.52f * s}));
      const Shape hollow = unite(circle(cx, gy, gr - 1.6f * w),
                                 polygon({cx - 0.32f * s + 1.6f * w, gy + 0.2f * s, cx + 0.32f * s - 1.6f * w,
                                          gy + 0.2f * s, cx + 0.2f * s - 1.4f * w, cy + 0.52f * s - 1.2f * w,
                                          cx - 0.2f * s + 1.4f * w, cy + 0.52f * s - 1.2f * w}));
      r.fillShape(subtract(glass, hollow), c);
      r.fillShape(capsule(cx - 0.2f * s, cy + 0.72f * s, cx + 0.2f * s, cy + 0.72f * s, w), c);
      for (int i = 0; i < 5; ++i) {
        // Angles run from 1.1 pi to 1.9 pi, which with y growing downward puts the five rays over
        // the top half, from radius 0.66 s to 0.92 s around the glass centre.
        const float a = kPi + kPi * (i + 0.5f) / 5.0f;
        r.fillShape(capsule(cx + std::cos(a) * 0.66f * s, gy + std::sin(a) * 0.66f * s, cx + std::cos(a) * 0.92f * s,
                            gy + std::sin(a) * 0.92f * s, w * 0.8f),
                    c);
      }
      break;
    }
    case Icon::Shuffle: {
      const float x0 = cx - 0.85f * s, x1 = cx - 0.3f * s, x2 = cx + 0.25f * s, x3 = cx + 0.55f * s;
      const float y0 = cy - 0.5f * s, y1 = cy + 0.5f * s;
      r.fillShape(polyline({x0, y0, x1, y0, x2, y1, x3, y1}, w), c);
      r.fillShape(polyline({x0, y1, x1, y1, x2, y0, x3, y0}, w), c);
      // Both heads point right with their tips at 0.95 s; their bases at 0.45 s overlap the line
      // ends at x3 = 0.55 s.
      r.fillShape(head(cx + 0.95f * s, y0, 1, 0, 0.5f * s, 0.38f * s), c);
      r.fillShape(head(cx + 0.95f * s, y1, 1, 0, 0.5f * s, 0.38f * s), c);
      break;
    }
    case Icon::TileGrid:
      // Four squares of 0.7 s with gaps of 0.16 s, together spanning -0.78 s to +0.78 s.
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
          r.fillShape(roundRect(cx - 0.78f * s + i * 0.86f * s, cy - 0.78f * s + j * 0.86f * s, 0.7f * s, 0.7f * s,
                                0.15f * s),
                      c);
      break;
    case Icon::ArrowLeft: r.fillShape(arrow(cx, cy, s, -1, 0, w * 1.2f), c); break;
    case Icon::ArrowRight: r.fillShape(arrow(cx, cy, s, 1, 0, w * 1.2f), c); break;
    case Icon::ArrowUp: r.fillShape(arrow(cx, cy, s, 0, -1, w * 1.2f), c); break;
    case Icon::ArrowDown: r.fillShape(arrow(cx, cy, s, 0, 1, w * 1.2f), c); break;
    case Icon::Close:
      r.fillShape(capsule(cx - 0.55f * s, cy - 0.55f * s, cx + 0.55f * s, cy + 0.55f * s, w * 1.25f), c);
      r.fillShape(capsule(cx - 0.55f * s, cy + 0.55f * s, cx + 0.55f * s, cy - 0.55f * s, w * 1.25f), c);
      break;
    case Icon::Back: {
      // The arc runs from the top (-pi/2) around the right side to the bottom; its top, at cy -
      // 0.5 s, lines up with the prepended start point and the arrow head at the left.
      std::vector<float> pts = arc(cx + 0.05f * s, cy + 0.05f * s, 0.55f * s, -kPi / 2, kPi / 2, 16);
      pts.insert(pts.begin(), {cx - 0.45f * s, cy - 0.5f * s});
      pts.insert(pts.end(), {cx - 0.6f * s, cy + 0.6f * s});
      r.fillShape(polyline(pts, w * 1.1f), c);
      r.fillShape(head(cx - 0.92f * s, cy - 0.5f * s, -1, 0, 0.55f * s, 0.42f * s), c);
      break;
    }
    case Icon::Tick:
      r.fillShape(polyline({cx - 0.65f * s, cy + 0.0f * s, cx - 0.2f * s, cy + 0.5f * s, cx + 0.7f * s, cy - 0.55f * s},
                           w * 1.35f),
                  c);
      break;
    case Icon::House: {
      // The roof's base at -0.05 s overlaps the body's top at -0.2 s, so the union has no seam;
      // the door is cut through both.
      const Shape roof = polygon({cx, cy - 0.85f * s, cx + 0.85f * s, cy - 0.05f * s, cx - 0.85f * s, cy - 0.05f * s});
      const Shape body = rect(cx - 0.58f * s, cy - 0.2f * s, 1.16f * s, 0.95f * s);
      r.fillShape(subtract(unite(roof, body), rect(cx - 0.17f * s, cy + 0.25f * s, 0.34f * s, 0.5f * s)), c);
      break;
    }
    case Icon::Disk: {
      // A square with its top-right corner clipped; the two holes are the label and the shutter.
      const Shape body = polygon({cx - 0.75f * s, cy - 0.75f * s, cx + 0.45f * s, cy - 0.75f * s, cx + 0.75f * s,
                                  cy - 0.45f * s, cx + 0.75f * s, cy + 0.75f * s, cx - 0.75f * s, cy + 0.75f * s});
      const Shape holes = unite(rect(cx - 0.45f * s, cy - 0.75f * s + w * 1.2f, 0.75f * s, 0.4f * s),
                                rect(cx - 0.45f * s, cy + 0.1f * s, 0.9f * s, 0.5f * s));
      r.fillShape(subtract(body, holes), c);
      break;
    }
    case Icon::Play:
      r.fillShape(polygon({cx - 0.5f * s, cy - 0.7f * s, cx + 0.7f * s, cy, cx - 0.5f * s, cy + 0.7f * s}), c);
      break;
    case Icon::Globe:
      // The ring, the meridian ellipse and the equator all share a stroke of about 2 w.
      r.fillShape(ring(cx, cy, 0.8f * s, 0.8f * s - 2 * w), c);
      r.fillShape(subtract(ellipse(cx, cy, 0.38f * s, 0.8f * s), ellipse(cx, cy, 0.38f * s - 2 * w, 0.8f * s - 2 * w)),
                  c);
      r.fillShape(capsule(cx - 0.75f * s, cy, cx + 0.75f * s, cy, w), c);
      break;
    case Icon::Power:
      // The arc leaves a gap of 1.5 radians centred on the top, and the stem rises through that
      // gap.
      r.fillShape(polyline(arc(cx, cy + 0.08f * s, 0.62f * s, -kPi / 2 + 0.75f, 3 * kPi / 2 - 0.75f, 20), w * 1.2f), c);
      r.fillShape(capsule(cx, cy - 0.8f * s, cx, cy - 0.05f * s, w * 1.2f), c);
      break;
  }
}
