// ExchangeBanner: see ExchangeBanner.h.
#include "scores/ExchangeBanner.h"

#include "media/Canvas.h"
#include "scores/ScoreServer.h"

namespace {

constexpr int32_t kSharedPicture = 917;
constexpr int32_t kNotSharedPicture = 918;
constexpr int32_t kNoServerPicture = 919;
// The bob while the server is awaited: pixels off the rest point, three
// updates each, so the banner sways up and down by two pixels (the player
// holds the device turned) about every quarter second.
constexpr int kBob[8] = {0, 1, 2, 1, 0, -1, -2, -1};
constexpr int32_t kBobStepFrames = 3;

std::unique_ptr<Image> optionalPicture(Media media, int32_t id) {
  auto picture = std::make_unique<Image>(static_cast<uint16_t>(id), media);
  if (picture->empty()) picture.reset();
  return picture;
}

}  // namespace

ExchangeBanner::ExchangeBanner(Media media)
    : SlideImage(media, toFixed(-39), toFixed(71), toFixed(240), toFixed(71), toFixed(136), toFixed(71), toFixed(39),
                 toFixed(170), 0, 20, 912, 913),
      shared_(optionalPicture(media, kSharedPicture)),
      notShared_(optionalPicture(media, kNotSharedPicture)),
      noServer_(optionalPicture(media, kNoServerPicture)) {}

ExchangeBanner::~ExchangeBanner() = default;

void ExchangeBanner::start() {
  if (state() == Hidden) {
    // With no server to ask, it says so from its first frame in: it never
    // claims to be sharing.
    face_ = scoreServer().empty() ? Face::NoServer : Face::Sharing;
    resultFrame_ = 0;
  }
  SlideImage::start();
}

void ExchangeBanner::stepShown() {
  if (face_ == Face::Sharing) {
    x_ = restX_ + toFixed(kBob[(frame_ / kBobStepFrames) % 8]);
    return;
  }
  x_ = restX_;
  // The ending came after this state's update of frame resultFrame_: the
  // kResultFrames-th update since then starts the way out.
  if (frame_ - resultFrame_ + 1 >= kResultFrames) leave();
}

void ExchangeBanner::draw(Canvas& canvas) {
  const Image* face = picture_.get();
  if (face_ == Face::Shared) face = shared_.get();
  if (face_ == Face::NotShared) face = notShared_.get();
  if (face_ == Face::NoServer) face = noServer_.get();
  if (face == nullptr || mask_ == nullptr) return;
  canvas.blitMasked(x_, y_, width_, height_, face, mask_.get(), 0, 0);
}

void ExchangeBanner::showResult(bool shared) {
  face_ = shared ? Face::Shared : Face::NotShared;
  resultFrame_ = frame_;
  x_ = restX_;
}

void ExchangeBanner::showNoServer() {
  face_ = Face::NoServer;
  resultFrame_ = frame_;
  x_ = restX_;
}

void ExchangeBanner::reset() {
  becomeHidden();
  face_ = Face::Sharing;
  x_ = startX_;
  y_ = startY_;
}
