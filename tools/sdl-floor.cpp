// sdl-floor: the least any SDL program showing kelo's picture can cost. It
// wakes every 11 ms and presents a 240 x 320 RGB565 canvas exactly as the
// game's window does (streaming texture, turned for landscape, whole-number
// scale), and does nothing else. The game's CPU and memory are measured
// against it.
//   sdl-floor [--scale N] [--seconds S] [--portrait] [--animate] [--strict]
//             [--audio] [--count-from MS] | --version
// --animate changes the canvas before every present; without it the same
// canvas is uploaded and presented every time. --strict presents once and
// then only wakes every 11 ms and takes the events: the least a loop that
// wakes at the game's rate can cost. --audio also keeps an audio device
// playing silence, as the game does. --count-from counts the presents
// from that many ms after the start and prints them at the end.
// --version prints a line and ends before SDL is started: the start-up
// cost of a program linked with SDL. With KELO_REPORT_FIRST_PRESENT set in
// the environment, the first present prints "first-present NS" on stderr
// (the monotonic clock), as the game does.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  int scale = 2;
  int seconds = 10;
  bool portrait = false;
  bool animate = false;
  bool strict = false;
  bool audio = false;
  long countFrom = -1;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--version")) {
      std::printf("sdl-floor %s\n", KELO_VERSION);
      return 0;
    }
    if (!std::strcmp(argv[i], "--scale") && i + 1 < argc) scale = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--portrait")) portrait = true;
    else if (!std::strcmp(argv[i], "--animate")) animate = true;
    else if (!std::strcmp(argv[i], "--strict")) strict = true;
    else if (!std::strcmp(argv[i], "--audio")) audio = true;
    else if (!std::strcmp(argv[i], "--count-from") && i + 1 < argc) countFrom = std::atol(argv[++i]);
    else if (!std::strcmp(argv[i], "--version")) {
      SDL_version linked;
      SDL_GetVersion(&linked);
      std::printf("sdl-floor (SDL %d.%d.%d)\n", linked.major, linked.minor, linked.patch);
      return 0;
    }
  }
  if (scale < 1) scale = 1;
  // As the game does for scripts/measure.sh: the first present's time on
  // the monotonic clock, on stderr.
  const bool reportFirstPresent = std::getenv("KELO_REPORT_FIRST_PRESENT") != nullptr;

  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  if (SDL_Init(SDL_INIT_VIDEO | (audio ? SDL_INIT_AUDIO : 0)) != 0) {
    SDL_Log("sdl-floor: %s", SDL_GetError());
    return 1;
  }
  const int viewWidth = portrait ? 240 : 320;
  const int viewHeight = portrait ? 320 : 240;
  SDL_Window* window = SDL_CreateWindow("sdl-floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        viewWidth * scale, viewHeight * scale, SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                                      viewWidth, viewHeight)
                                  : nullptr;
  if (!texture) {
    SDL_Log("sdl-floor: %s", SDL_GetError());
    return 1;
  }

  if (audio) {
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = [](void*, Uint8* stream, int len) { std::memset(stream, 0, static_cast<std::size_t>(len)); };
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device != 0) SDL_PauseAudioDevice(device, 0);
  }

  std::vector<uint16_t> canvas(240 * 320);
  for (int i = 0; i < 240 * 320; ++i) canvas[i] = static_cast<uint16_t>(i * 37);
  const Uint32 start = SDL_GetTicks();
  Uint32 next = start;
  uint32_t frames = 0;
  uint32_t counted = 0;
  bool running = true;
  while (running && SDL_GetTicks() - start < static_cast<Uint32>(seconds) * 1000) {
    Sint32 wait = static_cast<Sint32>(next - SDL_GetTicks());
    if (wait > 0) SDL_WaitEventTimeout(nullptr, wait);
    SDL_Event event;
    while (SDL_PollEvent(&event))
      if (event.type == SDL_QUIT) running = false;
    if (static_cast<Sint32>(SDL_GetTicks() - next) < 0) continue;
    next = SDL_GetTicks() + 11;
    if (strict && frames > 0) continue;

    if (animate) canvas[(frames * 7919u) % canvas.size()] ^= 0xffff;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
      uint16_t* out = static_cast<uint16_t*>(pixels);
      int stride = pitch / 2;
      for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x) {
          if (portrait) out[y * stride + x] = canvas[y * 240 + x];
          else out[x * stride + (319 - y)] = canvas[y * 240 + x];
        }
      SDL_UnlockTexture(texture);
    }
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    int fit = SDL_max(1, SDL_min(width / viewWidth, height / viewHeight));
    SDL_Rect target{(width - viewWidth * fit) / 2, (height - viewHeight * fit) / 2, viewWidth * fit, viewHeight * fit};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &target);
    SDL_RenderPresent(renderer);
    if (frames == 0 && reportFirstPresent)
      std::fprintf(stderr, "first-present %lld\n",
                   static_cast<long long>(std::chrono::steady_clock::now().time_since_epoch().count()));
    ++frames;
    if (countFrom >= 0 && SDL_GetTicks() - start >= static_cast<Uint32>(countFrom)) ++counted;
  }
  SDL_Log("sdl-floor: %u presents in %d s", frames, seconds);
  if (countFrom >= 0) std::fprintf(stderr, "presents %u\n", counted);
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
