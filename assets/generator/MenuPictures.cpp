// The main menu's pictures (5xx): four caption buttons hanging from the
// right edge, the three difficulties, the quit button and the two ribbons.
#include "Icons.h"
#include "Pictures.h"

void addMenuPictures(PictureSet& set, Kit& kit) {
  // Upright the buttons are as long as their canvas height and 30 high; all
  // captions of the menu share one size.
  const float size = commonCaptionSize(kit, {{"PLAY", 87, 30, true}, {"PICTURES", 99, 30, true},
                                             {"GUIDE", 118, 30, true}, {"HIGH SCORES", 141, 30, true},
                                             {"EASY", 87, 30, true}, {"NORMAL", 87, 30, true}, {"HARD", 87, 30, true}});
  set.addMasked(501, 502, captionButton(kit, 87, 30, "PLAY", static_cast<int>(Icon::Play), 0, size));
  set.addMasked(505, 506, captionButton(kit, 99, 30, "PICTURES", -1, U'\U0001F4D6', size));
  set.addMasked(507, 508, captionButton(kit, 118, 30, "GUIDE", static_cast<int>(Icon::Bulb), 0, size));
  set.addMasked(503, 504, captionButton(kit, 141, 30, "HIGH SCORES", -1, U'\U0001F3C6', size));
  // The difficulty choice grows with the garden: a seedling, a herb, a tree.
  set.addMasked(511, -1, captionButton(kit, 87, 30, "EASY", -1, U'\U0001F331', size));
  set.addMasked(513, -1, captionButton(kit, 87, 30, "NORMAL", -1, U'\U0001F33F', size));
  set.addMasked(515, -1, captionButton(kit, 87, 30, "HARD", -1, U'\U0001F333', size));
  set.addMasked(509, 510, iconButtonPicture(31, 29, static_cast<int>(Icon::Power)));
  set.addMasked(517, 518, topRibbon(kit, 170, 27, "kelo", U'\U0001F338', 18.0f).turnedToCanvas());
  set.addMasked(519, 520, bottomRibbon(kit, 215, 26, "Join pairs with up to two turns").turnedToCanvas());
}
