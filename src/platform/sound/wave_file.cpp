// The RIFF WAVE chunk walk. Every length in the file is checked against the bytes that are really
// there before it is used, so a damaged file gives false and never a read out of bounds.
#include "platform/sound/wave_file.h"

#include <cstring>

namespace tv {
namespace {

constexpr std::uint16_t ExtensibleTag = 0xFFFE;
constexpr std::size_t ChunkHeaderSize = 8;
constexpr std::size_t UnknownLength = 0xFFFFFFFF;

std::uint16_t read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t read32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool hasId(const std::uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// Reads the "fmt " content into info; false for a format that is not uncompressed PCM we can play.
bool readFormat(const std::uint8_t* content, std::size_t length, WaveInfo& info) {
  if (length < 16) return false;
  std::uint16_t tag = read16(content);
  info.channels = read16(content + 2);
  info.sampleRate = read32(content + 4);
  info.blockAlign = read16(content + 12);
  info.bitsPerSample = read16(content + 14);
  std::uint16_t validBits = info.bitsPerSample;
  if (tag == ExtensibleTag) {
    // The extensible layout states the container's width in bitsPerSample, the valid bits at byte
    // 18 and the real format in the first two bytes of its sub-format GUID at byte 24.
    if (length < 40 || info.bitsPerSample % 8 != 0) return false;
    validBits = read16(content + 18);
    if (validBits == 0) validBits = info.bitsPerSample;
    tag = read16(content + 24);
  }
  if (info.channels == 0 || info.sampleRate == 0 || info.blockAlign == 0) return false;
  if (validBits == 0 || validBits > info.bitsPerSample) return false;
  info.containerBytes = static_cast<std::uint16_t>((info.bitsPerSample + 7) / 8);
  if (tag == static_cast<std::uint16_t>(SampleFormat::IntegerPcm)) {
    if (info.containerBytes > 4) return false;
    info.format = SampleFormat::IntegerPcm;
  } else if (tag == static_cast<std::uint16_t>(SampleFormat::FloatPcm)) {
    if (info.bitsPerSample != 32 && info.bitsPerSample != 64) return false;
    info.format = SampleFormat::FloatPcm;
  } else {
    return false;
  }
  return info.blockAlign == info.channels * info.containerBytes;
}

}  // namespace

bool parseWave(const std::uint8_t* bytes, std::size_t size, WaveInfo& info) {
  if (bytes == nullptr || size < 12 || !hasId(bytes, "RIFF") || !hasId(bytes + 8, "WAVE")) return false;
  WaveInfo found;
  bool haveFormat = false;
  std::size_t offset = 12;
  while (size - offset >= ChunkHeaderSize) {
    const std::uint8_t* header = bytes + offset;
    std::size_t length = read32(header + 4);
    std::size_t contentStart = offset + ChunkHeaderSize;
    // A recorder that streams writes the data chunk's header before it knows the length, and
    // leaves this mark when it never comes back to fill it in: the samples run to the file's end.
    if (haveFormat && hasId(header, "data") && length == UnknownLength) length = size - contentStart;
    if (length > size - contentStart) return false;
    const std::uint8_t* content = bytes + contentStart;
    if (!haveFormat && hasId(header, "fmt ")) {
      if (!readFormat(content, length, found)) return false;
      haveFormat = true;
    } else if (haveFormat && hasId(header, "data")) {
      found.samples = content;
      found.sampleBytes = length - length % found.blockAlign;
      if (found.sampleBytes == 0) return false;
      info = found;
      return true;
    }
    // An odd-length chunk is followed by one pad byte.
    std::size_t next = contentStart + length + (length & 1);
    if (next > size) return false;
    offset = next;
  }
  return false;
}

std::int64_t convertedSoundBytes(const WaveInfo& info, const OutputFormat& out) {
  const std::int64_t rate = info.sampleRate;
  if (rate < MinSoundRate || rate > MaxSoundRate || info.channels > MaxSoundChannels) return 0;
  if (info.blockAlign == 0 || out.rate < MinSoundRate || out.rate > MaxSoundRate) return 0;
  if (out.channels < 1 || out.channels > MaxSoundChannels || out.bytesPerSample < 1 || out.bytesPerSample > 4)
    return 0;
  const std::int64_t frames = static_cast<std::int64_t>(info.sampleBytes / info.blockAlign);
  if (frames > MaxSoundSeconds * rate) return 0;
  // frames <= 30 * 192000 and out.rate <= 192000 keep this product far inside 64 bits.
  const std::int64_t outFrames = (frames * out.rate + rate - 1) / rate;
  const std::int64_t bytes = outFrames * out.channels * out.bytesPerSample;
  return bytes <= MaxConvertedSoundBytes ? bytes : 0;
}

}  // namespace tv
