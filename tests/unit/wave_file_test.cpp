// The RIFF WAVE chunk walk on small good and broken files made here.
#include "platform/sound/wave_file.h"

#include <gtest/gtest.h>

#include "support/wave_writer.h"

namespace tv {
namespace {

using test::Bytes;
using test::RiffBuilder;
using test::waveFormat;

// Format code 1 is integer PCM in RIFF WAVE, here one channel of 16-bit samples; its body is the
// plain 16-byte form.
const Bytes Mono16 = waveFormat(1, 1, 22050, 16);
// Four little-endian 16-bit samples, 1 to 4, or two samples when read as 32-bit float.
const Bytes FourSamples = {1, 0, 2, 0, 3, 0, 4, 0};

// The samples begin at 44: the 12-byte RIFF header, the 8-byte fmt header, its 16-byte body, and
// the 8-byte data header.
Bytes canonical() { return RiffBuilder().chunk("fmt ", Mono16).chunk("data", FourSamples).bytes(); }

struct GoodCase {
  const char* name;
  Bytes file;
  std::uint16_t channels;
  std::uint16_t bits;
  SampleFormat format;
  // Offset of the first sample in file. An odd 3-byte LIST chunk ahead takes 8 + 3 + 1 pad bytes
  // and moves the samples from 44 to 56. A 2-byte data chunk ahead of fmt moves them to 54, and
  // the parser must ignore it.
  std::size_t samplesAt;
  // Sample bytes rounded down to whole frames. Five data bytes at a block align of 2 give 4, as in
  // TrailingPartialFrameIsDropped.
  std::size_t sampleBytes;
};

// Lets gtest name a failing case instead of printing its bytes.
void PrintTo(const GoodCase& c, std::ostream* out) { *out << c.name; }

class GoodWaves : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodWaves, GiveTheFormatAndTheSamples) {
  const GoodCase& c = GetParam();
  WaveInfo info;
  ASSERT_TRUE(parseWave(c.file.data(), c.file.size(), info));
  EXPECT_EQ(info.channels, c.channels);
  EXPECT_EQ(info.bitsPerSample, c.bits);
  EXPECT_EQ(info.format, c.format);
  // The parser must point into the caller's buffer at the expected offset rather than into a copy.
  EXPECT_EQ(info.samples, c.file.data() + c.samplesAt);
  EXPECT_EQ(info.sampleBytes, c.sampleBytes);
  // A frame holds one container per channel. For example, 2 channels of 3-byte containers give a
  // block align of 6.
  EXPECT_EQ(info.blockAlign, info.channels * info.containerBytes);
  // bitsPerSample is rounded up to whole bytes: 12 bits take 2 bytes, 24 take 3. In the 20-in-24
  // extensible case the expected bits are the container's 24, not the valid 20.
  EXPECT_EQ(info.containerBytes, (c.bits + 7) / 8);
}

// A stereo extensible "fmt " chunk: containerBits per sample, validBits of them used.
Bytes extensible(std::uint16_t subFormat, std::uint16_t containerBits, std::uint16_t validBits) {
  // Format code 0xFFFE, stereo at 48000 Hz. Block align is two containers, rounded up to whole
  // bytes per container.
  Bytes fmt =
      waveFormat(0xFFFE, 2, 48000, containerBits, static_cast<std::uint16_t>(2 * ((containerBits + 7) / 8)));
  // The extension is a two-byte count of the 22 bytes that follow, two bytes of valid bits, a
  // four-byte channel mask, and the subformat, whose first two bytes carry its code.
  Bytes extension = {22,
                     0,
                     static_cast<std::uint8_t>(validBits),
                     0,
                     3,
                     0,
                     0,
                     0,
                     static_cast<std::uint8_t>(subFormat),
                     static_cast<std::uint8_t>(subFormat >> 8)};
  // Ten bytes so far, so 14 filler bytes make the 16-byte subformat. With the 16-byte base, the
  // fmt body is 40 bytes, which puts the samples at 12 + 8 + 40 + 8 = 68.
  extension.resize(24, 0xAA);  // rest of the GUID
  fmt.insert(fmt.end(), extension.begin(), extension.end());
  return fmt;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, GoodWaves,
    ::testing::Values(
        GoodCase{.name = "Canonical",
                 .file = canonical(),
                 .channels = 1, .bits = 16, .format = SampleFormat::IntegerPcm,
                 .samplesAt = 44, .sampleBytes = 8},
        GoodCase{.name = "EightBitStereo",
                 .file = RiffBuilder()
                             .chunk("fmt ", waveFormat(1, 2, 8000, 8))
                             .chunk("data", {128, 128, 0, 255})
                             .bytes(),
                 .channels = 2, .bits = 8, .format = SampleFormat::IntegerPcm,
                 .samplesAt = 44, .sampleBytes = 4},
        GoodCase{.name = "OddListChunkIsPaddedBeforeFormat",
                 .file = RiffBuilder()
                             .chunk("LIST", {1, 2, 3})
                             .chunk("fmt ", Mono16)
                             .chunk("data", FourSamples)
                             .bytes(),
                 .channels = 1, .bits = 16, .format = SampleFormat::IntegerPcm,
                 .samplesAt = 56, .sampleBytes = 8},
        GoodCase{.name = "DataBeforeFormatIsSkipped",
                 .file = RiffBuilder()
                             .chunk("data", {9, 9})
                             .chunk("fmt ", Mono16)
                             .chunk("data", FourSamples)
                             .bytes(),
                 .channels = 1, .bits = 16, .format = SampleFormat::IntegerPcm,
                 .samplesAt = 54, .sampleBytes = 8},
        GoodCase{.name = "LongerFormatChunk",
                 .file = RiffBuilder()
                             .chunk("fmt ",
                                    [] {
                                      // Two bytes past the plain 16-byte body move the samples to
                                      // 46. The parser must step by the chunk's stated length, not
                                      // a fixed 16.
                                      Bytes fmt = waveFormat(1, 1, 22050, 16);
                                      fmt.insert(fmt.end(), {0, 0});
                                      return fmt;
                                    }())
                             .chunk("data", FourSamples)
                             .bytes(),
                 .channels = 1, .bits = 16, .format = SampleFormat::IntegerPcm,
                 .samplesAt = 46, .sampleBytes = 8},
        GoodCase{.name = "TrailingPartialFrameIsDropped",
                 .file = RiffBuilder().chunk("fmt ", Mono16).chunk("data", {1, 0, 2, 0, 3}).bytes(),
                 .channels = 1, .bits = 16, .format = SampleFormat::IntegerPcm,
                 .samplesAt = 44, .sampleBytes = 4},
        GoodCase{.name = "Float32",
                 .file = RiffBuilder()
                             .chunk("fmt ", waveFormat(3, 1, 44100, 32))
                             .chunk("data", FourSamples)
                             .bytes(),
                 .channels = 1, .bits = 32, .format = SampleFormat::FloatPcm,
                 .samplesAt = 44, .sampleBytes = 4 * 2},
        GoodCase{.name = "Pcm24",
                 .file = RiffBuilder()
                             .chunk("fmt ", waveFormat(1, 1, 44100, 24))
                             .chunk("data", {1, 2, 3})
                             .bytes(),
                 .channels = 1, .bits = 24, .format = SampleFormat::IntegerPcm,
                 .samplesAt = 44, .sampleBytes = 3},
        GoodCase{.name = "ExtensiblePcm",
                 .file = RiffBuilder()
                             .chunk("fmt ", extensible(1, 16, 16))
                             .chunk("data", FourSamples)
                             .bytes(),
                 .channels = 2, .bits = 16, .format = SampleFormat::IntegerPcm,
                 .samplesAt = 68, .sampleBytes = 8},
        GoodCase{.name = "TwelveBitPcmInTwoBytes",
                 .file = RiffBuilder()
                             .chunk("fmt ", waveFormat(1, 1, 22050, 12, 2))
                             .chunk("data", FourSamples)
                             .bytes(),
                 .channels = 1, .bits = 12, .format = SampleFormat::IntegerPcm,
                 .samplesAt = 44, .sampleBytes = 8},
        GoodCase{.name = "TwentyBitsInThreeByteContainers",
                 .file = RiffBuilder()
                             .chunk("fmt ", extensible(1, 24, 20))
                             .chunk("data", Bytes(12, 0))
                             .bytes(),
                 .channels = 2, .bits = 24, .format = SampleFormat::IntegerPcm,
                 .samplesAt = 68, .sampleBytes = 12},
        // Left by recorders that stream: the length never filled in, and no pad after the last sample.,
        GoodCase{.name = "DataOfUnknownLengthRunsToTheEnd",
                 .file = RiffBuilder()
                             .chunk("fmt ", Mono16)
                             .chunkClaiming("data", 0xFFFFFFFF, {1, 0, 2, 0, 3})
                             .bytes(),
                 .channels = 1, .bits = 16, .format = SampleFormat::IntegerPcm,
                 .samplesAt = 44, .sampleBytes = 4},
        GoodCase{.name = "OddDataEndingTheFileWithoutItsPad",
                 .file = RiffBuilder() 
                             .chunk("fmt ", waveFormat(1, 1, 8000, 8)) 
                             .chunkClaiming("data", 3, {128, 129, 130}) 
                             .bytes(),
                 .channels = 1, .bits = 8, .format = SampleFormat::IntegerPcm,
                 .samplesAt = 44, .sampleBytes = 3},
        GoodCase{.name = "Float64",
                 .file = RiffBuilder()
                             .chunk("fmt ", waveFormat(3, 1, 22050, 64))
                             .chunk("data", Bytes(16, 0))
                             .bytes(),
                 .channels = 1, .bits = 64, .format = SampleFormat::FloatPcm,
                 .samplesAt = 44, .sampleBytes = 16}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct BadCase {
  const char* name;
  Bytes file;
};

void PrintTo(const BadCase& c, std::ostream* out) { *out << c.name; }

class BadWaves : public ::testing::TestWithParam<BadCase> {};

// Channels are preset to 77, so any write by a refused parse shows up as a changed value.
TEST_P(BadWaves, AreRefusedAndLeaveInfoUntouched) {
  const BadCase& c = GetParam();
  WaveInfo info;
  info.channels = 77;
  EXPECT_FALSE(parseWave(c.file.data(), c.file.size(), info));
  EXPECT_EQ(info.channels, 77);
}

// Keeping 50 bytes leaves 6 of the canonical file's 8 sample bytes. Keeping 40 cuts the data
// header halfway, since fmt ends at 36. Keeping 4 leaves only the RIFF id.
Bytes truncated(Bytes file, std::size_t size) {
  file.resize(size);
  return file;
}

// Overwrites the four id bytes at offset at. Offset 0 is the RIFF id and 8 the WAVE form type, so
// id needs at least four characters.
Bytes withId(Bytes file, std::size_t at, const char* id) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(id[i]);
  return file;
}

// An all-ones length passes as "runs to the end" only on a data chunk (see the good cases); on any
// other chunk it is refused. Accepted formats are integer PCM up to 24-bit containers (12 bits in
// 2 bytes included) and float of 32 or 64 bits, so 16-bit float, 40-bit PCM and code 2 are
// refused. Block align must equal channels times container bytes, so 3 for mono 16-bit fails.
INSTANTIATE_TEST_SUITE_P(
    Table, BadWaves,
    ::testing::Values(
        BadCase{"Empty", {}}, BadCase{"OnlyRiff", truncated(canonical(), 4)},
        BadCase{"NotRiff", withId(canonical(), 0, "RIFX")},
        BadCase{"NotWave", withId(canonical(), 8, "AVI ")}, BadCase{"NoChunks", RiffBuilder().bytes()},
        BadCase{"NoDataChunk", RiffBuilder().chunk("fmt ", Mono16).bytes()},
        BadCase{"NoFormatChunk", RiffBuilder().chunk("data", FourSamples).bytes()},
        BadCase{"DataCutShort", truncated(canonical(), 50)},
        BadCase{"HeaderCutShort", truncated(canonical(), 40)},
        BadCase{"DataLengthPastTheEnd",
                RiffBuilder().chunk("fmt ", Mono16).chunkClaiming("data", 9, FourSamples).bytes()},
        BadCase{"ChunkLengthWouldOverflow", RiffBuilder()
                                                .chunkClaiming("junk", 0xFFFFFFFF, {})
                                                .chunk("fmt ", Mono16)
                                                .chunk("data", FourSamples)
                                                .bytes()},
        BadCase{"UnknownLengthWithoutAWholeFrame",
                RiffBuilder().chunk("fmt ", Mono16).chunkClaiming("data", 0xFFFFFFFF, {1}).bytes()},
        BadCase{"FormatLengthPastTheEnd", RiffBuilder().chunkClaiming("fmt ", 1000, Mono16).bytes()},
        BadCase{"ShortFormat", RiffBuilder()
                                   .chunk("fmt ", Bytes(Mono16.begin(), Mono16.begin() + 14))
                                   .chunk("data", FourSamples)
                                   .bytes()},
        BadCase{
            "ZeroChannels",
            RiffBuilder().chunk("fmt ", waveFormat(1, 0, 22050, 16, 2)).chunk("data", FourSamples).bytes()},
        BadCase{
            "ZeroBlockAlign",
            RiffBuilder().chunk("fmt ", waveFormat(1, 1, 22050, 16, 0)).chunk("data", FourSamples).bytes()},
        BadCase{
            "MismatchedBlockAlign",
            RiffBuilder().chunk("fmt ", waveFormat(1, 1, 22050, 16, 3)).chunk("data", FourSamples).bytes()},
        BadCase{"ZeroRate",
                RiffBuilder().chunk("fmt ", waveFormat(1, 1, 0, 16)).chunk("data", FourSamples).bytes()},
        BadCase{
            "Compressed",
            RiffBuilder().chunk("fmt ", waveFormat(2, 1, 22050, 4, 256)).chunk("data", FourSamples).bytes()},
        BadCase{"Float16",
                RiffBuilder().chunk("fmt ", waveFormat(3, 1, 22050, 16)).chunk("data", FourSamples).bytes()},
        BadCase{"FortyBitPcm",
                RiffBuilder().chunk("fmt ", waveFormat(1, 1, 22050, 40)).chunk("data", Bytes(10, 0)).bytes()},
        BadCase{"ValidBitsWiderThanContainer",
                RiffBuilder().chunk("fmt ", extensible(1, 16, 24)).chunk("data", FourSamples).bytes()},
        BadCase{"ExtensibleContainerNotWholeBytes",
                RiffBuilder().chunk("fmt ", extensible(1, 20, 20)).chunk("data", Bytes(6, 0)).bytes()},
        BadCase{
            "ShortExtensible",
            RiffBuilder().chunk("fmt ", waveFormat(0xFFFE, 1, 22050, 16)).chunk("data", FourSamples).bytes()},
        BadCase{"NoWholeFrame", RiffBuilder().chunk("fmt ", Mono16).chunk("data", {1}).bytes()}),
    [](const auto& info) { return std::string(info.param.name); });

// What a sound becomes on the device, in bytes, and the limits that refuse it (0).
struct SizeCase {
  // Each case is a sound's rate, channels and frame count, the device format, and the expected
  // converted size in bytes, where 0 means refused.
  const char* name;
  std::uint32_t rate;
  std::uint16_t channels;
  std::int64_t frames;
  OutputFormat out;
  std::int64_t bytes;
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class ConvertedSizes : public ::testing::TestWithParam<SizeCase> {};

// Only the fields the size depends on are filled; containerBytes is fixed at 2.
TEST_P(ConvertedSizes, AreWorkedOutBeforeConverting) {
  const SizeCase& c = GetParam();
  WaveInfo info;
  info.sampleRate = c.rate;
  info.channels = c.channels;
  info.containerBytes = 2;
  info.blockAlign = static_cast<std::uint16_t>(2 * c.channels);
  // Built as frames times block align, so the frame count is exact: 441 stereo frames give 1764
  // bytes.
  info.sampleBytes = static_cast<std::size_t>(c.frames) * info.blockAlign;
  EXPECT_EQ(convertedSoundBytes(info, c.out), c.bytes);
}

// As the expected sizes show, each CdStereo frame takes 4 bytes.
const OutputFormat CdStereo{44100, 2, 2};

// Frame counts scale by the rate ratio and round up. For example, 3 frames at 22050 Hz become 6,
// and 100 frames at 48000 Hz become 91.875, rounded to 92. 240000 frames at 8000 Hz are thirty
// seconds, or 1323000 output frames; one frame more is refused. Rates above 192000, nine channels,
// a zero-channel device and very long sounds at low rates are refused as well.
INSTANTIATE_TEST_SUITE_P(
    Table, ConvertedSizes,
    ::testing::Values(SizeCase{"SameRate", 44100, 2, 441, CdStereo, 441 * 4},
                      SizeCase{"UpsampledFramesRoundUp", 22050, 1, 3, CdStereo, 6 * 4},
                      SizeCase{"DownsampledFramesRoundUp", 48000, 1, 100, CdStereo, 92 * 4},
                      SizeCase{"ThirtySecondsAtTheLowestRate", 8000, 1, 240'000, CdStereo, 1'323'000 * 4},
                      SizeCase{"JustOverThirtySeconds", 8000, 1, 240'001, CdStereo, 0},
                      // Files that crashed or bloated the game when the library converted them.
                      SizeCase{"OneHertzOfTwentyFourThousandSamples", 1, 1, 24'348, CdStereo, 0},
                      SizeCase{"OneHertzOfAThousandSamples", 1, 1, 1'000, CdStereo, 0},
                      SizeCase{"TwoKilohertzOfFortySixMegabytes", 2000, 1, 23'000'000, CdStereo, 0},
                      SizeCase{"RateAboveHardware", 192'001, 1, 100, CdStereo, 0},
                      SizeCase{"HighestRate", 192'000, 2, 192'000, CdStereo, 44100 * 4},
                      SizeCase{"NineChannels", 44100, 9, 100, CdStereo, 0},
                      SizeCase{"ConvertedPastTheBound", 8000, 8, 240'000, OutputFormat{192'000, 8, 4}, 0},
                      SizeCase{"DeviceWithoutChannels", 44100, 1, 100, OutputFormat{44100, 0, 2}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tv
