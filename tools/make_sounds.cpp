// Synthesises the game's five sound effects and writes them as 16-bit mono PCM WAVE files:
//   make_sounds [folder]   (default: SOUNDS)
// Everything is computed here from sine waves and seeded noise; no recording is used.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr int Rate = 44100;
constexpr double Pi = 3.14159265358979323846;

using Samples = std::vector<double>;

Samples silence(double seconds) { return Samples(static_cast<std::size_t>(seconds * Rate), 0.0); }

double timeOf(std::size_t i) { return static_cast<double>(i) / Rate; }

// A decaying partial whose pitch glides exponentially from `from` to `to` hertz over `glide` seconds.
void addTone(Samples& out, double start, double from, double to, double glide, double amplitude, double decay,
             double attack = 0.002) {
  double phase = 0;
  for (std::size_t i = static_cast<std::size_t>(start * Rate); i < out.size(); ++i) {
    double t = timeOf(i) - start;
    double frequency = from * std::pow(to / from, std::min(t / glide, 1.0));
    phase += 2 * Pi * frequency / Rate;
    double envelope = std::min(t / attack, 1.0) * std::exp(-t / decay);
    out[i] += amplitude * envelope * std::sin(phase);
  }
}

// Noise from a fixed-seed generator, so every run writes the same files.
struct Noise {
  std::uint32_t state = 0x2545F491;
  double next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 4294967295.0 * 2 - 1;
  }
};

// Noise through a resonant band-pass whose centre follows `centre(t)`, shaped by `envelope(t)`.
template <typename Centre, typename Envelope>
void addBandNoise(Samples& out, double start, Centre centre, Envelope envelope, double amplitude,
                  double q = 2.5) {
  Noise noise;
  double low = 0, band = 0;
  for (std::size_t i = static_cast<std::size_t>(start * Rate); i < out.size(); ++i) {
    double t = timeOf(i) - start;
    // Chamberlin state-variable filter.
    double f = 2 * std::sin(Pi * centre(t) / Rate);
    double high = noise.next() - low - band / q;
    band += f * high;
    low += f * band;
    out[i] += amplitude * envelope(t) * band;
  }
}

// Scales to the peak, fades the last few milliseconds to silence and writes 16-bit PCM.
bool writeWave(const std::filesystem::path& path, Samples samples, double peak = 0.7) {
  double loudest = 1e-9;
  for (double s : samples) loudest = std::max(loudest, std::abs(s));
  std::size_t fade = std::min<std::size_t>(samples.size(), Rate / 200);
  for (std::size_t i = 0; i < fade; ++i) samples[samples.size() - 1 - i] *= static_cast<double>(i) / fade;
  std::vector<std::uint8_t> data;
  for (double s : samples) {
    auto value = static_cast<std::int16_t>(std::lround(std::clamp(s / loudest * peak, -1.0, 1.0) * 32767));
    data.push_back(static_cast<std::uint8_t>(value & 0xFF));
    data.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
  }
  std::vector<std::uint8_t> file;
  auto put = [&file](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  auto id = [&file](const char* text) { file.insert(file.end(), text, text + 4); };
  id("RIFF");
  put(static_cast<std::uint32_t>(36 + data.size()), 4);
  id("WAVE");
  id("fmt ");
  put(16, 4);
  put(1, 2);  // integer PCM
  put(1, 2);  // mono
  put(Rate, 4);
  put(Rate * 2, 4);
  put(2, 2);
  put(16, 2);
  id("data");
  put(static_cast<std::uint32_t>(data.size()), 4);
  file.insert(file.end(), data.begin(), data.end());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return static_cast<bool>(out);
}

// A soft, short tick: a high partial over a lower body, both gone within a few tens of ms.
Samples click() {
  Samples s = silence(0.06);
  addTone(s, 0, 2400, 2200, 0.02, 0.5, 0.006, 0.0008);
  addTone(s, 0, 1200, 1100, 0.02, 0.8, 0.012, 0.0008);
  return s;
}

// A tile locking home: a woody knock with a falling pitch, and a lighter second knock after it.
Samples snap() {
  Samples s = silence(0.18);
  addTone(s, 0, 900, 520, 0.04, 1.0, 0.025, 0.001);
  addTone(s, 0, 1800, 1040, 0.04, 0.3, 0.012, 0.001);
  addBandNoise(
      s, 0, [](double) { return 3000.0; },
      [](double t) { return std::min(t / 0.0005, 1.0) * std::exp(-t / 0.004); }, 0.6);
  addTone(s, 0.055, 1200, 760, 0.03, 0.55, 0.02, 0.001);
  return s;
}

// A quarter turn: filtered air that sweeps up and fades, rising and falling smoothly.
Samples woosh() {
  const double length = 0.3;
  Samples s = silence(length);
  addBandNoise(
      s, 0, [length](double t) { return 350 + 1900 * std::pow(t / length, 1.5); },
      [length](double t) { return std::pow(std::sin(Pi * t / length), 2); }, 1.0, 1.8);
  return s;
}

// Two tiles trading places: one tone gliding up while another glides down, crossing midway.
Samples swap() {
  const double length = 0.28;
  Samples s = silence(length);
  addTone(s, 0, 440, 880, length, 0.6, 0.2, 0.015);
  addTone(s, 0, 880, 440, length, 0.45, 0.2, 0.015);
  addTone(s, 0, 1320, 2640, length, 0.08, 0.1, 0.015);
  return s;
}

// The finished picture: a rising major arpeggio of bell-like notes that ring out together.
Samples success() {
  Samples s = silence(0.95);
  const double notes[] = {523.25, 659.25, 783.99, 1046.50};
  for (int i = 0; i < 4; ++i) {
    double start = 0.1 * i;
    addTone(s, start, notes[i], notes[i], 1, 0.6, 0.35, 0.004);
    addTone(s, start, notes[i] * 2, notes[i] * 2, 1, 0.15, 0.18, 0.004);
    addTone(s, start, notes[i] * 3, notes[i] * 3, 1, 0.05, 0.1, 0.004);
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path folder = argc > 1 ? argv[1] : "SOUNDS";
  std::filesystem::create_directories(folder);
  struct Sound {
    const char* name;
    Samples samples;
  } sounds[] = {{"click.wav", click()},
                {"snap.wav", snap()},
                {"woosh.wav", woosh()},
                {"swap.wav", swap()},
                {"success.wav", success()}};
  for (auto& sound : sounds) {
    if (!writeWave(folder / sound.name, sound.samples)) {
      std::fprintf(stderr, "make_sounds: cannot write %s\n", (folder / sound.name).c_str());
      return 1;
    }
  }
  return 0;
}
