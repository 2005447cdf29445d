// Raster: the asset generator's drawing surface. A picture is painted here
// upright, in the landscape view the player sees, with floating-point
// premultiplied RGBA pixels and anti-aliased shapes; only at the end is it
// turned a quarter counter-clockwise into the game's portrait canvas and
// reduced to RGB565 (see PictureSet).
#pragma once

#include <functional>
#include <vector>

// A straight (not premultiplied) colour, channels 0..1.
struct Colour {
  float r = 0, g = 0, b = 0, a = 1;
};

// #RRGGBB as written in the art direction, with an optional opacity.
Colour hex(unsigned rgb, float alpha = 1.0f);
Colour mix(Colour a, Colour b, float t);   // t 0 gives a, 1 gives b
Colour shade(Colour c, float factor);      // factor < 1 darkens, > 1 lightens toward white
Colour withAlpha(Colour c, float alpha);

// A paint gives the colour at a point of the picture (pixel centres are at
// x + 0.5, y + 0.5).
using Paint = std::function<Colour(float x, float y)>;
Paint solid(Colour c);
// Linear gradient from c0 at (x0, y0) to c1 at (x1, y1), clamped.
Paint gradient(float x0, float y0, Colour c0, float x1, float y1, Colour c1);
// Vertical gradient through several stops (position, colour), stops sorted.
Paint verticalStops(std::vector<std::pair<float, Colour>> stops);

// A shape is an inside test; its coverage of a pixel is measured with a
// 4 x 4 grid of samples. Bounds limit the pixels examined.
struct Shape {
  float left = 0, top = 0, right = 0, bottom = 0;  // bounding box
  std::function<bool(float x, float y)> inside;
};
Shape rect(float x, float y, float w, float h);
Shape roundRect(float x, float y, float w, float h, float radius);
Shape ellipse(float cx, float cy, float rx, float ry);
Shape circle(float cx, float cy, float r);
Shape ring(float cx, float cy, float outer, float inner);
// A thick line with round ends.
Shape capsule(float x0, float y0, float x1, float y1, float halfWidth);
// A polygon (non-zero winding) through the points (x, y pairs).
Shape polygon(std::vector<float> points);
// A thick polyline with round joins.
Shape polyline(std::vector<float> points, float halfWidth);
Shape unite(Shape a, Shape b);
Shape subtract(Shape a, Shape b);
Shape intersect(Shape a, Shape b);
Shape translated(Shape s, float dx, float dy);

struct Pixel {
  float r = 0, g = 0, b = 0, a = 0;  // premultiplied
};

class Raster {
 public:
  Raster() = default;
  Raster(int width, int height);  // fully transparent

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return pixels_.empty(); }
  Pixel& at(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  const Pixel& at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  // The straight colour of a pixel (black where fully transparent).
  Colour colourAt(int x, int y) const;

  // Source-over of colour c with extra coverage (0..1) onto one pixel.
  void blendPixel(int x, int y, Colour c, float coverage);
  void fill(const Paint& paint);
  void fillShape(const Shape& shape, const Paint& paint);
  void fillShape(const Shape& shape, Colour c) { fillShape(shape, solid(c)); }
  // Replaces (not blends) every pixel inside the shape with transparency,
  // in proportion to its coverage: punches holes.
  void eraseShape(const Shape& shape);
  // Source-over of another raster at (x, y), with an overall opacity.
  void draw(const Raster& src, int x, int y, float opacity = 1.0f);
  // The same picture, each pixel's colour replaced by c and its opacity
  // multiplied by c.a: a silhouette for shadows and outlines.
  Raster tinted(Colour c) const;
  // Box blur of radius r (three passes approach a Gaussian).
  Raster blurred(int radius) const;
  // The part (x, y, w, h); outside the raster reads as transparent.
  Raster cropped(int x, int y, int w, int h) const;
  // Turned a quarter counter-clockwise: the landscape view into the
  // portrait canvas. Landscape pixel (X, Y) lands on canvas pixel
  // (Y, width - 1 - X), so the result is height x width.
  Raster turnedToCanvas() const;
  // The inverse: a canvas picture shown upright.
  Raster turnedToLandscape() const;
  // Box-filter reduction to w x h (each target pixel averages its area).
  Raster scaledDown(int w, int h) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Pixel> pixels_;  // width x height, row by row
};
