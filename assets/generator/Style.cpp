// Style: panels, buttons, ribbons and captions shared by all screens; see Style.h.
#include "Style.h"

#include "Icons.h"

#include <algorithm>
#include <cmath>

// The body's opaque parts are tinted deep blue at the given opacity, placed at (dx, dy) in a
// raster the size of the body, so anything moved past an edge is cut off, then blurred. Callers
// draw the body over the result at (0, 0).
Raster shadowOf(const Raster& body, int dx, int dy, int blur, float opacity) {
  Raster moved(body.width(), body.height());
  moved.draw(body.tinted(withAlpha(palette::deep, opacity)), dx, dy);
  return moved.blurred(blur);
}

// Three layers: the border fills the whole rounded box, an inset of 2 px takes a gradient from
// slightly lighter at the top to slightly darker at the bottom, and the 1 px band between the 2 px
// and 3 px insets gets a half-white line.
void drawPanelBody(Raster& r, Box b, float radius, Colour fill, Colour border) {
  r.fillShape(roundRect(b.x, b.y, b.w, b.h, radius), border);
  r.fillShape(roundRect(b.x + 2, b.y + 2, b.w - 4, b.h - 4, radius - 1.5f),
              gradient(0, b.y, shade(fill, 1.04f), 0, b.y + b.h, shade(fill, 0.95f)));
  // A faint inner line gives the edge a little depth.
  r.fillShape(subtract(roundRect(b.x + 2, b.y + 2, b.w - 4, b.h - 4, radius - 1.5f),
                       roundRect(b.x + 3, b.y + 3, b.w - 6, b.h - 6, radius - 2.0f)),
              withAlpha(hex(0xFFFFFF), 0.6f));
}

Raster panelPicture(int w, int h, float radius) {
  Raster body(w, h);
  // The body stops 4 px short of the right and bottom edges, which leaves room for the shadow's 2
  // px offset plus its 1 px blur. For example, w = 100 gives a body spanning x 1 to 97.
  drawPanelBody(body, Box{1, 1, static_cast<float>(w - 5), static_cast<float>(h - 5)}, radius);
  Raster out = shadowOf(body, 2, 2, 1, 0.55f);
  out.draw(body, 0, 0);
  return out;
}

// A 9 px band is left right and below for the shadow. For example, 31 x 31 gives a 22 x 22 body at
// (1, 1), the box closeButton passes by hand.
Box buttonBody(int w, int h) { return Box{1, 1, static_cast<float>(w - 9), static_cast<float>(h - 9)}; }

Raster buttonFace(int w, int h, bool pressed, const FacePainter& content, Box b) {
  Raster body(w, h);
  // b is a copy, so the caller's box is untouched. The content painter receives this shifted box,
  // so the content moves with the pressed face.
  if (pressed) b.x += 1, b.y += 1;
  // For a 22 x 22 body, 22 / 3 = 7.3, so the radius is capped at 6.
  const float radius = std::min(6.0f, std::min(b.w, b.h) / 3.0f);
  const Colour base = pressed ? palette::coral : palette::amber;
  const Colour edge = pressed ? hex(0x9E3D27) : hex(0xB5652C);
  body.fillShape(roundRect(b.x, b.y, b.w, b.h, radius), edge);
  const Shape inner = roundRect(b.x + 1, b.y + 1, b.w - 2, b.h - 2, radius - 1);
  if (pressed) {
    // Pushed in: darker at the top, as if the light now falls past its rim.
    body.fillShape(inner, gradient(0, b.y, shade(base, 0.82f), 0, b.y + b.h * 0.6f, base));
  } else {
    body.fillShape(inner, gradient(0, b.y, shade(base, 1.22f), 0, b.y + b.h, shade(base, 0.93f)));
    // Subtracting the inner shape moved 1.2 px down leaves only a thin sliver along its top edge,
    // which becomes the highlight.
    body.fillShape(subtract(inner, translated(inner, 0, 1.2f)), withAlpha(hex(0xFFFFFF), 0.55f));
  }
  if (content) content(body, b, pressed);
  // The pressed face casts a shorter, fainter shadow, so it looks closer to the surface.
  Raster out = pressed ? shadowOf(body, 1, 1, 1, 0.45f) : shadowOf(body, 2, 2, 1, 0.6f);
  out.draw(body, 0, 0);
  return out;
}

Raster buttonFace(int w, int h, bool pressed, const FacePainter& content) {
  return buttonFace(w, h, pressed, content, buttonBody(w, h));
}

