// Builds RIFF WAVE files byte by byte, good ones and deliberately broken ones.
#pragma once
#include <cstdint>
#include <string>

#include "support/fixture_files.h"

namespace tv::test {

// The 16 bytes of a plain "fmt " chunk.
Bytes waveFormat(std::uint16_t formatTag, std::uint16_t channels, std::uint32_t sampleRate,
                 std::uint16_t bitsPerSample, std::uint16_t blockAlign);

// The same with the usual block alignment, channels * bitsPerSample / 8.
Bytes waveFormat(std::uint16_t formatTag, std::uint16_t channels, std::uint32_t sampleRate,
                 std::uint16_t bitsPerSample);

// A RIFF file assembled chunk by chunk; bytes() gives the file with its RIFF size filled in.
class RiffBuilder {
 public:
  explicit RiffBuilder(const std::string& formType = "WAVE");
  // Appends a chunk with its true length, and a pad byte after odd content.
  RiffBuilder& chunk(const std::string& id, const Bytes& content);
  // Appends a chunk header claiming declaredLength, followed by content as it is.
  RiffBuilder& chunkClaiming(const std::string& id, std::uint32_t declaredLength, const Bytes& content);
  Bytes bytes() const;

 private:
  Bytes bytes_;
};

// A canonical mono 16-bit PCM file holding the samples.
Bytes monoWave16(std::uint32_t sampleRate, const std::vector<std::int16_t>& samples);

}  // namespace tv::test
