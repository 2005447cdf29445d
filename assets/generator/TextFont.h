// TextFont: one face of the DejaVu family through FreeType, hinted for the
// small sizes of the handheld, drawing UTF-8 text into a Raster with any
// paint. Glyphs land on whole pixels so captions stay crisp when turned.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "Raster.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

class TextFont {
 public:
  explicit TextFont(const std::filesystem::path& file);
  ~TextFont();
  TextFont(const TextFont&) = delete;
  TextFont& operator=(const TextFont&) = delete;

  bool ok() const { return face_ != nullptr; }
  // Em size in pixels; widthScale < 1 narrows the glyphs (non-square size).
  void setSize(float emPixels, float widthScale = 1.0f);
  // Advance width of the text in whole pixels, kerning included.
  int measure(const std::string& utf8) const;
  int ascent() const;      // pixels above the baseline of the tallest glyphs
  int descent() const;     // pixels below it (positive)
  int capHeight() const;   // height of "H"
  // Draws the text with its baseline at y, starting at x; returns the end x.
  int draw(Raster& target, int x, int baseline, const std::string& utf8, const Paint& paint) const;
  int draw(Raster& target, int x, int baseline, const std::string& utf8, Colour c) const {
    return draw(target, x, baseline, utf8, solid(c));
  }
  // Centred on cx.
  void drawCentred(Raster& target, int cx, int baseline, const std::string& utf8, Colour c) const;
  // The coverage of one glyph as a raster of colour c, with the pen offset of
  // its top-left corner from (pen x, baseline).
  Raster glyph(uint32_t codepoint, Colour c, int& left, int& top) const;

 private:
  FT_LibraryRec_* library_ = nullptr;
  FT_FaceRec_* face_ = nullptr;  // null when the font could not be opened
};

// UTF-8 to code points (malformed bytes are skipped).
std::u32string decodeUtf8(const std::string& utf8);
