// The platform layer: everything the game needs from the outside world,
// and nothing more. Game code (app/, media/, ui/, game/, screens/, scores/)
// reaches the window, the clock, the display, the speakers and the network
// only through this header. platform/sdl/ is the real desktop;
// platform/headless/ is the scripted, display-less stand-in for tests and
// automation.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

// The command line is read by the platform's own rules (getopt_long).
#include "platform/posix/LongOptions.h"

namespace platform {

// The game's own key codes. The platform turns keyboard keys and game
// controller buttons into these and drops every key the game has no use
// for. The arrows are turned with the view: Up always means toward the
// canvas's top edge, whichever way the window shows the canvas.
enum class Key : int {
  None = 0,
  Up,          // arrow keys; the controller's D-pad
  Down,
  Left,
  Right,
  Enter,       // Return, keypad Enter; the controller's A
  Space,
  Escape,      // Esc; the controller's B and Back
  Pause,       // the Pause key; the controller's Start
  Backspace,   // Backspace and Delete
  Period,
  Underscore,  // the minus / underscore key
  Quit,        // Ctrl+Q: leaves the game as closing the window does
  LetterA = 'A',  // the letter keys A..Z, whatever the case, are 'A'..'Z'
  LetterH = 'H',  // hint
  LetterP = 'P',  // pause
  LetterS = 'S',  // shuffle
  LetterZ = 'Z',
};

// The key of a letter 'A'..'Z' (either case); Key::None for anything else.
constexpr Key letterKey(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  return letter >= 'A' && letter <= 'Z' ? static_cast<Key>(letter) : Key::None;
}
// The letter of a letter key, 0 for any other key.
constexpr char keyLetter(Key key) {
  const int code = static_cast<int>(key);
  return code >= 'A' && code <= 'Z' ? static_cast<char>(code) : 0;
}

// The eight window events the shell reacts to. Pen positions are already
// canvas pixels (the platform undoes its scaling and turning).
enum class EventKind {
  Activate,     // value: 1 activated, 0 deactivated (window closed, SIGINT, SIGTERM, SIGHUP), 2 activated by a click
  KeyDown,      // value: the Key; held arrows repeat, other keys come once
  KeyUp,        // value: the Key
  FocusGained,  // display resume
  FocusLost,    // display suspend
  PenDown,
  PenMove,
  PenUp,
};

struct Event {
  EventKind kind = EventKind::PenMove;
  int value = 0;  // activation code for Activate, the Key for KeyDown / KeyUp
  int x = 0;      // canvas pixel, signed
  int y = 0;
};

// PCM layout of a wave the music device plays, as read from a WAV header.
struct WaveFormat {
  uint16_t formatTag = 0;  // 1 = PCM
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
};

// The wave-output device used for the looping music: one buffer (or one
// stretch of a file), written once, looped, paused and restarted at its
// position.
class WaveOut {
 public:
  virtual ~WaveOut() = default;
  // Hands the device one buffer; with loop set it repeats without end.
  // The data must stay alive until reset().
  virtual void write(const uint8_t* data, std::size_t bytes, bool loop) = 0;
  // The same for `bytes` bytes of a file from `offset` on, read from the
  // file a little ahead of playing, so the sound is never held whole. The
  // file is opened before this returns; a file that cannot be read plays
  // silence.
  virtual void writeFile(const std::filesystem::path& file, uint64_t offset, uint64_t bytes, bool loop) = 0;
  virtual void pause() = 0;
  virtual void restart() = 0;
  // Ends playback and gives the buffer back.
  virtual void reset() = 0;
  // True while the device still holds the buffer (after reset: false).
  virtual bool stillPlaying() const = 0;
};

struct HttpResponse {
  long status = 0;    // HTTP status; 0 when no answer came (or it did not arrive whole)
  std::string body;   // at most the requested number of bytes
};

// Bounds an HTTP call made off the frame thread: it gives up at the
// deadline, or soon after another thread sets `cancelled`.
struct HttpLimit {
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
  const std::atomic<bool>* cancelled = nullptr;  // null: never cancelled
};

class Platform {
 public:
  virtual ~Platform() = default;

  // --- single instance ------------------------------------------------
  // True when this is the only copy running that keeps its saves in its
  // save folder. When another copy runs, it is asked to bring its window
  // forward and the answer is false; nothing else has been opened then.
  virtual bool claimInstance() { return true; }

