// TextFont: DejaVu text through FreeType; see TextFont.h.
#include "TextFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

// Reads each lead byte to learn how many continuation bytes follow, then builds the code point six
// bits at a time. For example, the bytes C3 A9 give (0x03 << 6) | 0x29 = 0xE9.
std::u32string decodeUtf8(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // Below 0x80 is one byte; a 110 prefix means one more byte, 1110 two and 11110 three. Any
    // other byte, or a sequence cut short by the end of the string, gives -1 and is skipped one
    // byte at a time.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= s.size()) {
      ++i;
      continue;
    }
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1f) : extra == 2 ? (c & 0x0f) : (c & 0x07);
    bool good = true;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      // A bad continuation byte drops the whole sequence, but its bytes are still consumed.
      if ((d >> 6) != 2) good = false;
      cp = (cp << 6) | (d & 0x3f);
    }
    i += 1 + extra;
    if (good) out.push_back(cp);
  }
  return out;
}

TextFont::TextFont(const std::filesystem::path& file) {
  // When either init fails, face_ stays null, so ok() is false and every method returns at its
  // face_ check.
  if (FT_Init_FreeType(&library_) != 0) {
    library_ = nullptr;
    return;
  }
  if (FT_New_Face(library_, file.string().c_str(), 0, &face_) != 0) face_ = nullptr;
}

TextFont::~TextFont() {
  if (face_) FT_Done_Face(face_);
  if (library_) FT_Done_FreeType(library_);
}

void TextFont::setSize(float emPixels, float widthScale) {
  if (!face_) return;
  // FreeType sizes are 26.6 fixed point, with 64 units to a pixel, and at 72 dpi points equal
  // pixels. For example, 9.5 px with widthScale 0.8 gives a width of lround(486.4) = 486 and a
  // height of 608.
  FT_Set_Char_Size(face_, static_cast<FT_F26Dot6>(std::lround(emPixels * widthScale * 64)),
                   static_cast<FT_F26Dot6>(std::lround(emPixels * 64)), 72, 72);
}

int TextFont::ascent() const { return face_ ? static_cast<int>(face_->size->metrics.ascender >> 6) : 0; }
int TextFont::descent() const { return face_ ? static_cast<int>(-(face_->size->metrics.descender >> 6)) : 0; }

int TextFont::capHeight() const {
  if (!face_) return 0;
  if (FT_Load_Char(face_, 'H', FT_LOAD_DEFAULT) != 0) return 0;
  // Adding 32 before the shift rounds the 26.6 value to the nearest pixel.
  return static_cast<int>((face_->glyph->metrics.horiBearingY + 32) >> 6);
}

// Sums kerning and advances in 26.6 units and rounds once at the end, as draw does, so the two
// agree. A total of 1000 units gives (1000 + 32) >> 6 = 15 px.
int TextFont::measure(const std::string& utf8) const {
  if (!face_) return 0;
  long pen = 0;
  FT_UInt previous = 0;
  for (char32_t cp : decodeUtf8(utf8)) {
    const FT_UInt index = FT_Get_Char_Index(face_, cp);
    if (previous && index && FT_HAS_KERNING(face_)) {
      FT_Vector k;
      if (FT_Get_Kerning(face_, previous, index, FT_KERNING_DEFAULT, &k) == 0) pen += k.x;
    }
    if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT) == 0) pen += face_->glyph->advance.x;
    previous = index;
  }
  return static_cast<int>((pen + 32) >> 6);
}

Raster TextFont::glyph(uint32_t codepoint, Colour c, int& left, int& top) const {
  left = top = 0;
  if (!face_) return Raster();
  const FT_UInt index = FT_Get_Char_Index(face_, codepoint);
  if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT) != 0) return Raster();
  if (FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) != 0) return Raster();
  const FT_Bitmap& bm = face_->glyph->bitmap;
  Raster out(static_cast<int>(bm.width), static_cast<int>(bm.rows));
  for (unsigned y = 0; y < bm.rows; ++y)
    for (unsigned x = 0; x < bm.width; ++x) {
      const float cov = bm.buffer[y * bm.pitch + x] / 255.0f;
      const float a = cov * c.a;
      // Premultiplied: the colour is scaled by the alpha, and that alpha is coverage times c.a.
      out.at(x, y) = Pixel{c.r * a, c.g * a, c.b * a, a};
    }
  left = face_->glyph->bitmap_left;
  top = face_->glyph->bitmap_top;
  return out;
}

int TextFont::draw(Raster& target, int x, int baseline, const std::string& utf8, const Paint& paint) const {
  if (!face_) return x;
  // The pen stays fractional in 26.6 units, while each glyph's origin is rounded to a whole pixel.
  long pen = static_cast<long>(x) * 64;
  FT_UInt previous = 0;
  for (char32_t cp : decodeUtf8(utf8)) {
    const FT_UInt index = FT_Get_Char_Index(face_, cp);
    if (previous && index && FT_HAS_KERNING(face_)) {
      FT_Vector k;
      if (FT_Get_Kerning(face_, previous, index, FT_KERNING_DEFAULT, &k) == 0) pen += k.x;
    }
    previous = index;
    // A glyph that fails to load adds no advance, but a glyph that fails only to render still
    // advances the pen.
    if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT) != 0) continue;
    const long advance = face_->glyph->advance.x;
    if (FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) == 0) {
      const FT_Bitmap& bm = face_->glyph->bitmap;
      const int ox = static_cast<int>((pen + 32) >> 6) + face_->glyph->bitmap_left;
      const int oy = baseline - face_->glyph->bitmap_top;
      for (unsigned y = 0; y < bm.rows; ++y)
        for (unsigned gx = 0; gx < bm.width; ++gx) {
          const float cov = bm.buffer[y * bm.pitch + gx] / 255.0f;
          if (cov <= 0) continue;
          const int px = ox + static_cast<int>(gx), py = oy + static_cast<int>(y);
          // The paint is sampled at the pixel centre and blended with the glyph's coverage as its
          // weight.
          target.blendPixel(px, py, paint(px + 0.5f, py + 0.5f), cov);
        }
    }
    pen += advance;
  }
  return static_cast<int>((pen + 32) >> 6);
}

void TextFont::drawCentred(Raster& target, int cx, int baseline, const std::string& utf8, Colour c) const {
  // Integer halving truncates, so a 41 px text centred on 100 starts at x 80.
  draw(target, cx - measure(utf8) / 2, baseline, utf8, c);
}
