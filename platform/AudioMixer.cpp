// The mixer behind both audio backends; see AudioMixer.h.
#include "platform/AudioMixer.h"

#include <algorithm>
#include <utility>

namespace platform {

AudioMixer::Voice AudioMixer::startVoice(PcmSound sound, bool loop) {
  if (sound.empty()) return Voice();
  return startVoice(std::make_shared<const PcmSound>(std::move(sound)), loop);
}

AudioMixer::Voice AudioMixer::startVoice(std::shared_ptr<const PcmSound> sound, bool loop) {
  Voice voice;
  if (!sound || sound->empty()) return voice;
  // Source frames per output frame; exactly 1.0 when the rates agree, so
  // such sounds come out sample for sample.
  voice.step = (static_cast<uint64_t>(sound->rate()) << 32) / kRate;
  voice.sound = std::move(sound);
  voice.playing = true;
  voice.loop = loop;
  return voice;
}

void AudioMixer::wrapAtEnd(Voice& voice, std::size_t frames) {
  const uint64_t end = static_cast<uint64_t>(frames) << 32;
  if (voice.position < end) return;
  if (voice.loop)
    voice.position %= end;
  else
    voice.playing = false;
}

void AudioMixer::addFrame(Voice& voice, int32_t& left, int32_t& right) {
  const PcmSound& sound = *voice.sound;
  const std::size_t frames = sound.frames();
  const std::size_t index = static_cast<std::size_t>(voice.position >> 32);
  const int32_t frac = static_cast<int32_t>((voice.position >> 16) & 0xffff);
  // The frame after the last one is the first again in a loop, so the
  // interpolation runs across the seam as it does anywhere else.
  std::size_t next = index + 1;
  if (next >= frames) next = voice.loop ? 0 : index;
  for (int c = 0; c < 2; ++c) {
    const int32_t a = sound.at(index, c);
    const int32_t b = sound.at(next, c);
    const int32_t v = a + static_cast<int32_t>((static_cast<int64_t>(b - a) * frac) >> 16);
    (c == 0 ? left : right) += v;
  }
  voice.position += voice.step;
  wrapAtEnd(voice, frames);
}

void AudioMixer::addStreamFrame(Voice& voice, int32_t& left, int32_t& right) {
  MusicStream& stream = *voice.stream;
  const std::size_t frames = stream.frames();
  const std::size_t index = static_cast<std::size_t>(voice.position >> 32);
  const int32_t frac = static_cast<int32_t>((voice.position >> 16) & 0xffff);
  // The stream's first ready frame is the one at `index`; the frames after
  // it follow in the order the loop gives them, so the blend runs across the
  // seam as with the whole sound. Past the end of a one-shot sound the last
  // frame is blended with itself.
  const bool hasNext = voice.loop || index + 1 < frames;
  const uint64_t after = voice.position + voice.step;
  std::size_t passed = static_cast<std::size_t>(after >> 32) - index;
  if (!voice.loop) passed = std::min(passed, frames - index);
  if (!stream.ready(std::max<std::size_t>(hasNext ? 2 : 1, passed))) return;
  for (int c = 0; c < 2; ++c) {
    const int32_t a = stream.at(0, c);
    const int32_t b = hasNext ? stream.at(1, c) : a;
    const int32_t v = a + static_cast<int32_t>((static_cast<int64_t>(b - a) * frac) >> 16);
    (c == 0 ? left : right) += v;
  }
  stream.drop(passed);
  voice.position = after;
  wrapAtEnd(voice, frames);
}

void AudioMixer::playEffect(PcmSound sound) {
  Voice fresh = startVoice(std::move(sound), false);
  std::lock_guard<std::mutex> guard(lock_);
  std::swap(effect_, fresh);
  // `fresh` now holds the cut-off effect; it is freed after the lock is let go.
}

void AudioMixer::playEffect(std::shared_ptr<const PcmSound> sound) {
  Voice fresh = startVoice(std::move(sound), false);
  std::lock_guard<std::mutex> guard(lock_);
  std::swap(effect_, fresh);
}

bool AudioMixer::effectPlaying() const {
  std::lock_guard<std::mutex> guard(lock_);
  return effect_.sound && effect_.playing;
}

uint32_t AudioMixer::openMusic() {
  Voice old;
  std::lock_guard<std::mutex> guard(lock_);
  musicDevice_ = ++lastDevice_;
  std::swap(music_, old);
  musicPaused_ = false;
  return musicDevice_;
}

void AudioMixer::closeMusic(uint32_t device) {
  Voice old;
  std::lock_guard<std::mutex> guard(lock_);
  if (device != musicDevice_) return;
  std::swap(music_, old);
  musicDevice_ = 0;
  musicPaused_ = false;
}

void AudioMixer::writeMusic(uint32_t device, PcmSound sound, bool loop) {
  Voice fresh = startVoice(std::move(sound), loop);
  std::lock_guard<std::mutex> guard(lock_);
  if (device != musicDevice_) return;
  std::swap(music_, fresh);
}

void AudioMixer::writeMusic(uint32_t device, std::shared_ptr<MusicStream> stream) {
  Voice fresh;
  if (stream && stream->frames() > 0) {
    fresh.step = (static_cast<uint64_t>(stream->rate()) << 32) / kRate;
    fresh.loop = stream->loop();
    fresh.playing = true;
    fresh.stream = std::move(stream);
  }
  std::lock_guard<std::mutex> guard(lock_);
  if (device != musicDevice_) return;
  std::swap(music_, fresh);
  // The voice it replaces (and its reader) goes after the lock is let go.
}

void AudioMixer::pauseMusic(uint32_t device) {
  std::lock_guard<std::mutex> guard(lock_);
  if (device == musicDevice_) musicPaused_ = true;
}

void AudioMixer::restartMusic(uint32_t device) {
  std::lock_guard<std::mutex> guard(lock_);
  if (device == musicDevice_) musicPaused_ = false;
}

void AudioMixer::resetMusic(uint32_t device) {
  Voice old;
  std::lock_guard<std::mutex> guard(lock_);
  if (device != musicDevice_) return;
  std::swap(music_, old);
  musicPaused_ = false;
}

bool AudioMixer::musicQueued(uint32_t device) const {
  std::lock_guard<std::mutex> guard(lock_);
  return device == musicDevice_ && music_.sounding();
}

std::size_t AudioMixer::musicFrame() const {
  std::lock_guard<std::mutex> guard(lock_);
  return music_.sounding() ? static_cast<std::size_t>(music_.position >> 32) : 0;
}

bool AudioMixer::musicAudible() const {
  std::lock_guard<std::mutex> guard(lock_);
  return music_.sounding() && !musicPaused_;
}

void AudioMixer::setVolume(uint32_t volume) {
  std::lock_guard<std::mutex> guard(lock_);
  volume_ = std::min<uint32_t>(volume, 0xffff);
}

uint32_t AudioMixer::volume() const {
  std::lock_guard<std::mutex> guard(lock_);
  return volume_;
}

void AudioMixer::mix(int16_t* out, std::size_t frames) {
  std::lock_guard<std::mutex> guard(lock_);
  // 0xffff is full volume: a gain of exactly 1.0 (65536 / 65536). Scaled
  // samples are rounded to the nearest step, so quiet output gains no offset.
  const int64_t gain = volume_ + (volume_ >> 15);
  auto scale = [gain](int32_t v) {
    return static_cast<int16_t>(std::clamp<int64_t>((v * gain + 0x8000) >> 16, -32768, 32767));
  };
  for (std::size_t f = 0; f < frames; ++f) {
    int32_t left = 0;
    int32_t right = 0;
    if (effect_.sound && effect_.playing) addFrame(effect_, left, right);
    if (music_.sounding() && !musicPaused_) {
      if (music_.stream) {
        addStreamFrame(music_, left, right);
      } else {
        addFrame(music_, left, right);
      }
    }
    out[2 * f] = scale(left);
    out[2 * f + 1] = scale(right);
  }
  if (music_.stream) music_.stream->release();
}

}  // namespace platform
