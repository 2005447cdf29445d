// The blank page's entry point: linked with the game's settings (threads,
// the same memory), it presents one 240 x 320 frame to the
// page's canvas as the game presents its frames, and tells the page when:
// the floor under the game's own time to its first frame.
#include <emscripten.h>

#include <cstdint>
#include <vector>

namespace {

// The game's way to the canvas: RGB565 widened to RGBA, put whole.
EM_JS(void, blank_page_present, (const uint16_t* pixels, int width, int height), {
  var context = document.getElementById('canvas').getContext('2d');
  var image = context.createImageData(width, height);
  var rgba = image.data;
  var from = pixels >> 1;
  for (var i = 0, o = 0; i < width * height; ++i, o += 4) {
    var p = HEAPU16[from + i];
    var r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    rgba[o] = (r << 3) | (r >> 2);
    rgba[o + 1] = (g << 2) | (g >> 4);
    rgba[o + 2] = (b << 3) | (b >> 2);
    rgba[o + 3] = 255;
  }
  context.putImageData(image, 0, 0);
  Module['keloFirstFrameMs'] = performance.now();
});

}  // namespace

int main() {
  constexpr int kWidth = 240;
  constexpr int kHeight = 320;
  // The game's dark ground.
  std::vector<uint16_t> pixels(kWidth * kHeight, 0x10a3);
  blank_page_present(pixels.data(), kWidth, kHeight);
  return 0;
}
