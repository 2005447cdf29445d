// NameDisplay: the name-entry screen's display of the name typed so far,
// drawn letter by letter from the large letter font (picture 602). It keeps
// the typed keys, not text: the text is built only when the name is stored.
#pragma once

#include <cstdint>
#include <string_view>

#include "media/Image.h"
#include "ui/SlideImage.h"

class NameDisplay : public SlideImage {
 public:
  static constexpr int kMaxKeys = 8;

  // Takes only its motion window; picture 609 / 610 enters from the left edge.
  NameDisplay(Media media, int32_t firstFrame, int32_t lastFrame);
  ~NameDisplay() override;

  // The display, then the typed letters stacked upward from y 221.
  void draw(Canvas& canvas) override;

  // A ninth key is ignored.
  void appendKey(int32_t column, int32_t row);
  // The keys that type `name` (its first eight characters of the keypad's),
  // offered: the next letter key replaces them all, Backspace edits them.
  void setName(std::u16string_view name);
  // Nothing to delete: nothing changes.
  void deleteLastKey();
  // Builds nameText from the typed keys; empty when none were typed.
  const char16_t* buildNameText();

  int32_t keyCount() const { return keyCount_; }
  int32_t keyColumn(int i) const { return keyCells_[i][0]; }
  int32_t keyRow(int i) const { return keyCells_[i][1]; }
  const char16_t* nameText() const { return nameText_; }

  // The character of a letter key: "A" + 10 column + (9 - row), "_" or "."; 0 for delete and OK.
  static char16_t keyCharacter(int32_t column, int32_t row);

 private:
  int32_t keyCount_ = 0;              // keys typed, 0..8
  bool offered_ = false;              // the keys are the offered name, untouched yet
  char16_t nameText_[10] = {};        // the name as text, filled when stored
  int32_t keyCells_[kMaxKeys][2] = {};  // (column, row) of each typed key, in typing order
  Image letterFont_;                  // picture 602: cells of 20 x 20 at (20 column, 20 row)
};
