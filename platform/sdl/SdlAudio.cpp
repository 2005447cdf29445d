// The desktop's sound; see SdlAudio.h.
#include "platform/sdl/SdlAudio.h"

#include <SDL.h>

#include "platform/MixerWaveOut.h"

namespace platform {

namespace {

// SDL's audio thread asks for the next block: the mixer fills it.
void SDLCALL fillBlock(void* mixer, Uint8* stream, int len) {
  static_cast<AudioMixer*>(mixer)->mix(reinterpret_cast<int16_t*>(stream),
                                       static_cast<std::size_t>(len) / (sizeof(int16_t) * AudioMixer::kChannels));
}

}  // namespace

SdlAudio::SdlAudio() : mixer_(std::make_shared<AudioMixer>()) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  audioStarted_ = true;
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = AudioMixer::kRate;
  want.format = AUDIO_S16SYS;
  want.channels = AudioMixer::kChannels;
  want.samples = 1024;  // about 23 ms: a click follows the tap closely
  want.callback = fillBlock;
  want.userdata = mixer_.get();
  // No changes allowed: SDL converts to the hardware's format itself, so the
  // mixer always runs at its own rate.
  SDL_AudioSpec have;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
  // Closing waits for the audio thread, so the mixer is no longer pulled.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::playEffect(const std::filesystem::path& file) {
  if (device_ == 0) return;
  mixer_->playEffect(effects_.get(file));
}

void SdlAudio::loadEffect(const std::filesystem::path& file) {
  if (device_ != 0) effects_.get(file);
}

std::unique_ptr<WaveOut> SdlAudio::openWaveOut(const WaveFormat& format) {
  if (device_ == 0) return nullptr;
  // The audio thread never waits for the file: a late read is a moment of silence.
  return MixerWaveOut::open(mixer_, format, MusicStream::Pace::RealTime);
}

void SdlAudio::setVolume(uint32_t volume) { mixer_->setVolume(volume); }

}  // namespace platform
