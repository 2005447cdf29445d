// NameDisplay: see NameDisplay.h.
#include "screens/NameDisplay.h"

#include "media/Canvas.h"

// The display enters from x -49 and rests at x 44, 49 by 204 pixels.
NameDisplay::NameDisplay(Media media, int32_t firstFrame, int32_t lastFrame)
    : SlideImage(media, toFixed(-49), toFixed(56), toFixed(-49), toFixed(56), toFixed(44), toFixed(56), toFixed(49),
                 toFixed(204), firstFrame, lastFrame, 609, 610),
      letterFont_(602, media) {}

NameDisplay::~NameDisplay() = default;

void NameDisplay::draw(Canvas& canvas) {
  SlideImage::draw(canvas);
  // The letters ride along with the display: the first at the bottom.
  for (int i = 0; i < keyCount_; ++i) {
    // Letter i sits at y 221 - 20i, so the first is at 221 and the eighth at 81. Its x follows the
    // display's current x, so the letters slide with it.
    canvas.blit(x_ + toFixed(11), toFixed(221 - 20 * i), toFixed(20), toFixed(20), &letterFont_,
                toFixed(20 * keyCells_[i][0]), toFixed(20 * keyCells_[i][1]), kBlueKey);
  }
}

void NameDisplay::appendKey(int32_t column, int32_t row) {
  // The offered name stands as if selected: the first letter typed
  // replaces it, as in a text field on the desktop.
  if (offered_) keyCount_ = 0;
  // Cleared on every key, so only the first key after an offer replaces the name; later keys
  // append.
  offered_ = false;
  if (keyCount_ >= kMaxKeys) return;
  keyCells_[keyCount_][0] = column;
  keyCells_[keyCount_][1] = row;
  ++keyCount_;
}

void NameDisplay::setName(std::u16string_view name) {
  keyCount_ = 0;
  offered_ = false;
  for (const char16_t c : name) {
    // For example, "M" (12) gives column 1 and row 9 - 2 = 7, and keyCharacter maps (1, 7) back to
    // "A" + 10 + 2. Other characters are skipped, and keys past the eighth are dropped.
    if (c >= u'A' && c <= u'Z') appendKey((c - u'A') / 10, 9 - (c - u'A') % 10);
    else if (c == u'_') appendKey(2, 3);
    else if (c == u'.') appendKey(2, 2);
  }
  // Set only after the loop, so appendKey above does not keep resetting the count.
  offered_ = keyCount_ > 0;
}

void NameDisplay::deleteLastKey() {
  offered_ = false;
  if (keyCount_ > 0) --keyCount_;
}

char16_t NameDisplay::keyCharacter(int32_t column, int32_t row) {
  if (column == 2 && row == 3) return u'_';
  if (column == 2 && row == 2) return u'.';
  // Column 2, rows 0 and 1 are OK and delete; they give 0, as do cells outside the field.
  if (column < 0 || column > 2 || row < 0 || row > 9 || (column == 2 && row < 2)) return 0;
  return static_cast<char16_t>(u'A' + 10 * column + (9 - row));
}

const char16_t* NameDisplay::buildNameText() {
  int length = 0;
  for (int i = 0; i < keyCount_; ++i) {
    char16_t c = keyCharacter(keyCells_[i][0], keyCells_[i][1]);
    // Keys giving 0 are skipped. At most eight characters are written, so index 9 is always zero.
    if (c != 0) nameText_[length++] = c;
  }
  for (int i = length; i < 10; ++i) nameText_[i] = 0;
  return nameText_;
}
