// libFuzzer harness for the kelo.dat reader and pictures: any bytes are
// read as kelo.dat, from memory through the reader's own code; every entry
// becomes a picture, is reloaded, and is drawn every way the canvas can
// draw it, including as a digit strip. Nothing may read or write out of
// bounds, and an entry never unpacks to more than it announces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "media/Canvas.h"
#include "media/Image.h"
#include "media/NumberImage.h"
#include "media/VexomZip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Canvas canvas(0, 0);
  const VexomZip zip(std::span<const uint8_t>(data, size));
  // Positions taken from the input so clipping is exercised too.
  const auto at = [&](size_t i) { return size ? static_cast<int8_t>(data[i % size]) * 4 : 0; };
  Image previous;
  for (size_t i = 0; i < zip.directory().size(); ++i) {
    const DirectoryEntry& entry = zip.directory()[i];
    if (zip.readEntry(entry).size() > 2ull * entry.unpackedUnits) std::abort();
    const Image picture(entry.id, &zip);
    const Fixed x = toFixed(at(i)), y = toFixed(at(i + 1));
    canvas.blit(x, y, 0, 0, &picture, 0, 0, kNoKey);
    canvas.blit(x, y, 0, 0, &picture, 0, 0, kBlueKey);
    canvas.blitAlpha(x, y, 0, 0, &picture, 0, 0, 16, kBlueKey);
    canvas.blitMasked(x, y, 0, 0, &picture, &picture, 0, 0);
    canvas.blitMasked(x, y, 0, 0, &picture, &previous, 0, 0);
    canvas.blit(x, y, toFixed(picture.width() / 2 + 1), toFixed(picture.height() / 2 + 1), &picture,
                toFixed(picture.width() / 3), toFixed(picture.height() / 3), kNoKey);
    // Reloading switches to another entry's picture, damaged or not.
    previous.reload(zip.directory()[(i + 1) % zip.directory().size()].id, &zip);
    NumberImage number(entry.id, &zip, static_cast<int>(i % 3));
    number.setValue(at(i + 2) * 1000 + at(i + 3));
    canvas.drawNumber(x, y, &number, kBlueKey, static_cast<int>(i % 4));
  }
  return 0;
}
