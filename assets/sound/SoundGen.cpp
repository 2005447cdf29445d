// kelo-soundgen: synthesises the game's eight sounds into one folder — the
// seven short effects and the looping "evening garden" music. Every sound is
// computed from fixed numbers and a fixed-seed noise generator, so two runs
// write the same bytes. All files are 16-bit PCM at 44100 frames a second
// with the plain 44-byte header (RIFF, a 16-byte fmt chunk, then the data),
// the layout the game's music player reads.
//
// Usage: kelo-soundgen OUTPUT_FOLDER
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

using Mono = std::vector<double>;

// --- building blocks -------------------------------------------------------------

// Samples of `seconds` seconds.
std::size_t samplesOf(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kRate)); }

double midiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// The noise of every sound comes from here, seeded per sound, so it is the
// same on every run.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
  // Uniform in [-1, 1).
  double next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }
  // Uniform in [lo, hi).
  double between(double lo, double hi) { return lo + (hi - lo) * (next() + 1.0) * 0.5; }

 private:
  uint32_t state_;
};

// One cycle of a waveform, read with linear interpolation: the music's many
// partials would take far too long with a sine call each.
class WaveTable {
 public:
  static constexpr int kSize = 8192;
  // Sum of harmonics: amplitude[k] for harmonic k + 1.
  explicit WaveTable(const std::vector<double>& amplitude) : table_(kSize + 1) {
    double peak = 0;
    for (int i = 0; i < kSize; ++i) {
      double v = 0;
      for (std::size_t k = 0; k < amplitude.size(); ++k) {
        v += amplitude[k] * std::sin(kTwoPi * static_cast<double>((k + 1) * i) / kSize);
      }
      table_[i] = v;
      peak = std::max(peak, std::abs(v));
    }
    for (int i = 0; i < kSize; ++i) table_[i] /= peak;
    table_[kSize] = table_[0];
  }
  // phase in cycles, any value.
  double operator()(double phase) const {
    const double x = (phase - std::floor(phase)) * kSize;
    const int i = static_cast<int>(x);
    const double f = x - i;
    return table_[i] + (table_[i + 1] - table_[i]) * f;
  }

 private:
  std::vector<double> table_;
};

const WaveTable& sineTable() {
  static const WaveTable table({1.0});
  return table;
}
double sine(double phase) { return sineTable()(phase); }

// Smooth rise from 0 to 1 over `length` seconds (half a cosine).
double rise(double t, double length) {
  if (t <= 0) return 0;
  if (t >= length) return 1;
  return 0.5 - 0.5 * std::cos(kPi * t / length);
}

// 1 until `hold`, then a smooth fall to 0 over `length` seconds.
double fall(double t, double hold, double length) {
  if (t <= hold) return 1;
  if (t >= hold + length) return 0;
  return 0.5 + 0.5 * std::cos(kPi * (t - hold) / length);
}

// Band-pass filter (a biquad with 0 dB peak), re-tuned per sample for sweeps.
class BandPass {
 public:
  double process(double x, double hz, double q) {
    const double w = kTwoPi * hz / kRate;
    const double alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha;
    const double b0 = alpha / a0;
    const double a1 = -2 * std::cos(w) / a0;
    const double a2 = (1 - alpha) / a0;
    const double y = b0 * x - b0 * x2_ - a1 * y1_ - a2 * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// One-pole low-pass, re-tuned per sample for sweeps.
class LowPass {
 public:
  double process(double x, double hz) {
    const double a = 1 - std::exp(-kTwoPi * hz / kRate);
    y_ += a * (x - y_);
    return y_;
  }

 private:
  double y_ = 0;
};

// --- writing -----------------------------------------------------------------------

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}
void putTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

int16_t toSample(double v) {
  return static_cast<int16_t>(std::clamp(std::lround(v * 32767.0), -32767L, 32767L));
}

// The plain 44-byte header, then the interleaved samples.
bool writeWav(const std::filesystem::path& path, const std::vector<int16_t>& samples, int channels) {
  std::vector<uint8_t> out;
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  putTag(out, "RIFF");
  put32(out, 36 + dataBytes);
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, static_cast<uint32_t>(channels));
  put32(out, kRate);
  put32(out, static_cast<uint32_t>(kRate * channels * 2));
  put16(out, static_cast<uint32_t>(channels * 2));
  put16(out, 16);
  putTag(out, "data");
  put32(out, dataBytes);
  for (int16_t s : samples) put16(out, static_cast<uint16_t>(s));
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(file);
}

