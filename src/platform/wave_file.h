// Reading the sample format and samples out of a RIFF WAVE file held in memory; no library involved.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tv {

// Uncompressed sample formats a sound may hold.
enum class SampleFormat { IntegerPcm = 1, FloatPcm = 3 };

// What a WAVE file holds: its sample format and where its samples lie inside the file's bytes.
struct WaveInfo {
  SampleFormat format = SampleFormat::IntegerPcm;
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint16_t blockAlign = 0;  // bytes of one sample frame: channels * bitsPerSample / 8
  const std::uint8_t* samples = nullptr;
  std::size_t sampleBytes = 0;  // a whole number of frames, at least one
};

// Walks the chunks of a RIFF WAVE file: "RIFF" at 0, "WAVE" at 8, chunks from byte 12, the first
// "fmt " chunk, then the first "data" chunk after it. Accepts integer PCM of 8, 16, 24 or 32 bits
// and 32-bit float, plain or in the extensible layout. False, with info untouched, for anything
// else: a chunk running past the end, a short "fmt ", zero channels, rate or block alignment, a
// block alignment that does not match the format, or no whole sample frame.
bool parseWave(const std::uint8_t* bytes, std::size_t size, WaveInfo& info);

}  // namespace tv
