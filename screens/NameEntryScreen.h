// NameEntryScreen: screen 3, where the player names a score that made the
// high-score table, on an on-screen keyboard. The score is in the table
// already, under the name used last, which the screen opens with; OK gives
// the entry the name typed (an emptied field keeps the offered one) and goes
// to the high-score screen; the close button goes there keeping the offered
// name. Each visit is one qualifying round, and a round's score is in the
// table at most once however often OK is tapped.
#pragma once

#include <cstdint>

#include "game/GameContext.h"
#include "screens/KeyPadListener.h"
#include "ui/Screen.h"

class KeyPad;
class NameDisplay;

class NameEntryScreen : public Screen, public KeyPadListener {
 public:
  // Left strip, right strip, close button, name display, keypad.
  explicit NameEntryScreen(GameContext& context);
  ~NameEntryScreen() override;

  // A visit begins with the name used last on the display.
  void start() override;

  // The keypad's work on the name display.
  void appendKey(int32_t column, int32_t row) override;
  void deleteLastKey() override;
  // The round's entry takes the typed name (if any), then asks for the
  // high-score screen. A visit without an entry of its round waiting (none
  // was made) stores the typed name with the round's score, once.
  void commitName() override;

  // Letters, "." and "_" typed on the keyboard tap their key on the keypad,
  // Backspace its delete key; the rest as on every screen.
  void onKey(platform::Key key, bool down) override;
  // The keypad's keys first, so the focus starts on OK, then the close button.
  void collectFocusTargets(std::vector<FocusTarget>& out) override;
  // Escape: the close button.
  Button* backButton() const override { return closeButton_; }

  NameDisplay* nameDisplay() const { return nameDisplay_; }
  KeyPad* keyPad() const { return keyPad_; }

  // The program's media, settings and sounds, as handed in.
  GameContext& context() const { return context_; }

 private:
  GameContext& context_;
  NameDisplay* nameDisplay_ = nullptr;  // children, owned by the Screen's lists
  KeyPad* keyPad_ = nullptr;
  Button* closeButton_ = nullptr;
  bool roundStored_ = false;  // this visit's score went into the table
};