// The last steps of every effect: no DC (a high-pass at 20 Hz), a fade at
// both ends so it starts and stops at zero, and the loudest sample at
// `peak` of full scale.
std::vector<int16_t> finishEffect(Mono x, double peak) {
  const double r = std::exp(-kTwoPi * 20.0 / kRate);
  double lastIn = 0;
  double lastOut = 0;
  for (double& v : x) {
    const double y = v - lastIn + r * lastOut;
    lastIn = v;
    lastOut = y;
    v = y;
  }
  const std::size_t fadeIn = std::min(x.size(), samplesOf(0.001));
  const std::size_t fadeOut = std::min(x.size(), samplesOf(0.012));
  for (std::size_t i = 0; i < fadeIn; ++i) x[i] *= rise(static_cast<double>(i), static_cast<double>(fadeIn));
  for (std::size_t i = 0; i < fadeOut; ++i) {
    x[x.size() - 1 - i] *= rise(static_cast<double>(i), static_cast<double>(fadeOut));
  }
  double loudest = 0;
  for (double v : x) loudest = std::max(loudest, std::abs(v));
  std::vector<int16_t> out(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) out[i] = toSample(loudest > 0 ? x[i] * peak / loudest : 0);
  return out;
}

// --- effects -------------------------------------------------------------------------

// Effect 1, any button: a short, soft wooden tick.
std::vector<int16_t> makeButtonClick() {
  Noise noise(101);
  Mono x(samplesOf(0.07));
  double phase = 0;
  double body = 0;
  LowPass soften;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The pitch drops quickly from 2.2 to 1.4 kHz, like a key coming back up.
    const double hz = 1400 + 800 * std::exp(-t / 0.004);
    phase += hz / kRate;
    body += 720.0 / kRate;
    const double tick = sine(phase) * std::exp(-t / 0.007);
    const double knock = 0.45 * sine(body) * std::exp(-t / 0.016);
    const double snap = 0.35 * soften.process(noise.next(), 5000) * std::exp(-t / 0.0015);
    x[i] = (tick + knock + snap) * rise(t, 0.0006);
  }
  return finishEffect(x, 0.55);
}

// Effect 2, a card taken: a papery tap with a smaller one as it settles.
std::vector<int16_t> makeCardClick() {
  Noise noise(202);
  Mono x(samplesOf(0.09));
  BandPass paper;
  double phase = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    phase += 950.0 / kRate;
    const double settle = t > 0.028 ? 0.45 * std::exp(-(t - 0.028) / 0.004) : 0;
    const double hit = std::exp(-t / 0.005) + settle;
    const double tap = paper.process(noise.next(), 3200, 1.4) * hit * 2.2;
    const double tone = 0.35 * sine(phase) * std::exp(-t / 0.02);
    x[i] = (tap + tone) * rise(t, 0.0005);
  }
  return finishEffect(x, 0.5);
}

// Effect 3, a pair removed: a soft thump and whoosh under a shower of
// sparkles on the notes of the music's key.
std::vector<int16_t> makeBlast() {
  Noise noise(303);
  const double length = 0.62;
  Mono x(samplesOf(length));
  // The thump: a low sine falling in pitch.
  double phase = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    phase += (55 + 140 * std::exp(-t / 0.03)) / kRate;
    x[i] += 0.9 * sine(phase) * std::exp(-t / 0.07) * rise(t, 0.002);
  }
  // The whoosh: noise whose brightness falls as it fades.
  LowPass dull;
  LowPass dull2;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double cutoff = 400 + 4000 * std::exp(-t / 0.05);
    const double n = dull2.process(dull.process(noise.next(), cutoff), cutoff);
    x[i] += 1.1 * n * std::exp(-t / 0.1) * rise(t, 0.003);
  }
  // The sparkles: short pings of D major pentatonic notes, D6 to F#7.
  const std::array<double, 8> notes = {86, 88, 90, 93, 95, 98, 100, 102};
  for (int k = 0; k < 16; ++k) {
    const double start = 0.015 + 0.022 * k + noise.between(0, 0.015);
    const double hz = midiToHz(notes[static_cast<std::size_t>(noise.between(0, 7.999))]);
    const double level = 0.32 * std::exp(-k / 9.0) * noise.between(0.6, 1.0);
    const double decay = noise.between(0.03, 0.07);
    const std::size_t from = samplesOf(start);
    double p = noise.between(0, 1);
    for (std::size_t i = from; i < x.size(); ++i) {
      const double t = static_cast<double>(i - from) / kRate;
      p += hz / kRate;
      x[i] += level * sine(p) * std::exp(-t / decay) * rise(t, 0.001);
    }
  }
  for (std::size_t i = 0; i < x.size(); ++i) x[i] *= fall(static_cast<double>(i) / kRate, length - 0.15, 0.15);
  return finishEffect(x, 0.7);
}

