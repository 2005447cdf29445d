// Screen: the base of all seven screens. An Element that owns its child
// elements, runs their life cycles with its own, draws them and routes the
// pen to the Buttons among them. A screen is Shown once all the children
// that start with it are Shown, and Hidden once every child is Hidden.
#pragma once

#include <memory>
#include <vector>

#include "ui/Element.h"

class Button;

class Screen : public Element {
 public:
  Screen() = default;
  ~Screen() override;  // destroys mainChildren, then laterChildren, in order

  // Starts itself (when Hidden) and every element of mainChildren.
  void start() override;
  // Refused outright while the screen or any child is Entering; otherwise
  // leaves (when Shown) and tells every child to leave.
  void leave() override;
  // The Element update, then every child once more: children are updated
  // twice per screen update.
  void update() override;
  void draw(Canvas& canvas) override;  // children not Hidden, in list order
  void onPenDown() override;           // every button, in list order
  void onPenUp() override;
  void onPenMove() override;
  void stepEntering() override;
  void stepLeaving() override;
  void stepShown() override;
  // True while any child is Entering or Leaving.
  virtual bool isBusy() const;
  // The screen and every child at rest.
  bool atRest() const override;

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

 protected:
  void appendChild(Element* element, bool withScreen);
  void appendButton(Button* button, bool withScreen);

  std::vector<std::unique_ptr<Element>> mainChildren_;   // started with the screen
  std::vector<std::unique_ptr<Element>> laterChildren_;  // started by the screen's own logic
  std::vector<Button*> buttons_;                         // pen order; not owned
};
