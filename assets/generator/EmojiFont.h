// EmojiFont: the colour symbols of Noto Color Emoji through FreeType. The
// font holds bitmaps of one large size only, so each symbol is loaded at
// that size and box-filtered down to the few pixels of a tile.
#pragma once

#include <cstdint>
#include <filesystem>

#include "Raster.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

class EmojiFont {
 public:
  explicit EmojiFont(const std::filesystem::path& file);
  ~EmojiFont();
  EmojiFont(const EmojiFont&) = delete;
  EmojiFont& operator=(const EmojiFont&) = delete;

  bool ok() const { return face_ != nullptr; }
  bool has(uint32_t codepoint) const;
  // The symbol cut to its visible part and scaled (aspect kept) to fit a
  // box of size x size pixels, centred in a raster of that size. Empty
  // raster when the font lacks the symbol.
  Raster render(uint32_t codepoint, int size) const;
  // The symbol at the font's own size, cut to its visible part.
  Raster full(uint32_t codepoint) const;

 private:
  FT_LibraryRec_* library_ = nullptr;
  FT_FaceRec_* face_ = nullptr;  // null when the font could not be opened
};
