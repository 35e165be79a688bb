// Reading the sample format and samples out of a RIFF WAVE file held in memory, and the limits a
// sound must keep once converted for the sound device; no library involved.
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
  std::uint16_t bitsPerSample = 0;   // as the file states it; the container may be wider
  std::uint16_t containerBytes = 0;  // bytes holding one sample of one channel
  std::uint16_t blockAlign = 0;      // bytes of one sample frame: channels * containerBytes
  const std::uint8_t* samples = nullptr;
  std::size_t sampleBytes = 0;  // a whole number of frames, at least one
};

// Walks the chunks of a RIFF WAVE file: "RIFF" at 0, "WAVE" at 8, chunks from byte 12, the first
// "fmt " chunk, then the first "data" chunk after it. A "data" length of 0xFFFFFFFF, left by
// recorders that stream, and an odd "data" chunk that ends the file without its pad byte both mean
// the samples that are there. Accepts integer PCM in containers of 1 to 4
// bytes (8-bit unsigned, wider signed; fewer valid bits than the container, such as 20-bit samples
// in 3 bytes, are fine) and 32- or 64-bit float, plain or in the extensible layout. False, with info
// untouched, for anything else: a chunk running past the end, a short "fmt ", zero channels, rate or
// block alignment, a block alignment that does not match the format, or no whole sample frame.
bool parseWave(const std::uint8_t* bytes, std::size_t size, WaveInfo& info);

// The sound device's sample format, which every sound is converted to before it is handed on.
struct OutputFormat {
  std::int64_t rate = 0;
  std::int64_t channels = 0;
  std::int64_t bytesPerSample = 0;
};

// What a short sound effect may be. Rates outside what audio hardware uses, many channels or a long
// sound would each make the converted sound (and its conversion) large and slow for no good reason.
constexpr std::int64_t MinSoundRate = 8'000;
constexpr std::int64_t MaxSoundRate = 192'000;
constexpr std::int64_t MaxSoundChannels = 8;
constexpr std::int64_t MaxSoundSeconds = 30;
constexpr std::int64_t MaxConvertedSoundBytes = std::int64_t{16} << 20;

// The size in bytes of the sound once converted to out (sample frames rounded up), or 0 when the
// sound breaks one of the limits above or out is no usable format. 64-bit throughout.
std::int64_t convertedSoundBytes(const WaveInfo& info, const OutputFormat& out);

}  // namespace tv
