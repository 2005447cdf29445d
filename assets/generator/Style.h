// Style: the one palette and the shared pieces of kelo's visual language —
// panels, two-face buttons, ribbons, fitted captions — used by every
// screen's pictures so that all seven screens look of a piece. Everything
// here paints upright, in the landscape view.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "EmojiFont.h"
#include "Raster.h"
#include "TextFont.h"

// A calm evening garden: deep blue-green night, warm ivory, amber and coral.
namespace palette {
inline const Colour night = hex(0x1D3557);      // background, top; ink on light
inline const Colour dusk = hex(0x274C77);       // background, bottom
inline const Colour deep = hex(0x13243D);       // shadows and outlines
inline const Colour ivory = hex(0xF1FAEE);      // panels; captions on dark
inline const Colour steel = hex(0x457B9D);      // panel borders, ribbons
inline const Colour amber = hex(0xF4A261);      // buttons
inline const Colour coral = hex(0xE76F51);      // pressed buttons
inline const Colour teal = hex(0x2A9D8F);       // time bar full, accents
inline const Colour gold = hex(0xE9C46A);       // highlights, time bar middle
inline const Colour red = hex(0xE63946);        // time bar low, warnings
inline const Colour tileFace = hex(0xF5EEDC);   // tile faces
inline const Colour ink = hex(0x1D3557);        // text on light
inline const Colour softInk = hex(0x3D5A80);    // secondary text on light
}  // namespace palette

// The fonts every picture draws with.
struct Kit {
  TextFont& bold;       // DejaVu Sans Bold: captions, headings
  TextFont& condensed;  // DejaVu Sans Condensed Bold: page text, tight cells
  TextFont& book;       // DejaVu Sans: small body text
  EmojiFont& emoji;     // Noto Color Emoji: symbols
};

// A rectangle in pixels.
struct Box {
  float x = 0, y = 0, w = 0, h = 0;
};

// A soft shadow of everything opaque in `body`, moved by (dx, dy).
Raster shadowOf(const Raster& body, int dx, int dy, int blur, float opacity);

// An ivory panel with a steel border and a soft drop shadow, filling a
// picture of w x h (the shadow takes the last few pixels right and below).
Raster panelPicture(int w, int h, float radius = 7.0f);
// The panel body alone (no shadow) in the box.
void drawPanelBody(Raster& r, Box b, float radius = 7.0f, Colour fill = palette::ivory,
                   Colour border = palette::steel);
// The body of a button for a picture of w x h: it fills the part the pen
// can hit (all but a 9 pixel band right and below), the rest is shadow.
Box buttonBody(int w, int h);
// One face of a button: amber, or coral and pushed 1 px when pressed, with
// its content painted by `content` into the body box it is given.
using FacePainter = std::function<void(Raster& r, Box body, bool pressed)>;
Raster buttonFace(int w, int h, bool pressed, const FacePainter& content, Box body);
Raster buttonFace(int w, int h, bool pressed, const FacePainter& content);
// Both faces in the canvas, side by side (normal, pressed).
Raster buttonPicture(int w, int h, const FacePainter& content);
// Two canvas pictures side by side (normal face at x 0, pressed at its width).
Raster sideBySideCanvas(const Raster& normal, const Raster& pressed);
Raster buttonPicture(int w, int h, const FacePainter& content, Box body);

// Largest em size not above `start` at which the text fits `maxWidth`.
float fitSize(TextFont& font, const std::string& text, float maxWidth, float start, float widthScale = 1.0f);
// A caption centred in the box (both ways, by cap height), fitted.
void drawCaption(Raster& r, TextFont& font, const std::string& text, Box b, Colour c, float start,
                 float widthScale = 1.0f);
// Text with a one-pixel outline all round (for digits and titles on any ground).
void drawOutlined(Raster& r, TextFont& font, int x, int baseline, const std::string& text, Colour fill,
                  Colour outline);

// Decorative ribbons shared by the menu screens: a steel band along the top
// edge (title) or the bottom edge (hint), open toward the left screen edge.
Raster topRibbon(Kit& kit, int w, int h, const std::string& title, uint32_t symbol, float size = 13.0f);
Raster bottomRibbon(Kit& kit, int w, int h, const std::string& hint);

// A colour symbol of `size` pixels drawn at (x, y).
void drawSymbol(Raster& r, Kit& kit, uint32_t codepoint, int x, int y, int size);

// A dark, sunken display window: where numbers are drawn by the game.
void drawDisplayWell(Raster& r, Box b);
// A title with a soft light outline, centred in the box, fitted.
void drawTitle(Raster& r, Kit& kit, const std::string& text, Box b, Colour c, float start);
// Paragraph text wrapped to `width`, starting with its first baseline at y;
// returns the baseline after the last line. `lineHeight` in pixels.
int drawParagraph(Raster& r, TextFont& font, int x, int y, int width, int lineHeight, const std::string& text,
                  Colour c);
// One character drawn into a cell raster (w x h), centred by its ink in all
// but the first column (kept clear as the gap to the previous glyph), with
// an optional outline; used for digit and letter strips.
Raster glyphCell(TextFont& font, char32_t ch, int w, int h, float em, float widthScale, Colour fill,
                 const Colour* outline);

// A caption button (landscape w x h, two faces turned into the canvas):
// an optional icon, or an optional colour symbol, then the caption.
// The caption is fitted from `size` down.
Raster captionButton(Kit& kit, int w, int h, const std::string& caption, int icon = -1, char32_t symbol = 0,
                     float size = 12.5f);
// The room a caption button of w x h leaves for its caption.
float captionRoom(int w, int h, bool withMark);
// The largest size, from `size` down, at which every caption of a group of
// buttons fits its own button: one group, one type size.
struct CaptionFit {
  std::string caption;
  int width, height;
  bool withMark;
};
float commonCaptionSize(Kit& kit, const std::vector<CaptionFit>& group, float size = 12.5f);
// A round-cornered small icon button of w x h upright (31 x 31 and the like).
Raster iconButtonPicture(int w, int h, int icon);