  // --- window ---------------------------------------------------------
  // Opens the game window; false when no window can be had.
  virtual bool openWindow() = 0;
  // Takes one waiting event without blocking.
  virtual bool pollEvent(Event& event) = 0;
  // Sleeps until an event waits or timeoutMs have passed. The frame loop
  // calls it between game frames so that it never spins.
  virtual void waitForEvent(uint32_t timeoutMs) = 0;
  // Told once after every game frame (the headless driver counts them).
  virtual void gameFrameDone() {}
  // Sleeps while the game is at rest: until an event waits, or at most
  // timeoutMs. The frames the game skips meanwhile would have come at
  // firstFrameMs from now and every periodMs after it; a driver that
  // counts frames may wake when a count it waits for is reached.
  virtual void restUntilEvent(uint32_t firstFrameMs, uint32_t periodMs, uint32_t timeoutMs) {
    (void)firstFrameMs;
    (void)periodMs;
    waitForEvent(timeoutMs);
  }
  // Told of game frames that were skipped at rest, as if each had run.
  virtual void gameFramesSkipped(uint32_t count) { (void)count; }

  // --- time ------------------------------------------------------------
  // Milliseconds, 32-bit, wrapping.
  virtual uint32_t tick() = 0;
  virtual void sleepMs(uint32_t ms) = 0;

  // --- files -------------------------------------------------------------
  // Full path of the running executable (headless: the home folder's "kelo").
  virtual std::filesystem::path executablePath() = 0;
  // The folder holding kelo.dat and sound/ (default: the executable's).
  virtual std::filesystem::path dataFolder() { return executablePath().parent_path(); }
  // The folder the save files go to (default: the executable's); empty
  // when there is nowhere to write them.
  virtual std::filesystem::path saveFolder() { return executablePath().parent_path(); }
  // One line for the player on the error stream (a save that failed).
  virtual void warn(const std::string& line);
  // The name the player logged in with (LOGNAME, USER, the password
  // database); empty when none is known.
  virtual std::string loginName();

  // --- user messages ---------------------------------------------------------
  // A message with an empty caption and one OK button.
  virtual void messageBox(const std::string& text) = 0;

  // --- display -----------------------------------------------------------
  // Shows a 240 x 320 RGB565 canvas, row by row from the top.
  virtual void present(const uint16_t* pixels) = 0;
  virtual void suspendDisplay() = 0;
  virtual void resumeDisplay() = 0;
  // True when present() paces itself (a real window shows the logo at a
  // watchable speed; headless runs do not wait).
  virtual bool pacesLogo() const { return false; }

  // --- sound ---------------------------------------------------------------
  // Starts a WAV file at once on the one effect voice, cutting off an effect
  // still playing. A missing or unreadable file is silently not heard.
  virtual void playEffect(const std::filesystem::path& file) = 0;
  // Reads and decodes an effect ahead of its first playEffect, once, so
  // that playing it reads no file.
  virtual void loadEffect(const std::filesystem::path& file) { (void)file; }
  // Opens the music device for a format; null when there is none.
  virtual std::unique_ptr<WaveOut> openWaveOut(const WaveFormat& format) = 0;
  // Output volume of the whole sound device, 0 (silent) .. 0xffff (full).
  virtual void setVolume(uint32_t volume) = 0;

  // --- network ---------------------------------------------------------------
  // Plain HTTP GET; keeps at most maxBytes of the body. An answer counts
  // only when its body arrived whole, or filled maxBytes (then the rest is
  // not read); with maxBytes 0 the body is read to its end and dropped.
  virtual HttpResponse httpGet(const std::string& url, std::size_t maxBytes) = 0;
  // The same within a limit: no answer once the deadline has passed or the
  // call was cancelled. Called from the online exchange's own thread.
  virtual HttpResponse httpGetWithin(const std::string& url, std::size_t maxBytes, const HttpLimit&) {
    return httpGet(url, maxBytes);
  }
  // Plain HTTP POST of `body` as `contentType`, within a limit, its answer
  // kept as httpGet keeps it. A platform that cannot post answers as a
  // server that takes no posts does: 501, and nothing was sent.
  virtual HttpResponse httpPostWithin(const std::string& url, const std::string& contentType,
                                      std::span<const uint8_t> body, std::size_t maxBytes, const HttpLimit&) {
    (void)url;
    (void)contentType;
    (void)body;
    (void)maxBytes;
    return HttpResponse{501, {}};
  }
  // True when time is a virtual clock that moves only as the program waits
  // (scripted headless runs). Work done off the frame thread then takes no
  // game time: the frame that looks for its result waits for it, so a
  // script sees the same frames on every machine.
  virtual bool virtualClock() const { return false; }
};

// The game's seedable pseudo-random numbers for looks alone (the sparks of a
// blast): non-negative, 0..0x7fff. A round's deals and shuffles never draw
// from them; they draw from the round's own generator (rules/Pcg32.h).
void seedRandom(uint32_t seed);
int nextRandom();

}  // namespace platform
