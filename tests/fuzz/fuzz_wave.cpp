// Fuzzes the sound loader's RIFF chunk walk on whatever bytes a file may hold.
#include <cstddef>
#include <cstdint>

#include "platform/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tv::WaveInfo info;
  if (!tv::parseWave(data, size, info)) return 0;
  // What the parser hands on must lie inside the file and hold whole sample frames.
  if (info.samples < data || info.samples + info.sampleBytes > data + size) __builtin_trap();
  if (info.channels == 0 || info.blockAlign == 0 || info.sampleBytes == 0) __builtin_trap();
  if (info.sampleBytes % info.blockAlign != 0) __builtin_trap();
  volatile std::uint8_t first = info.samples[0];
  volatile std::uint8_t last = info.samples[info.sampleBytes - 1];
  (void)first;
  (void)last;
  return 0;
}
