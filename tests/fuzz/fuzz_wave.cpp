// Fuzzes the sound loader as the game runs it: the RIFF chunk walk on whatever bytes a file may hold,
// then the conversion to a sound device's format, whose size must stay inside the stated bound.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sound/sound_convert.h"
#include "platform/sound/wave_file.h"

namespace {

// Formats sound devices open with: the game's usual one, and others SDL_mixer may be given.
struct Device {
  int rate;
  SDL_AudioFormat format;
  int channels;
};
constexpr Device Devices[] = {{44100, AUDIO_S16SYS, 2}, {48000, AUDIO_F32SYS, 1}, {96000, AUDIO_S32SYS, 8}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tv::WaveInfo info;
  if (!tv::parseWave(data, size, info)) return 0;
  // What the parser hands on must lie inside the file and hold whole sample frames.
  if (info.samples < data || info.samples + info.sampleBytes > data + size) __builtin_trap();
  if (info.channels == 0 || info.blockAlign == 0 || info.sampleBytes == 0) __builtin_trap();
  if (info.sampleBytes % info.blockAlign != 0) __builtin_trap();
  if (info.blockAlign != info.channels * info.containerBytes) __builtin_trap();

  const Device& device = Devices[size % 3];
  std::vector<std::uint8_t> converted;
  const bool made = tv::convertSound(info, device.rate, device.format, device.channels, converted);
  const std::int64_t frameBytes = device.channels * SDL_AUDIO_BITSIZE(device.format) / 8;
  const std::int64_t planned =
      tv::convertedSoundBytes(info, {device.rate, device.channels, SDL_AUDIO_BITSIZE(device.format) / 8});
  if (made && (planned == 0 || static_cast<std::int64_t>(converted.size()) % frameBytes != 0))
    __builtin_trap();
  // A few frames of the resampler's tail are allowed beyond the exact ratio, nothing more.
  if (static_cast<std::int64_t>(converted.size()) > planned + 4096 * frameBytes) __builtin_trap();
  if (!made && !converted.empty()) __builtin_trap();
  return 0;
}