// Each upright w x h face turns into an h x w canvas picture, so the pair is 2h wide. For example,
// 31 x 31 gives 62 x 31.
Raster buttonPicture(int w, int h, const FacePainter& content, Box body) {
  return sideBySideCanvas(buttonFace(w, h, false, content, body).turnedToCanvas(),
                          buttonFace(w, h, true, content, body).turnedToCanvas());
}

Raster buttonPicture(int w, int h, const FacePainter& content) {
  return buttonPicture(w, h, content, buttonBody(w, h));
}

Raster sideBySideCanvas(const Raster& normal, const Raster& pressed) {
  Raster out(normal.width() + pressed.width(), std::max(normal.height(), pressed.height()));
  out.draw(normal, 0, 0);
  out.draw(pressed, normal.width(), 0);
  return out;
}

// The size steps down by 0.5 from start and stops at the first size that fits. If none fits above
// 5, the loop ends at 5 or just below it without measuring, and that size is used anyway. The font
// is left set to the returned size, and callers measure and draw with it afterwards.
float fitSize(TextFont& font, const std::string& text, float maxWidth, float start, float widthScale) {
  float size = start;
  for (; size > 5.0f; size -= 0.5f) {
    font.setSize(size, widthScale);
    if (font.measure(text) <= maxWidth) break;
  }
  font.setSize(size, widthScale);
  return size;
}

void drawCaption(Raster& r, TextFont& font, const std::string& text, Box b, Colour c, float start,
                 float widthScale) {
  fitSize(font, text, b.w, start, widthScale);
  const int width = font.measure(text);
  const int cap = font.capHeight();
  // The baseline puts the middle of the capitals at the middle of the box. For example, y 3, h 29
  // and cap 9 give 3 + 19 = 22.
  const int x = static_cast<int>(std::lround(b.x + (b.w - width) / 2.0f));
  const int baseline = static_cast<int>(std::lround(b.y + (b.h + cap) / 2.0f));
  font.draw(r, x, baseline, text, c);
}

void drawOutlined(Raster& r, TextFont& font, int x, int baseline, const std::string& text, Colour fill,
                  Colour outline) {
  // The eight offset copies go into a scratch raster the size of r, so their overlaps can be
  // rewritten before anything reaches r.
  Raster ring(r.width(), r.height());
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (dx || dy) font.draw(ring, x + dx, baseline + dy, text, outline);
  // Overlapping strokes would add up; a union keeps the outline's own opacity.
  for (int y = 0; y < ring.height(); ++y)
    for (int xx = 0; xx < ring.width(); ++xx) {
      Pixel& p = ring.at(xx, y);
      if (p.a > 0) {
        const float a = std::min(1.0f, p.a);
        // Each touched pixel becomes the outline colour, premultiplied by its accumulated alpha
        // capped at 1.
        p = Pixel{outline.r * a, outline.g * a, outline.b * a, a};
      }
    }
  r.draw(ring, 0, 0);
  // The fill is drawn last, over the ring, so the outline shows only around the glyphs.
  font.draw(r, x, baseline, text, fill);
}

void drawSymbol(Raster& r, Kit& kit, uint32_t codepoint, int x, int y, int size) {
  r.draw(kit.emoji.render(codepoint, size), x, y);
}

Raster topRibbon(Kit& kit, int w, int h, const std::string& title, uint32_t symbol, float size) {
  Raster body(w, h);
  const float bh = static_cast<float>(h - 5);
  // The band starts 20 px left of the picture and 10 px above it, so only its bottom edge and
  // rounded right end show. That right end lies at w - 3, and its radius is half the visible
  // height.
  const Shape band = roundRect(-20, -10, static_cast<float>(w - 3) + 20, bh + 10, bh / 2 + 2);
  body.fillShape(band, gradient(0, 0, shade(palette::steel, 1.1f), 0, bh, shade(palette::steel, 0.8f)));
  body.fillShape(intersect(band, rect(-20, bh - 3, static_cast<float>(w) + 20, 1.2f)), withAlpha(palette::gold, 0.9f));
  int x = 6;
  if (symbol) {
    // For h = 27: bh = 22, s = 16, and the symbol's top is (22 - 3 - 16) / 2, truncated to 1. The
    // title then starts at x 6 + 16 + 5 = 27.
    const int s = static_cast<int>(bh) - 6;
    drawSymbol(body, kit, symbol, x, static_cast<int>((bh - 3 - s) / 2), s);
    x += s + 5;
  }
  fitSize(kit.bold, title, static_cast<float>(w - x - 12), size);
  // The capitals are centred in the part of the band above the gold line at bh - 3.
  const int baseline = static_cast<int>(std::lround((bh - 3 + kit.bold.capHeight()) / 2.0f));
  drawOutlined(body, kit.bold, x, baseline, title, palette::ivory, withAlpha(palette::deep, 0.55f));
  Raster out = shadowOf(body, 1, 2, 1, 0.55f);
  out.draw(body, 0, 0);
  return out;
}

