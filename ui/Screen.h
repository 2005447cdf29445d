// Screen: the base of all seven screens. An Element that owns its child
// elements, runs their life cycles with its own, draws them and routes the
// pen to the Buttons among them. A screen is Shown once all the children
// that start with it are Shown, and Hidden once every child is Hidden.
// Keys work on top of the pen: arrows move a focus between the places the
// screen offers, and a key press there is a pen press there, through the
// very same calls.
#pragma once

#include <memory>
#include <vector>

#include "platform/Platform.h"
#include "ui/Element.h"
#include "ui/FocusTarget.h"
#include "ui/KeyFocus.h"
#include "ui/ScreenHost.h"

class Button;

class Screen : public Element {
 public:
  Screen() = default;
  ~Screen() override;  // destroys mainChildren, then laterChildren, in order

  // Starts itself (when Hidden) and every element of mainChildren; a key
  // press left waiting from the last visit is forgotten.
  void start() override;
  // Refused outright while the screen or any child is Entering; otherwise
  // leaves (when Shown) and tells every child to leave.
  void leave() override;
  // The Element update, then every child once more: children are updated
  // twice per screen update.
  void update() override;
  // Children not Hidden, in list order, then the focus ring once keys are in use.
  void draw(Canvas& canvas) override;
  void onPenDown(Fixed x, Fixed y) override;  // every button, in list order
  void onPenUp(Fixed x, Fixed y) override;
  void onPenMove(Fixed x, Fixed y) override;
  void stepEntering() override;
  void stepLeaving() override;
  void stepShown() override;
  // True while any child is Entering or Leaving.
  virtual bool isBusy() const;
  // The screen and every child at rest.
  bool atRest() const override;

  // --- keys ------------------------------------------------------------------
  // A key went down or up. Here: the arrows move the focus (the first key
  // only brings the ring into sight), Enter and Pause press the focused place
  // as the pen would and lift on their release, Escape taps backButton().
  virtual void onKey(platform::Key key, bool down);
  // Every place the keys can reach now, in order of preference: the first
  // of the highest layer is where the focus goes when its place is gone.
  // Here: every Shown button that may be pressed now, in pen order.
  virtual void collectFocusTargets(std::vector<FocusTarget>& out);
  // The button Escape taps; none here.
  virtual Button* backButton() const { return nullptr; }
  // The ring shows from the first key until the pen is used again.
  void setFocusShown(bool shown) { focus_.setShown(shown); }
  const KeyFocus& keyFocus() const { return focus_; }
  // The place the focus stands on now; false when there is none.
  bool focusedTarget(FocusTarget& target);
  // Takes ownership of `element` (made with new) and appends it to
  // mainChildren (withScreen) or laterChildren; returns it for steering.
  template <class T>
  T* addChild(T* element, bool withScreen) {
    appendChild(element, withScreen);
    return element;
  }
  // The same, and the button joins the pen order.
  template <class T>
  T* addButton(T* button, bool withScreen) {
    appendButton(button, withScreen);
    return button;
  }

  const std::vector<std::unique_ptr<Element>>& mainChildren() const { return mainChildren_; }
  const std::vector<std::unique_ptr<Element>>& laterChildren() const { return laterChildren_; }
  const std::vector<Button*>& buttons() const { return buttons_; }

  // Whoever runs the screens; a screen without one asks nobody (its
  // requests go nowhere, its questions answer 0).
  void setHost(ScreenHost* host) { host_ = host; }
  ScreenHost& host() const;

 protected:
  void appendChild(Element* element, bool withScreen);
  void appendButton(Button* button, bool withScreen);

  // The pen's own calls at canvas pixel (x, y): this screen's onPenDown
  // (pressAt) or onPenUp (liftAt) there.
  void pressAt(int x, int y);
  void liftAt(int x, int y);
  void tapAt(int x, int y);
  // Taps a button where a player would: the middle of the area the pen can use.
  void tapButton(Button* button);
  // Adds the button's places when it is Shown and may be pressed now.
  void addButtonTargets(Button* button, std::vector<FocusTarget>& out);
  // Enter's work: down presses the focused place, up lifts the press.
  void pressFocus(bool down);

  std::vector<std::unique_ptr<Element>> mainChildren_;   // started with the screen
  std::vector<std::unique_ptr<Element>> laterChildren_;  // started by the screen's own logic
  std::vector<Button*> buttons_;                         // pen order; not owned
  KeyFocus focus_;                                       // where the keys stand
  ScreenHost* host_ = nullptr;                           // not owned; none: nobody
};
