// GameMenuPanel: the in-game menu over the board, three choices side by
// side: 0 back to the main menu, 1 save the round and quit, 2 resume.
#pragma once

#include <cstdint>

#include "game/GameContext.h"
#include "media/Image.h"
#include "ui/Button.h"

class GameMenuPanel : public Button {
 public:
  static constexpr int32_t kMainMenu = 0;
  static constexpr int32_t kSaveAndQuit = 1;
  static constexpr int32_t kResume = 2;

  // What the round makes of the choices, each with the owning screen; a
  // missing one does nothing. The panel asks for the screens itself.
  struct Actions {
    ClickAction giveUp;  // back to the main menu: the round is given up
    ClickAction save;    // save and quit: the round is saved, if worth it
    ClickAction resume;  // resume: the board comes back
  };

  // Picture 328 through mask 330, 105 x 237, from (-105, 38) to rest over
  // the board at (61, 38) and back out to (-105, 38).
  GameMenuPanel(GameContext& context, int32_t firstFrame, int32_t lastFrame, Actions actions = {});
  ~GameMenuPanel() override;

  // The panel (never a pressed face) and the chosen item highlighted.
  void draw(Canvas& canvas) override;
  // A press on the choices (x 70..153, y 89..221) picks the one under it,
  // once the panel stands.
  void onPress(Screen* screen, Fixed penX, Fixed penY) override;
  // A release on the choices picks again; then the choice is carried out.
  // A panel still moving takes no choice.
  void onClick(Screen* screen, Fixed penX, Fixed penY) override;
  // The keys reach the three choices, over everything else; resume comes first.
  void focusTargets(std::vector<FocusTarget>& out) const override;

  const Image& highlight() const { return highlight_; }
  int32_t choice() const { return choice_; }

 private:
  GameContext& context_;  // the sound of a choice
  Image highlight_;      // picture 329: the three choices highlighted, 28 x 133 each
  int32_t choice_ = -1;  // the choice picked so far, -1 none
  Actions actions_;      // the round's part of each choice
};