Raster bottomRibbon(Kit& kit, int w, int h, const std::string& hint) {
  Raster body(w, h);
  const float top = 5.0f, bh = static_cast<float>(h) - top;
  // This band is the mirror of topRibbon's: it begins 5 px down and runs 10 px past the bottom
  // edge. The top 5 px stay free for the shadow, which is moved upward.
  const Shape band = roundRect(-20, top, static_cast<float>(w - 3) + 20, bh + 10, bh / 2 + 2);
  body.fillShape(band, gradient(0, top, shade(palette::steel, 1.05f), 0, top + bh, shade(palette::steel, 0.75f)));
  body.fillShape(intersect(band, rect(-20, top + 2, static_cast<float>(w) + 20, 1.2f)), withAlpha(palette::gold, 0.9f));
  fitSize(kit.condensed, hint, static_cast<float>(w - 22), 10.0f);
  const int baseline = static_cast<int>(std::lround(top + 2 + (bh - 2 + kit.condensed.capHeight()) / 2.0f));
  kit.condensed.draw(body, 8, baseline, hint, palette::ivory);
  Raster out = shadowOf(body, 1, -1, 1, 0.5f);
  out.draw(body, 0, 0);
  return out;
}

void drawDisplayWell(Raster& r, Box b) {
  r.fillShape(roundRect(b.x, b.y, b.w, b.h, 4), hex(0x0E1B2E));
  r.fillShape(roundRect(b.x + 1, b.y + 1, b.w - 2, b.h - 2, 3),
              gradient(0, b.y, hex(0x0F1E33), 0, b.y + b.h, hex(0x1F3A5C)));
  // The lower rim catches the light: the window looks sunk into the surface.
  r.fillShape(subtract(roundRect(b.x, b.y, b.w, b.h, 4), roundRect(b.x, b.y - 1, b.w, b.h, 4)),
              withAlpha(hex(0xFFFFFF), 0.35f));
}

void drawTitle(Raster& r, Kit& kit, const std::string& text, Box b, Colour c, float start) {
  fitSize(kit.bold, text, b.w, start);
  const int width = kit.bold.measure(text);
  const int x = static_cast<int>(std::lround(b.x + (b.w - width) / 2.0f));
  const int baseline = static_cast<int>(std::lround(b.y + (b.h + kit.bold.capHeight()) / 2.0f));
  // The white copy 1 px lower shows only below the coloured text, as a light lower edge.
  kit.bold.draw(r, x, baseline + 1, text, withAlpha(hex(0xFFFFFF), 0.8f));
  kit.bold.draw(r, x, baseline, text, c);
}

int drawParagraph(Raster& r, TextFont& font, int x, int y, int width, int lineHeight, const std::string& text,
                  Colour c) {
  std::string line, word;
  auto flush = [&](bool force) {
    if (!line.empty() || force) {
      font.draw(r, x, y, line, c);
      y += lineHeight;
      line.clear();
    }
  };
  size_t i = 0;
  // i runs one past the end, so the last word is placed without a trailing space. Runs of spaces
  // produce no empty words, so they collapse to a single gap.
  while (i <= text.size()) {
    if (i == text.size() || text[i] == ' ' || text[i] == '\n') {
      if (!word.empty()) {
        const std::string candidate = line.empty() ? word : line + " " + word;
        // A word that is too wide for an empty line is still set there alone, because words are
        // never split.
        if (font.measure(candidate) > width && !line.empty()) {
          flush(false);
          line = word;
        } else {
          line = candidate;
        }
        word.clear();
      }
      // A newline flushes even an empty line, so "\n\n" leaves a blank line.
      if (i < text.size() && text[i] == '\n') flush(true);
      ++i;
    } else {
      word += text[i++];
    }
  }
  flush(false);
  return y;
}

