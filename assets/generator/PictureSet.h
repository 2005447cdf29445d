// PictureSet: the pictures of kelo.dat as they are made, by id. Takes
// rasters already turned into the portrait canvas and reduces them to
// RGB565 in one of three finishes: opaque, keyed (pure blue where
// transparent) or masked (colours plus a separate opacity picture whose
// blue channel is the opacity 0..31).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Raster.h"
#include "media/ArchiveWriter.h"

// The transparent key of every picture, and the nearest colour that is
// shown in its place when a visible pixel would come out as the key.
constexpr uint16_t kKeyPixel = 0x001F;
constexpr uint16_t kNudgedKeyPixel = 0x003F;

// RGB565 of a straight colour; dithered with a 4 x 4 ordered pattern
// (fixed by the pixel position) when asked, so gradients do not band.
uint16_t toPixel565(Colour c, int x, int y, bool dither);

class PictureSet {
 public:
  // Every pixel, composited over the matte colour.
  void addOpaque(uint16_t id, const Raster& canvas, Colour matte, bool dither = false);
  // Pixels under `threshold` opacity become the key; the rest are
  // composited over the matte (the colour the picture is expected to lie
  // on), which softens their edges.
  void addKeyed(uint16_t id, const Raster& canvas, Colour matte, float threshold = 0.5f);
  // The picture's colours (key where fully transparent); with a mask id,
  // also its mask.
  void addMasked(uint16_t id, int maskId, const Raster& canvas);
  // Only the mask of a raster's opacity.
  void addMask(uint16_t id, const Raster& canvas);

  bool has(uint16_t id) const { return pictures_.count(id) != 0; }
  const ArchivePicture* find(uint16_t id) const;
  // In id order: the order kelo.dat is written in.
  std::vector<ArchivePicture> pictures() const;

 private:
  void put(uint16_t id, const Raster& canvas, std::vector<uint16_t> pixels);
  std::map<uint16_t, ArchivePicture> pictures_;
};