// A bell tone: frequency modulation at an uneven ratio gives the
// clangorous partials of a small bell. Kept to low notes and ratios, whose
// partials stay far below half the sample rate.
void addBell(Mono& x, double start, double hz, double level, double decay, double ratio, double index) {
  const std::size_t from = samplesOf(start);
  double carrier = 0;
  double modulator = 0;
  for (std::size_t i = from; i < x.size(); ++i) {
    const double t = static_cast<double>(i - from) / kRate;
    carrier += hz / kRate;
    modulator += hz * ratio / kRate;
    const double depth = index * std::exp(-t / (decay * 0.3));
    const double v = sine(carrier + depth * sine(modulator) / kTwoPi);
    x[i] += level * v * std::exp(-t / decay) * rise(t, 0.002);
  }
}

// A high chime (a small metal tube): a few partials at the tube's uneven
// ratios, the higher ones dying sooner; none above 15 kHz, so nothing folds
// back below half the sample rate.
void addChime(Mono& x, double start, double hz, double level, double decay) {
  const std::array<double, 4> ratios = {1.0, 2.76, 5.40, 8.93};
  const std::array<double, 4> levels = {1.0, 0.45, 0.2, 0.08};
  const std::array<double, 4> lives = {1.0, 0.55, 0.35, 0.2};
  const std::size_t from = samplesOf(start);
  for (std::size_t p = 0; p < ratios.size(); ++p) {
    const double partial = hz * ratios[p];
    if (partial > 15000) break;
    double phase = 0;
    for (std::size_t i = from; i < x.size(); ++i) {
      const double t = static_cast<double>(i - from) / kRate;
      phase += partial / kRate;
      x[i] += level * levels[p] * sine(phase) * std::exp(-t / (decay * lives[p])) * rise(t, 0.0015);
    }
  }
}

// Effect 4, the hint: a bright two-note chime climbing a fifth, then the octave.
std::vector<int16_t> makeHint() {
  const double length = 1.3;
  Mono x(samplesOf(length));
  addBell(x, 0.0, midiToHz(81), 0.8, 0.45, 1.4, 1.2);   // A5
  addBell(x, 0.11, midiToHz(88), 0.7, 0.5, 1.4, 1.2);   // E6
  addBell(x, 0.22, midiToHz(93), 0.45, 0.55, 1.4, 1.0);  // A6
  for (std::size_t i = 0; i < x.size(); ++i) x[i] *= fall(static_cast<double>(i) / kRate, length - 0.3, 0.3);
  return finishEffect(x, 0.6);
}

// Effect 5, a shuffle: a swish of air that rises and falls, riffled like
// cards running through the fingers.
std::vector<int16_t> makeShuffle() {
  Noise noise(505);
  const double length = 0.72;
  Mono x(samplesOf(length));
  BandPass air;
  BandPass air2;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double u = t / length;
    // The band sweeps up and back down: 700 Hz to 4 kHz at a third of the way.
    const double hz = u < 0.35 ? 700 + 3300 * rise(u, 0.35) : 4000 - 2600 * rise(u - 0.35, 0.65);
    const double swish = air2.process(air.process(noise.next(), hz, 0.9), hz, 0.9);
    const double shape = rise(t, 0.22) * fall(t, 0.3, length - 0.3);
    // Some 22 cards a second, each a little flick.
    const double card = std::fmod(t * 22.0, 1.0);
    const double riffle = 0.55 + 0.45 * std::exp(-card / 0.18);
    x[i] = swish * shape * riffle;
  }
  return finishEffect(x, 0.55);
}

