// EmojiFont: colour symbols box-filtered to tile size; see EmojiFont.h.
#include "EmojiFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

// On any FreeType failure the matching pointer is set back to null, so the destructor frees only
// what was created and ok() reports false.
EmojiFont::EmojiFont(const std::filesystem::path& file) {
  if (FT_Init_FreeType(&library_) != 0) {
    library_ = nullptr;
    return;
  }
  if (FT_New_Face(library_, file.string().c_str(), 0, &face_) != 0) {
    face_ = nullptr;
    return;
  }
  // A bitmap-only colour font: pick its (only) strike.
  if (face_->num_fixed_sizes < 1 || FT_Select_Size(face_, 0) != 0) {
    FT_Done_Face(face_);
    face_ = nullptr;
  }
}

EmojiFont::~EmojiFont() {
  if (face_) FT_Done_Face(face_);
  if (library_) FT_Done_FreeType(library_);
}

bool EmojiFont::has(uint32_t codepoint) const { return face_ && FT_Get_Char_Index(face_, codepoint) != 0; }

Raster EmojiFont::full(uint32_t codepoint) const {
  if (!has(codepoint)) return Raster();
  const FT_UInt index = FT_Get_Char_Index(face_, codepoint);
  if (FT_Load_Glyph(face_, index, FT_LOAD_COLOR) != 0) return Raster();
  // Glyphs from a colour strike arrive as bitmaps already; only an outline glyph is rendered, and
  // the BGRA check below then rejects anything that is not a colour bitmap.
  if (face_->glyph->format != FT_GLYPH_FORMAT_BITMAP &&
      FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) != 0)
    return Raster();
  const FT_Bitmap& bm = face_->glyph->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_BGRA) return Raster();
  // Visible bounds.
  int x0 = static_cast<int>(bm.width), y0 = static_cast<int>(bm.rows), x1 = -1, y1 = -1;
  for (unsigned y = 0; y < bm.rows; ++y)
    for (unsigned x = 0; x < bm.width; ++x)
      if (bm.buffer[y * bm.pitch + x * 4 + 3] > 8) {
        x0 = std::min<int>(x0, x), y0 = std::min<int>(y0, y);
        x1 = std::max<int>(x1, x), y1 = std::max<int>(y1, y);
      }
  if (x1 < 0) return Raster();
  Raster out(x1 - x0 + 1, y1 - y0 + 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      // Rows are stepped by pitch rather than width; the channels are reordered from BGRA to RGBA
      // and scaled to 0..1 as stored.
      const unsigned char* p = bm.buffer + y * bm.pitch + x * 4;  // premultiplied BGRA
      out.at(x - x0, y - y0) = Pixel{p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, p[3] / 255.0f};
    }
  return out;
}

Raster EmojiFont::render(uint32_t codepoint, int size) const {
  const Raster big = full(codepoint);
  if (big.empty()) return Raster();
  // Example: a 136 x 128 cut at size 16 gives scale 16/136, so w = 16 and h = lround(15.06) = 15,
  // drawn at (0, 0); max(1, ...) keeps a very thin symbol one pixel wide.
  const float scale = static_cast<float>(size) / std::max(big.width(), big.height());
  const int w = std::max(1, static_cast<int>(std::lround(big.width() * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(big.height() * scale)));
  Raster out(size, size);
  out.draw(big.scaledDown(w, h), (size - w) / 2, (size - h) / 2);
  return out;
}