Raster glyphCell(TextFont& font, char32_t ch, int w, int h, float em, float widthScale, Colour fill,
                 const Colour* outline) {
  Raster cell(w, h);
  font.setSize(em, widthScale);
  int left = 0, top = 0;
  // Only top is used below. The horizontal position comes from the ink width, not from left.
  const Raster g = font.glyph(ch, fill, left, top);
  // A glyph with no ink, such as a space, yields an empty cell.
  if (g.empty()) return cell;
  // Centre the ink, not the advance: cells hold one glyph each. The first
  // column stays clear so that glyphs set side by side never touch.
  const int o = outline ? 1 : 0;
  // For w = 10, no outline and a glyph 7 wide: 1 + (9 - 7) / 2 = 2.
  const int x = 1 + o + (w - 1 - 2 * o - g.width()) / 2;
  // Upright on a common baseline that centres the capitals, so "." and "_"
  // sit low as in text; kept inside the cell.
  const int baseline = (h + font.capHeight()) / 2;
  // The max keeps the clamp's range valid when the glyph is taller than the cell. In that case it
  // sits at y = o.
  const int y = std::clamp(baseline - top, o, std::max(o, h - o - g.height()));
  if (outline) {
    Raster ring(w, h);
    const Raster shadow = g.tinted(*outline);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (dx || dy) ring.draw(shadow, x + dx, y + dy);
    for (int yy = 0; yy < h; ++yy)
      for (int xx = 0; xx < w; ++xx) {
        Pixel& p = ring.at(xx, yy);
        if (p.a > 0) {
          // Scaling by 1.6 strengthens the faint anti-aliased edges of the ring. Alpha is capped
          // at 1.
          const float a = std::min(1.0f, p.a * 1.6f);
          p = Pixel{outline->r * a, outline->g * a, outline->b * a, a};
        }
      }
    cell.draw(ring, 0, 0);
  }
  cell.draw(g, x, y);
  return cell;
}

float captionRoom(int w, int h, bool withMark) {
  const Box b = buttonBody(w, h);
  const float mark = withMark ? b.h * 0.72f : 0.0f;
  // This repeats captionButton's own layout: a mark of 0.72 times the body height, a 5 px gap and
  // 10 px of margin. For 133 x 29, that is 124 - 14.4 - 5 - 10 = 94.6 px. Both must change
  // together, or the group size will not match what each button actually fits.
  return b.w - mark - (withMark ? 5.0f : 0.0f) - 10;
}

float commonCaptionSize(Kit& kit, const std::vector<CaptionFit>& group, float size) {
  for (const CaptionFit& c : group)
    size = std::min(size, fitSize(kit.bold, c.caption, captionRoom(c.width, c.height, c.withMark), size));
  return size;
}

Raster captionButton(Kit& kit, int w, int h, const std::string& caption, int icon, char32_t symbol, float size) {
  // The painter runs once per face and refits the caption each time. The pressed face's box
  // differs only in position, so both faces get the same size.
  return buttonPicture(w, h, [&kit, caption, icon, symbol, size](Raster& r, Box b, bool) {
    const float mark = (icon >= 0 || symbol) ? b.h * 0.72f : 0.0f;
    const float gap = mark > 0 ? 5.0f : 0.0f;
    fitSize(kit.bold, caption, b.w - mark - gap - 10, size);
    const int tw = kit.bold.measure(caption);
    // x0 centres the mark, the gap and the text together within the body.
    const float x0 = b.x + (b.w - (mark + gap + tw)) / 2;
    if (icon >= 0) drawIcon(r, static_cast<Icon>(icon), x0 + mark / 2, b.y + b.h / 2, mark * 0.85f, palette::ink);
    if (symbol) {
      const int s = static_cast<int>(mark);
      drawSymbol(r, kit, symbol, static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(b.y + (b.h - s) / 2)), s);
    }
    kit.bold.draw(r, static_cast<int>(std::lround(x0 + mark + gap)),
                  static_cast<int>(std::lround(b.y + (b.h + kit.bold.capHeight()) / 2)), caption, palette::ink);
  });
}

Raster iconButtonPicture(int w, int h, int icon) {
  return buttonPicture(w, h, [icon](Raster& r, Box b, bool) {
    // The icon takes 60% of the body's shorter side. For 31 x 31, that is 22 × 0.6 = 13.2 px.
    drawIcon(r, static_cast<Icon>(icon), b.x + b.w / 2, b.y + b.h / 2, std::min(b.w, b.h) * 0.6f, palette::ink);
  });
}