// A bright brass-like note: harmonics that start bright and mellow as the
// note settles, with a slow vibrato once it is held.
void addBrass(Mono& x, double start, double hz, double hold, double level, double release = 0.3) {
  const std::size_t from = samplesOf(start);
  const std::size_t to = std::min(x.size(), from + samplesOf(hold + release));
  double phase = 0;
  for (std::size_t i = from; i < to; ++i) {
    const double t = static_cast<double>(i - from) / kRate;
    const double vibrato = 1 + 0.003 * sine(5.2 * t) * rise(t, 0.5);
    phase += hz * vibrato / kRate;
    const double mellow = 1.3 + 0.9 * (1 - std::exp(-t / 0.12));
    double v = 0;
    for (int k = 1; k <= 10; ++k) {
      if (hz * k > 12000) break;
      v += std::pow(k, -mellow) * sine(phase * k);
    }
    x[i] += level * v * rise(t, 0.018) * fall(t, hold, release);
  }
}

// Effect 6, a level cleared: a rising D major arpeggio into a held chord,
// with a chime on top.
std::vector<int16_t> makePass() {
  const double length = 2.1;
  Mono x(samplesOf(length));
  const std::array<double, 4> climb = {74, 78, 81, 86};  // D5 F#5 A5 D6
  for (std::size_t k = 0; k < climb.size(); ++k) {
    const double start = 0.12 * static_cast<double>(k);
    // Each note of the climb holds under the final chord.
    addBrass(x, start, midiToHz(climb[k]), 1.45 - start, k == 3 ? 0.42 : 0.3, 0.45);
  }
  addBrass(x, 0.36, midiToHz(50), 1.1, 0.3, 0.5);  // D3 underneath
  addChime(x, 0.36, midiToHz(98), 0.16, 0.6);        // D7 sparkle
  addChime(x, 0.48, midiToHz(102), 0.11, 0.6);       // F#7
  for (std::size_t i = 0; i < x.size(); ++i) x[i] *= fall(static_cast<double>(i) / kRate, length - 0.2, 0.2);
  return finishEffect(x, 0.7);
}

// A soft reedy note (odd harmonics, low-passed), for the lost round.
void addReed(Mono& x, double start, double hz, double hold, double level, double vibratoDepth) {
  const std::size_t from = samplesOf(start);
  const std::size_t to = std::min(x.size(), from + samplesOf(hold + 0.25));
  double phase = 0;
  for (std::size_t i = from; i < to; ++i) {
    const double t = static_cast<double>(i - from) / kRate;
    const double vibrato = 1 + vibratoDepth * sine(4.5 * t) * rise(t - 0.15, 0.4);
    phase += hz * vibrato / kRate;
    double v = 0;
    for (int k = 1; k <= 9; k += 2) v += sine(phase * k) / (k * k * 0.7 + 0.3);
    x[i] += level * v * rise(t, 0.03) * fall(t, hold, 0.25);
  }
}

// Effect 7, the round lost: a gentle phrase falling to the leading note,
// the last one wavering as it fades.
std::vector<int16_t> makeGameFail() {
  const double length = 1.9;
  Mono x(samplesOf(length));
  addReed(x, 0.0, midiToHz(69), 0.24, 0.5, 0.0);   // A4
  addReed(x, 0.3, midiToHz(65), 0.24, 0.5, 0.0);   // F4
  addReed(x, 0.6, midiToHz(62), 0.24, 0.5, 0.0);   // D4
  addReed(x, 0.9, midiToHz(61), 0.7, 0.55, 0.012);  // C#4, wavering
  addReed(x, 0.9, midiToHz(49), 0.7, 0.25, 0.012);  // C#3 below it
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    x[i] *= t > 0.9 ? std::exp(-(t - 0.9) / 0.6) : 1.0;
  }
  return finishEffect(x, 0.6);
}

// --- the music -------------------------------------------------------------------------
//
// "Evening garden": 16 bars of 3/4 at 72 beats a minute in D major, 40 s,
// that loop. Soft pads hold the chords, a plucked bass and a harp-like
// arpeggio move under an electric-piano melody, wind chimes close each
// phrase, and a small room reverb joins it all. Every note is written into
// a circular buffer (a tail that runs past the end continues at the start)
// and the reverb runs twice round the loop, so the end flows into the
// beginning exactly as any bar flows into the next.

