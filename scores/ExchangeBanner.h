// ExchangeBanner: the banner of the high-score screen's online exchange. It
// slides in from the left edge saying that scores are being shared, bobs
// gently at its rest point for as long as the server takes, then says how
// the exchange ended (shared, or the server was not reached), stands long
// enough to be read and slides out to the right edge. With no score server
// set it comes in saying so, stands and leaves. It is not one of the
// screen's children: the screen updates and draws it itself.
#pragma once

#include <cstdint>
#include <memory>

#include "media/Image.h"
#include "ui/SlideImage.h"

class Canvas;

class ExchangeBanner : public SlideImage {
 public:
  enum class Face { Sharing, Shared, NotShared, NoServer };
  // Updates the ending stands at rest before the banner leaves.
  static constexpr int32_t kResultFrames = 150;

  // Pictures 912 (sharing), 917 (shared), 918 (not shared) and 919 (no
  // score server set), all through
  // mask 913; from (-39, 71) to rest (136, 71), out to (240, 71), window 0..20.
  explicit ExchangeBanner(Media media);
  ~ExchangeBanner() override;

  // A new banner, saying "sharing" again.
  void start() override;
  // While sharing: bobs about its rest point. After the ending: stands, then leaves.
  void stepShown() override;
  void draw(Canvas& canvas) override;

  // The exchange has ended: the banner says how and comes to a stand.
  void showResult(bool shared);
  // No score server is set: the banner says so and comes to a stand.
  void showNoServer();
  // Gone at once: Hidden, off the canvas, saying "sharing" for its next start.
  void reset();

  // At rest, the exchange not yet ended.
  bool waiting() const { return state() == Shown && face_ == Face::Sharing; }
  Face face() const { return face_; }

 private:
  std::unique_ptr<Image> shared_;     // picture 917
  std::unique_ptr<Image> notShared_;  // picture 918
  std::unique_ptr<Image> noServer_;   // picture 919
  Face face_ = Face::Sharing;
  int32_t resultFrame_ = 0;           // the frame of Shown in which the ending came
};
