// AudioMixer: what the speakers get — one effect voice and one music voice
// summed, scaled by the device volume and clipped to 16 bits, interleaved
// stereo at a fixed rate. The desktop's audio callback and the headless
// backend both pull from it, so tests of the mixer hold for both. A new
// effect cuts off the one still playing; the music voice holds one looped
// buffer, or a stream read from the music's file, and pauses and resumes at
// its position. Sounds at other rates are
// resampled on the fly, wrapping across the loop so the seam stays seamless.
// Every operation locks, because the desktop pulls from its audio thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/MusicStream.h"
#include "platform/PcmSound.h"

namespace platform {

class AudioMixer {
 public:
  static constexpr uint32_t kRate = 44100;  // output frames per second
  static constexpr int kChannels = 2;       // output is interleaved left, right

  // --- effect voice -----------------------------------------------------------
  // Starts a sound at once, replacing the effect still playing; an empty
  // sound just silences the voice.
  void playEffect(PcmSound sound);
  // The same for a sound kept elsewhere (an effect decoded once, played often).
  void playEffect(std::shared_ptr<const PcmSound> sound);
  bool effectPlaying() const;

  // --- music voice ------------------------------------------------------------
  // The music voice belongs to the device that opened it last; calls from a
  // device that has lost it do nothing.
  uint32_t openMusic();
  void closeMusic(uint32_t device);
  // Queues a buffer at its start. It plays at once unless the device is paused.
  void writeMusic(uint32_t device, PcmSound sound, bool loop);
  // The same for music read from its file as it plays: the same frames come
  // out as from the whole sound in memory.
  void writeMusic(uint32_t device, std::shared_ptr<MusicStream> stream);
  void pauseMusic(uint32_t device);
  void restartMusic(uint32_t device);
  // Drops the buffer; the device is no longer paused.
  void resetMusic(uint32_t device);
  // The device still holds a buffer (a one-shot buffer is given back at its end).
  bool musicQueued(uint32_t device) const;
  // Source frame the music voice will play next (0 when nothing is queued).
  std::size_t musicFrame() const;
  bool musicAudible() const;

  // --- device -------------------------------------------------------------------
  // 0 silent .. 0xffff full; larger values count as full.
  void setVolume(uint32_t volume);
  uint32_t volume() const;

  // Writes `frames` stereo frames of what would be heard and advances every voice.
  void mix(int16_t* out, std::size_t frames);

 private:
  struct Voice {
    std::shared_ptr<const PcmSound> sound;  // null: silent voice (unless streamed)
    std::shared_ptr<MusicStream> stream;    // the music read as it plays, instead of sound
    bool playing = false;                   // false once a one-shot sound has ended
    uint64_t position = 0;                  // source frame, 32.32 fixed point
    uint64_t step = 0;                      // source frames per output frame, 32.32
    bool loop = false;
    bool sounding() const { return (sound || stream) && playing; }
  };
  // Adds the voice's next frame to left/right and advances it; a one-shot
  // sound stops at its end (its samples are freed later, on the caller's
  // thread, not in the audio callback).
  static void addFrame(Voice& voice, int32_t& left, int32_t& right);
  // The same for a streamed voice; a frame the reader has not brought yet
  // is silence, and the voice stays where it is.
  static void addStreamFrame(Voice& voice, int32_t& left, int32_t& right);
  // Past the last of `frames` frames a looping voice goes on from the start
  // (the part of a frame it is into kept), any other one falls silent.
  static void wrapAtEnd(Voice& voice, std::size_t frames);
  static Voice startVoice(PcmSound sound, bool loop);
  static Voice startVoice(std::shared_ptr<const PcmSound> sound, bool loop);

  mutable std::mutex lock_;
  Voice effect_;                // the one effect voice
  Voice music_;                 // the one music voice
  uint32_t musicDevice_ = 0;    // device that owns the music voice; 0 none
  uint32_t lastDevice_ = 0;     // last device number handed out
  bool musicPaused_ = false;    // the owning device is paused
  uint32_t volume_ = 0xffff;    // device volume
};

}  // namespace platform