constexpr int kBeat = 36750;  // samples: 44100 * 60 / 72
constexpr int kBeatsPerBar = 3;
constexpr int kBars = 16;
constexpr std::size_t kLoop = static_cast<std::size_t>(kBeat) * kBeatsPerBar * kBars;
constexpr double kBeatSeconds = static_cast<double>(kBeat) / kRate;

struct Chord {
  int root;                 // bass note
  std::array<int, 4> pad;   // low, warm voicing
  std::array<int, 4> harp;  // the arpeggio's notes
};

const Chord kDmaj7 = {38, {50, 54, 57, 61}, {62, 66, 69, 73}};
const Chord kBm7 = {47, {50, 54, 57, 59}, {62, 66, 69, 71}};
const Chord kGmaj7 = {43, {50, 54, 55, 59}, {62, 66, 67, 71}};
const Chord kAsus = {45, {50, 52, 55, 57}, {62, 64, 67, 69}};
const Chord kA7 = {45, {49, 52, 55, 57}, {61, 64, 67, 69}};
const Chord kFsm7 = {42, {49, 52, 54, 57}, {61, 64, 66, 69}};
const Chord kEm7 = {40, {50, 52, 55, 59}, {62, 64, 67, 71}};

// The chord at each beat of the loop.
std::vector<const Chord*> chordPerBeat() {
  const std::array<std::array<const Chord*, 3>, kBars> bars = {{
      {&kDmaj7, &kDmaj7, &kDmaj7}, {&kBm7, &kBm7, &kBm7},    {&kGmaj7, &kGmaj7, &kGmaj7}, {&kAsus, &kAsus, &kA7},
      {&kDmaj7, &kDmaj7, &kDmaj7}, {&kFsm7, &kFsm7, &kFsm7}, {&kGmaj7, &kGmaj7, &kGmaj7}, {&kEm7, &kEm7, &kA7},
      {&kBm7, &kBm7, &kBm7},       {&kGmaj7, &kGmaj7, &kGmaj7}, {&kEm7, &kEm7, &kEm7},    {&kAsus, &kAsus, &kA7},
      {&kGmaj7, &kGmaj7, &kGmaj7}, {&kFsm7, &kFsm7, &kFsm7}, {&kEm7, &kEm7, &kEm7},       {&kA7, &kA7, &kA7},
  }};
  std::vector<const Chord*> beats;
  for (const auto& bar : bars) beats.insert(beats.end(), bar.begin(), bar.end());
  return beats;
}

struct Note {
  double beats;  // length
  int pitch;     // MIDI; 0 is a rest
};

// The melody, bar by bar.
const std::vector<std::vector<Note>> kMelody = {
    {{1.5, 78}, {0.5, 76}, {1, 74}},  // F#5 E5 D5
    {{1, 73}, {1, 74}, {1, 71}},      // C#5 D5 B4
    {{1.5, 74}, {0.5, 76}, {1, 71}},  // D5 E5 B4
    {{2, 76}, {1, 73}},               // E5 C#5
    {{1.5, 78}, {0.5, 76}, {1, 74}},  // F#5 E5 D5
    {{1, 73}, {1, 76}, {1, 81}},      // C#5 E5 A5
    {{1.5, 79}, {0.5, 78}, {1, 74}},  // G5 F#5 D5
    {{2.5, 76}, {0.5, 0}},            // E5, a breath
    {{1, 74}, {1, 78}, {1, 83}},      // D5 F#5 B5
    {{1.5, 81}, {0.5, 79}, {1, 78}},  // A5 G5 F#5
    {{1, 79}, {1, 76}, {1, 71}},      // G5 E5 B4
    {{2, 74}, {1, 73}},               // D5 C#5
    {{1, 71}, {1, 74}, {1, 78}},      // B4 D5 F#5
    {{1.5, 76}, {0.5, 73}, {1, 69}},  // E5 C#5 A4
    {{1, 67}, {1, 71}, {1, 76}},      // G4 B4 E5
    {{2, 73}, {1, 0}},                // C#5, a breath before the start
};

