// Headless sound; see HeadlessAudio.h.
#include "platform/headless/HeadlessAudio.h"

#include <utility>

#include "platform/MixerWaveOut.h"

namespace platform {

namespace {

// The log keeps the latest calls: past twice the limit, the older half goes.
void record(std::vector<AudioCall>& calls, const AudioCall& call) {
  // Once the log reaches 8192 calls (twice kCallLimit), all but the latest 4096 are erased, so
  // after the push it holds 4097; trimming in halves keeps the erase cost rare.
  if (calls.size() >= 2 * HeadlessAudio::kCallLimit)
    calls.erase(calls.begin(), calls.end() - static_cast<std::ptrdiff_t>(HeadlessAudio::kCallLimit));
  calls.push_back(call);
}

// The music device as the headless backend hands it out: the shared mixer
// device, with every call written to the log first.
class RecordedWaveOut : public WaveOut {
 public:
  // The log is the same vector HeadlessAudio holds, so calls() and clearCalls() see this device's
  // calls too.
  RecordedWaveOut(std::unique_ptr<MixerWaveOut> device, std::shared_ptr<std::vector<AudioCall>> calls)
      : device_(std::move(device)), calls_(std::move(calls)) {}
  // Logged in the destructor body, before the member device_ is destroyed.
  ~RecordedWaveOut() override { note(AudioCall::Kind::CloseMusic); }

  void write(const uint8_t* data, std::size_t bytes, bool loop) override {
    AudioCall call;
    call.kind = AudioCall::Kind::WriteMusic;
    // The 64-bit or size_t byte count is narrowed to uint32_t for the log.
    call.value = static_cast<uint32_t>(bytes);
    call.loop = loop;
    record(*calls_, call);
    // The call is logged before it is forwarded, so the log keeps the order the game made its
    // calls in.
    device_->write(data, bytes, loop);
  }
  void writeFile(const std::filesystem::path& file, uint64_t offset, uint64_t bytes, bool loop) override {
    AudioCall call;
    call.kind = AudioCall::Kind::WriteMusic;
    call.value = static_cast<uint32_t>(bytes);
    call.loop = loop;
    record(*calls_, call);
    device_->writeFile(file, offset, bytes, loop);
  }
  void pause() override {
    note(AudioCall::Kind::PauseMusic);
    device_->pause();
  }
  void restart() override {
    note(AudioCall::Kind::RestartMusic);
    device_->restart();
  }
  void reset() override {
    note(AudioCall::Kind::ResetMusic);
    device_->reset();
  }
  // A question, not a call on the device: nothing is logged.
  bool stillPlaying() const override { return device_->stillPlaying(); }

 private:
  void note(AudioCall::Kind kind) {
    AudioCall call;
    call.kind = kind;
    record(*calls_, call);
  }

  std::unique_ptr<MixerWaveOut> device_;
  std::shared_ptr<std::vector<AudioCall>> calls_;
};

}  // namespace

HeadlessAudio::HeadlessAudio()
    : mixer_(std::make_shared<AudioMixer>()), calls_(std::make_shared<std::vector<AudioCall>>()) {}

HeadlessAudio::~HeadlessAudio() = default;

void HeadlessAudio::playEffect(const std::filesystem::path& file) {
  AudioCall call;
  call.kind = AudioCall::Kind::Effect;
  call.file = file;
  record(*calls_, call);
  // The effect is logged before it is looked up; the bank decodes each file only on its first
  // request.
  mixer_->playEffect(effects_.get(file));
}

// Decodes ahead of time without logging or playing anything.
void HeadlessAudio::loadEffect(const std::filesystem::path& file) { effects_.get(file); }

std::unique_ptr<WaveOut> HeadlessAudio::openWaveOut(const WaveFormat& format) {
  std::unique_ptr<MixerWaveOut> device = MixerWaveOut::open(mixer_, format);
  AudioCall call;
  call.kind = AudioCall::Kind::OpenMusic;
  call.format = format;
  // A refused open is logged too (value 0) and yields no device at all.
  call.value = device ? 1 : 0;
  record(*calls_, call);
  if (!device) return nullptr;
  return std::make_unique<RecordedWaveOut>(std::move(device), calls_);
}

void HeadlessAudio::setVolume(uint32_t volume) {
  AudioCall call;
  call.kind = AudioCall::Kind::Volume;
  call.value = volume;
  record(*calls_, call);
  mixer_->setVolume(volume);
}

std::vector<int16_t> HeadlessAudio::mix(std::size_t frames) {
  // Interleaved samples: frames times kChannels, starting at zero.
  std::vector<int16_t> out(frames * AudioMixer::kChannels);
  mixer_->mix(out.data(), frames);
  return out;
}

}  // namespace platform
