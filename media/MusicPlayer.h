// MusicPlayer: plays one WAV file through the platform's wave-output device,
// looping without end. It reads the file's 44-byte header once, hands the
// device the rest of the file, marked to repeat, and from then on only
// pauses and resumes the device. The device reads the sound from the file a
// little ahead of playing, so the music is never held whole in memory. The
// game's one player is for sound/music.wav. A file that cannot be
// read, is no regular file, is larger than kMaxFileBytes or too short to
// hold the header, leaves the player silent: every operation then does
// nothing, except that a resume looks for the file again. Music that comes
// after the start (a browser fetches it once the first frame is shown) is
// taken up there, from its beginning, as the first resume would have.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/Platform.h"

// Describes the buffer given to the device, as the wave-output service of
// the handheld expects it.
struct WaveBufferHeader {
  const uint8_t* data = nullptr;  // none: the device reads the file from byte 44
  uint32_t bufferLength = 0;      // file size - 44
  uint32_t bytesRecorded = 0;
  uintptr_t user = 0;             // the loop flag
  uint32_t flags = 0;             // begin-loop | end-loop (4 | 8) when looping
  uint32_t loops = 0;             // 0xFFFFFFFF when looping: as good as endless
  WaveBufferHeader* next = nullptr;
  uintptr_t reserved = 0;
};

class MusicPlayer {
 public:
  static constexpr uint32_t kHeaderBytes = 44;  // the plain WAV header before the data
  static constexpr uint32_t kMaxFileBytes = 64u << 20;  // six minutes of CD sound
  static constexpr uint32_t kBeginLoop = 4;
  static constexpr uint32_t kEndLoop = 8;

  // The device is opened on `platform`; none: the player is silent.
  MusicPlayer(platform::Platform* platform, const std::filesystem::path& path, bool loop);
  ~MusicPlayer();
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;

  // Hands the sound to the device; it sounds unless the device is paused.
  void play();
  // Pauses the device where it is.
  void pause();
  // Lets a paused device go on from where it stopped. A silent player that
  // was asked to play looks for its file again first.
  void resume();
  // Ends playback, waits until the device gives the sound back, closes it.
  void stop();

  bool silent() const { return !device_; }
  const platform::WaveFormat& format() const { return format_; }
  const WaveBufferHeader& header() const { return header_; }

 private:
  // Reads the header of the file at `wanted_` and opens the device; leaves
  // the player silent when either fails.
  void open();

  platform::Platform* platform_ = nullptr;     // the device's and the waiting's; not owned
  std::filesystem::path wanted_;               // the music's file, there or not
  bool loop_ = false;
  bool playAsked_ = false;                     // play() came while the player was silent
  std::filesystem::path path_;                 // the file, read by the device as it plays
  uint32_t size_ = 0;                          // file size in bytes
  platform::WaveFormat format_;                // copied from the file's header
  std::unique_ptr<platform::WaveOut> device_;  // open from construction to stop
  WaveBufferHeader header_;                    // describes the buffer given to the device
};