// Two channels and a reverb send, all as long as the loop.
struct Bus {
  Mono left = Mono(kLoop, 0.0);
  Mono right = Mono(kLoop, 0.0);
  Mono send = Mono(kLoop, 0.0);

  // Adds a sound starting at `start`, wrapping past the end to the start.
  // pan 0 is left, 1 right (equal power); `reverb` is how much goes to the room.
  void add(std::size_t start, const Mono& sound, double pan, double reverb) {
    const double l = std::cos(pan * kPi / 2);
    const double r = std::sin(pan * kPi / 2);
    for (std::size_t i = 0; i < sound.size(); ++i) {
      const std::size_t at = (start + i) % kLoop;
      left[at] += sound[i] * l;
      right[at] += sound[i] * r;
      send[at] += sound[i] * reverb;
    }
  }
};

std::size_t beatSample(double beat) { return static_cast<std::size_t>(std::llround(beat * kBeat)); }

// A pad voice: a warm waveform, slowly breathing, faded in and out.
Mono padVoice(double hz, double hold, double phase, double breath) {
  static const WaveTable warm({1.0, 0.3, 0.14, 0.07, 0.04, 0.025, 0.015, 0.01});
  const double attack = 0.9;
  const double release = 1.5;
  Mono x(samplesOf(hold + release));
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    phase += hz / kRate;
    const double swell = 1 + 0.1 * sine(0.21 * t + breath);
    x[i] = warm(phase) * swell * rise(t, attack) * fall(t, hold, release);
  }
  return x;
}

// A plucked upright-bass note.
Mono bassNote(double hz, double hold) {
  Mono x(samplesOf(hold + 0.15));
  double phase = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    phase += hz / kRate;
    const double upper = std::exp(-t / 0.35);
    const double v = sine(phase) + 0.35 * upper * sine(2 * phase) + 0.15 * upper * sine(3 * phase);
    x[i] = v * (0.35 + 0.65 * std::exp(-t / 0.8)) * rise(t, 0.008) * fall(t, hold, 0.15);
  }
  return x;
}

// A harp-like pluck: each harmonic dies away faster than the one below.
Mono harpNote(double hz) {
  const double length = 1.6;
  Mono x(samplesOf(length));
  double phase = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    phase += hz / kRate;
    double v = 0;
    for (int k = 1; k <= 6; ++k) v += std::pow(k, -1.3) * std::exp(-t * (1.6 + 2.2 * k)) * sine(k * phase);
    x[i] = v * rise(t, 0.003) * fall(t, length - 0.3, 0.3);
  }
  return x;
}

// An electric-piano note: a sine modulated at its own frequency (its bark
// fading after the strike) with a faint tine an octave and a fifth above.
Mono pianoNote(double hz, double hold) {
  const double release = 0.45;
  Mono x(samplesOf(hold + release));
  double phase = 0;
  double tine = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    phase += hz / kRate;
    tine += 3 * hz / kRate;
    const double index = 0.25 + 1.1 * std::exp(-t / 0.3);
    const double body = sine(phase + index * sine(phase) / kTwoPi);
    const double ping = 0.12 * sine(tine) * std::exp(-t / 0.06);
    x[i] = (body + ping) * (0.45 + 0.55 * std::exp(-t / 0.9)) * rise(t, 0.004) * fall(t, hold, release);
  }
  return x;
}

Mono chimeNote(double hz) {
  Mono x(samplesOf(3.5));
  addChime(x, 0.0, hz, 1.0, 1.1);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] *= fall(static_cast<double>(i) / kRate, 3.0, 0.5);
  return x;
}

// A small room (eight damped combs and four all-passes a side), run twice
// round the loop so that the room's state where the loop ends is the state
// it starts in.
class Room {
 public:
  explicit Room(int spread) {
    for (int len : {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617}) combs_.push_back(Comb(len + spread));
    for (int len : {556, 441, 341, 225}) allPasses_.push_back(AllPass(len + spread));
  }
  double process(double x) {
    double out = 0;
    for (Comb& c : combs_) out += c.process(x);
    for (AllPass& a : allPasses_) out = a.process(out);
    return out;
  }

