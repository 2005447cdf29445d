// The desktop's sound; see SdlAudio.h.
#include "platform/sdl/SdlAudio.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/MixerWaveOut.h"

namespace platform {

namespace {

// SDL's audio thread asks for the next block: the mixer fills it.
void SDLCALL fillBlock(void* mixer, Uint8* stream, int len) {
  static_cast<AudioMixer*>(mixer)->mix(reinterpret_cast<int16_t*>(stream),
                                       static_cast<std::size_t>(len) / (sizeof(int16_t) * AudioMixer::kChannels));
}

// Any WAV SDL can read, converted to the mixer's 16-bit stereo at its rate.
// (SDL_AudioCVT rather than an audio stream: this SDL's stream drops the
// last resampled block of a sound on flush.)
PcmSound loadEffect(const std::filesystem::path& file) {
  SDL_AudioSpec wavFormat;
  Uint8* wav = nullptr;
  Uint32 wavBytes = 0;
  if (!SDL_LoadWAV(file.c_str(), &wavFormat, &wav, &wavBytes)) return {};
  std::vector<int16_t> samples;
  SDL_AudioCVT cvt;
  const int built = SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_S16SYS,
                                      AudioMixer::kChannels, AudioMixer::kRate);
  const Uint32 frameBytes = SDL_AUDIO_BITSIZE(wavFormat.format) / 8 * wavFormat.channels;
  const Uint32 wholeBytes = frameBytes ? wavBytes / frameBytes * frameBytes : 0;
  if (built >= 0 && wholeBytes > 0 && wholeBytes <= 0x7fffffffu / static_cast<Uint32>(cvt.len_mult)) {
    // The conversion runs in place in a buffer large enough for its widest step.
    std::vector<Uint8> buffer(static_cast<std::size_t>(wholeBytes) * cvt.len_mult);
    std::copy(wav, wav + wholeBytes, buffer.begin());
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(wholeBytes);
    if (SDL_ConvertAudio(&cvt) == 0) {
      samples.resize(static_cast<std::size_t>(cvt.len_cvt) / sizeof(int16_t));
      std::memcpy(samples.data(), buffer.data(), samples.size() * sizeof(int16_t));
    }
  }
  SDL_FreeWAV(wav);
  return PcmSound(AudioMixer::kRate, AudioMixer::kChannels, std::move(samples));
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
  mixer_->playEffect(loadEffect(file));
}

std::unique_ptr<WaveOut> SdlAudio::openWaveOut(const WaveFormat& format) {
  if (device_ == 0) return nullptr;
  return MixerWaveOut::open(mixer_, format);
}

void SdlAudio::setVolume(uint32_t volume) { mixer_->setVolume(volume); }

}  // namespace platform
