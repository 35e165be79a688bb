// RIFF WAVE files for the sound tests.
#include "support/wave_writer.h"

namespace tv::test {
namespace {

// Little-endian: the low byte goes first and bits above the 16th are dropped, so 0x1234 gives 0x34
// then 0x12.
void put16(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(Bytes& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// Always four bytes: a shorter id is padded with spaces and characters past the fourth are
// dropped.
void putId(Bytes& out, const std::string& id) {
  for (std::size_t i = 0; i < 4; ++i) out.push_back(i < id.size() ? static_cast<std::uint8_t>(id[i]) : ' ');
}

}  // namespace

Bytes waveFormat(std::uint16_t formatTag, std::uint16_t channels, std::uint32_t sampleRate,
                 std::uint16_t bitsPerSample, std::uint16_t blockAlign) {
  Bytes out;
  put16(out, formatTag);
  put16(out, channels);
  put32(out, sampleRate);
  // The byte rate is the sample rate times the block align in 32 bits, so 44100 Hz at 4 bytes a
  // block gives 176400.
  put32(out, sampleRate * blockAlign);
  put16(out, blockAlign);
  put16(out, bitsPerSample);
  return out;
}

Bytes waveFormat(std::uint16_t formatTag, std::uint16_t channels, std::uint32_t sampleRate,
                 std::uint16_t bitsPerSample) {
  // Integer division: 2 channels of 12 bits give 3, and a single 4-bit channel gives 0.
  return waveFormat(formatTag, channels, sampleRate, bitsPerSample,
                    static_cast<std::uint16_t>(channels * bitsPerSample / 8));
}

RiffBuilder::RiffBuilder(const std::string& formType) {
  putId(bytes_, "RIFF");
  // A zero placeholder for the RIFF size, which bytes() fills in on its copy.
  put32(bytes_, 0);
  putId(bytes_, formType);
}

RiffBuilder& RiffBuilder::chunk(const std::string& id, const Bytes& content) {
  chunkClaiming(id, static_cast<std::uint32_t>(content.size()), content);
  // The pad byte is not counted in the chunk's own length, but it is counted in the RIFF size.
  if (content.size() % 2 == 1) bytes_.push_back(0);
  return *this;
}

RiffBuilder& RiffBuilder::chunkClaiming(const std::string& id, std::uint32_t declaredLength,
                                        const Bytes& content) {
  putId(bytes_, id);
  put32(bytes_, declaredLength);
  bytes_.insert(bytes_.end(), content.begin(), content.end());
  return *this;
}

Bytes RiffBuilder::bytes() const {
  Bytes out = bytes_;
  // Everything after the 8-byte RIFF header: monoWave16 with two samples gives 4 + (8 + 16) + (8 +
  // 4) = 40, written little-endian into bytes 4 to 7.
  std::uint32_t riffSize = static_cast<std::uint32_t>(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<std::uint8_t>(riffSize >> (8 * i));
  return out;
}

Bytes monoWave16(std::uint32_t sampleRate, const std::vector<std::int16_t>& samples) {
  Bytes data;
  for (std::int16_t s : samples) put16(data, static_cast<std::uint16_t>(s));
  return RiffBuilder().chunk("fmt ", waveFormat(1, 1, sampleRate, 16)).chunk("data", data).bytes();
}

}  // namespace tv::test