 private:
  struct Comb {
    explicit Comb(int len) : buffer(static_cast<std::size_t>(len), 0.0) {}
    double process(double x) {
      const double y = buffer[at];
      store = y * 0.75 + store * 0.25;  // damping: the room's highs die first
      buffer[at] = x + store * 0.83;
      at = (at + 1) % buffer.size();
      return y;
    }
    std::vector<double> buffer;
    std::size_t at = 0;
    double store = 0;
  };
  struct AllPass {
    explicit AllPass(int len) : buffer(static_cast<std::size_t>(len), 0.0) {}
    double process(double x) {
      const double b = buffer[at];
      buffer[at] = x + b * 0.5;
      at = (at + 1) % buffer.size();
      return b - x;
    }
    std::vector<double> buffer;
    std::size_t at = 0;
  };
  std::vector<Comb> combs_;
  std::vector<AllPass> allPasses_;
};

std::vector<int16_t> makeMusic() {
  Noise noise(909);
  Bus bus;
  const std::vector<const Chord*> chords = chordPerBeat();
  const std::size_t beats = chords.size();

  // Pads: a new voicing whenever the chord changes, three slightly detuned
  // voices a note spread across the stereo field.
  for (std::size_t b = 0; b < beats; ++b) {
    if (b > 0 && chords[b] == chords[b - 1]) continue;
    std::size_t length = 1;
    while (b + length < beats && chords[b + length] == chords[b]) ++length;
    const double hold = static_cast<double>(length) * kBeatSeconds;
    for (int note : chords[b]->pad) {
      const std::array<double, 3> cents = {-7, 0, 6};
      const std::array<double, 3> pans = {0.15, 0.5, 0.85};
      for (std::size_t v = 0; v < 3; ++v) {
        const double hz = midiToHz(note + cents[v] / 100.0);
        const Mono voice = padVoice(hz, hold, noise.between(0, 1), noise.between(0, 1));
        // Starts a little early so the swell arrives with the beat.
        bus.add((beatSample(static_cast<double>(b)) + kLoop - samplesOf(0.25)) % kLoop, voice, pans[v],
                0.55);
      }
    }
  }
  // Each layer keeps its own bus; the levels are set in the mix below.
  Bus pads = bus;
  bus = Bus();

  // Bass: the root on the first beat, then the fifth — or the new root
  // when the chord changes on the third beat.
  for (std::size_t b = 0; b < beats; b += kBeatsPerBar) {
    bus.add(beatSample(static_cast<double>(b)), bassNote(midiToHz(chords[b]->root), 1.85 * kBeatSeconds), 0.5,
            0.08);
    const Chord* third = chords[b + 2];
    const int note = third != chords[b] ? third->root : chords[b]->root + 7;
    bus.add(beatSample(static_cast<double>(b + 2)), bassNote(midiToHz(note), 0.9 * kBeatSeconds), 0.5, 0.08);
  }
  Bus bass = bus;
  bus = Bus();

  // Harp: quarter notes through the first phrase, then flowing eighths.
  for (std::size_t bar = 0; bar < kBars; ++bar) {
    const bool sparse = bar < 4;
    const std::array<int, 6> upDown = {0, 1, 2, 3, 2, 1};
    const std::array<int, 6> downUp = {3, 2, 1, 0, 1, 2};
    const std::array<int, 6>& pattern = bar >= 12 ? downUp : upDown;
    for (int e = 0; e < 6; ++e) {
      if (sparse && e % 2 == 1) continue;
      const double beat = static_cast<double>(bar * kBeatsPerBar) + e * 0.5;
      const Chord* chord = chords[static_cast<std::size_t>(beat)];
      const int index = sparse ? std::array<int, 3>{0, 2, 3}[e / 2] : pattern[e];
      const double accent = e % 2 == 0 ? 1.0 : 0.7;
      Mono note = harpNote(midiToHz(chord->harp[index]));
      for (double& v : note) v *= accent;
      bus.add(beatSample(beat), note, e % 2 == 0 ? 0.35 : 0.65, 0.7);
    }
  }
  Bus harp = bus;
  bus = Bus();

  // Melody, with a soft echo half a beat later on the other side.
  double beat = 0;
  for (const std::vector<Note>& bar : kMelody) {
    for (std::size_t n = 0; n < bar.size(); ++n) {
      const Note& note = bar[n];
      if (note.pitch != 0) {
        const double strike = n == 0 ? 1.0 : 0.85;
        Mono sound = pianoNote(midiToHz(note.pitch), note.beats * kBeatSeconds * 0.92);
        for (double& v : sound) v *= strike;
        bus.add(beatSample(beat), sound, 0.58, 0.75);
        Mono echo = sound;
        for (double& v : echo) v *= 0.22;
        bus.add(beatSample(beat + 0.5), echo, 0.2, 0.5);
      }
      beat += note.beats;
    }
  }
  Bus melody = bus;
  bus = Bus();

  // Wind chimes at the close of each phrase.
  const std::array<std::array<int, 3>, 4> chimes = {{{93, 90, 86}, {95, 93, 88}, {98, 95, 90}, {93, 88, 86}}};
  for (std::size_t phrase = 0; phrase < 4; ++phrase) {
    const double at = static_cast<double>(phrase * 4 + 3) * kBeatsPerBar + 1.0;
    for (std::size_t k = 0; k < 3; ++k) {
      const double when = at + 0.37 * static_cast<double>(k) + noise.between(0, 0.1);
      bus.add(beatSample(when), chimeNote(midiToHz(chimes[phrase][k])), noise.between(0.1, 0.9), 1.0);
    }
  }
  Bus chime = bus;

  // The mix.
  struct Layer {
    const Bus* bus;
    double level;
  };
  const std::array<Layer, 5> layers = {{{&pads, 0.045}, {&bass, 0.3}, {&harp, 0.1}, {&melody, 0.22}, {&chime, 0.03}}};
  Mono left(kLoop, 0.0);
  Mono right(kLoop, 0.0);
  Mono send(kLoop, 0.0);
  for (const Layer& layer : layers) {
    for (std::size_t i = 0; i < kLoop; ++i) {
      left[i] += layer.bus->left[i] * layer.level;
      right[i] += layer.bus->right[i] * layer.level;
      send[i] += layer.bus->send[i] * layer.level;
    }
  }
  Room roomLeft(0);
  Room roomRight(23);
  const double wet = 0.06;
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < kLoop; ++i) {
      const double l = roomLeft.process(send[i]);
      const double r = roomRight.process(send[i]);
      if (pass == 1) {
        left[i] += wet * l;
        right[i] += wet * r;
      }
    }
  }

  // No offset (removing the mean keeps the loop's seam as it is), and
  // the loudest sample at half of full scale: calm, behind the effects.
  double meanLeft = 0;
  double meanRight = 0;
  for (std::size_t i = 0; i < kLoop; ++i) {
    meanLeft += left[i];
    meanRight += right[i];
  }
  meanLeft /= kLoop;
  meanRight /= kLoop;
  double loudest = 0;
  for (std::size_t i = 0; i < kLoop; ++i) {
    left[i] -= meanLeft;
    right[i] -= meanRight;
    loudest = std::max({loudest, std::abs(left[i]), std::abs(right[i])});
  }
  const double gain = loudest > 0 ? 0.5 / loudest : 0;
  std::vector<int16_t> out(kLoop * 2);
  for (std::size_t i = 0; i < kLoop; ++i) {
    out[2 * i] = toSample(left[i] * gain);
    out[2 * i + 1] = toSample(right[i] * gain);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::printf("kelo-soundgen %s\n", KELO_VERSION);
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::printf("usage: kelo-soundgen OUTPUT_FOLDER\n");
    return 0;
  }
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: kelo-soundgen OUTPUT_FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  struct Effect {
    const char* file;
    std::vector<int16_t> (*make)();
  };
  const std::array<Effect, 7> effects = {{
      {"btnup.wav", makeButtonClick},
      {"clickcard.wav", makeCardClick},
      {"blast.wav", makeBlast},
      {"hint.wav", makeHint},
      {"shuffle.wav", makeShuffle},
      {"pass.wav", makePass},
      {"gamefail.wav", makeGameFail},
  }};
  bool ok = true;
  for (const Effect& effect : effects) ok = writeWav(folder / effect.file, effect.make(), 1) && ok;
  ok = writeWav(folder / "music.wav", makeMusic(), 2) && ok;
  if (!ok) {
    std::fprintf(stderr, "kelo-soundgen: cannot write into %s\n", folder.string().c_str());
    return 1;
  }
  return 0;
}
