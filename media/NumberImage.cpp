// NumberImage: a number drawn from a digit strip; see NumberImage.h.
#include "media/NumberImage.h"

#include "media/Media.h"

NumberImage::NumberImage(uint32_t pictureId, const VexomZip* reader, int vertical)
    : NumberImage(pictureId, Media{nullptr, reader}, vertical) {}

NumberImage::NumberImage(uint32_t pictureId, const Media& media, int vertical)
    : picture_(pictureId, media), vertical_(vertical) {
  cellWidth_ = picture_.width() / 10;
  cellHeight_ = picture_.height();
}

void NumberImage::setValue(int v) {
  value_ = v;
  digitCount_ = 0;
  // Written in decimal, the minus sign dropped: only the digits are drawn.
  int64_t magnitude = v < 0 ? -static_cast<int64_t>(v) : v;
  std::array<int32_t, 12> reversed{};
  int n = 0;
  do {
    reversed[n++] = static_cast<int32_t>(magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  for (int i = 0; i < n; ++i) digits_[i] = reversed[n - 1 - i];
  digitCount_ = n;
}
