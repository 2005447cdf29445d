// Display: see Display.h. The platform owns the window; the display only
// hands it finished canvases and the focus changes.
#include "media/Display.h"

#include "media/Canvas.h"
#include "platform/Platform.h"

Display::Display(platform::Platform* platform) : platform_(platform) {}

Display::~Display() = default;

void Display::present(const Canvas& canvas) {
  // The platform takes exactly a 240 x 320 canvas; any other would be read
  // out of bounds, so it is never handed over.
  if (!platform_ || !canvas.pixels() || canvas.width() != 240 || canvas.height() != 320) return;
  platform_->present(canvas.pixels());
}

void Display::suspend() {
  if (platform_) platform_->suspendDisplay();
}

void Display::resume() {
  if (platform_) platform_->resumeDisplay();
}
