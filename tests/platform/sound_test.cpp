// Sound on SDL_mixer with SDL's dummy audio driver: loading good and bad files, one channel per
// sound, the device asleep while nothing plays, and no device at all.
#include "platform/sound.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "platform/sound/sound_convert.h"
#include "platform/sound/wave_file.h"
#include "platform/testing/test_hooks.h"
#include "support/fixture_files.h"
#include "support/wave_writer.h"

namespace tv {
namespace {

using test::Bytes;

std::string toneFile(const std::string& name, double seconds) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(22050 * seconds));
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(8000 * std::sin(static_cast<double>(i) * 0.1));
  return test::writeFile(test::scratchPath(name), test::monoWave16(22050, samples));
}

class Sound : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(startAudio());
  }
  void TearDown() override { stopAudio(); }
};

TEST_F(Sound, LoadsEveryUncompressedLayout) {
  Bytes eightBitStereo = test::RiffBuilder()
                             .chunk("fmt ", test::waveFormat(1, 2, 11025, 8))
                             .chunk("LIST", {1, 2, 3})
                             .chunk("data", Bytes(2000, 128))
                             .bytes();
  Bytes float32 = test::RiffBuilder()
                      .chunk("fmt ", test::waveFormat(3, 1, 48000, 32))
                      .chunk("data", Bytes(4000, 0))
                      .bytes();
  Bytes pcm24 = test::RiffBuilder()
                    .chunk("fmt ", test::waveFormat(1, 2, 44100, 24))
                    .chunk("data", Bytes(600, 0))
                    .bytes();
  Handle tone = loadWave(toneFile("tone.wav", 0.1));
  Handle eight = loadWave(test::writeFile(test::scratchPath("eight.wav"), eightBitStereo));
  Handle floats = loadWave(test::writeFile(test::scratchPath("float.wav"), float32));
  Handle wide = loadWave(test::writeFile(test::scratchPath("wide.wav"), pcm24));
  EXPECT_NE(tone, 0);
  EXPECT_NE(eight, 0);
  EXPECT_NE(floats, 0);
  EXPECT_NE(wide, 0);
  EXPECT_NE(tone, eight);
}

TEST_F(Sound, FilesThatAreNoWaveGiveZero) {
  Bytes lying = test::RiffBuilder()
                    .chunk("fmt ", test::waveFormat(1, 1, 22050, 16))
                    .chunkClaiming("data", 5000, {1, 2})
                    .bytes();
  EXPECT_EQ(loadWave(test::scratchPath("missing.wav")), 0);
  EXPECT_EQ(loadWave(test::scratchPath("")), 0);
  EXPECT_EQ(loadWave("/dev/zero"), 0);
  EXPECT_EQ(loadWave(test::writeFile(test::scratchPath("empty.wav"), {})), 0);
  EXPECT_EQ(loadWave(test::writeFile(test::scratchPath("lying.wav"), lying)), 0);
}

// Valid-looking sounds whose conversion to the device's format would overflow inside SDL_mixer or
// take gigabytes; each is refused and stays silent, like a missing file.
TEST_F(Sound, SoundsBeyondTheLimitsStaySilent) {
  auto eightBitMono = [](std::uint32_t rate, std::size_t samples) {
    return test::RiffBuilder()
        .chunk("fmt ", test::waveFormat(1, 1, rate, 8))
        .chunk("data", Bytes(samples, 200))
        .bytes();
  };
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"one_hertz_24k.wav", eightBitMono(1, 24'348)},
      {"one_hertz_1k.wav", eightBitMono(1, 1'000)},
      {"one_hertz_8k.wav", eightBitMono(1, 8'000)},
      {"two_kilohertz_46mb.wav", eightBitMono(2'000, 46'000'000)},
      {"thirty_one_seconds.wav", eightBitMono(8'000, 248'000)},
      {"too_fast.wav", eightBitMono(384'000, 1'000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(loadWave(test::writeFile(test::scratchPath(c.name), c.file)), 0);
  }
  EXPECT_NE(loadWave(test::writeFile(test::scratchPath("thirty_seconds.wav"), eightBitMono(8'000, 240'000))),
            0);
}

// A steady level of one half in each sample layout comes out of the conversion as one half in
// 16-bit stereo at 44.1 kHz, with the length the rate change gives.
TEST(SoundConversion, EveryLayoutKeepsItsLevelAndLength) {
  auto layout = [](std::uint16_t tag, std::uint16_t bits, const Bytes& half) {
    Bytes samples;
    for (int i = 0; i < 11025; ++i) samples.insert(samples.end(), half.begin(), half.end());
    return test::RiffBuilder()
        .chunk("fmt ", test::waveFormat(tag, 1, 11025, bits, static_cast<std::uint16_t>(half.size())))
        .chunk("data", samples)
        .bytes();
  };
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"unsigned 8", layout(1, 8, {192})},
      {"signed 16", layout(1, 16, {0x00, 0x40})},
      {"12 in 16", layout(1, 12, {0x00, 0x40})},
      {"20 in 24", layout(1, 20, {0x00, 0x00, 0x40})},
      {"signed 24", layout(1, 24, {0x00, 0x00, 0x40})},
      {"signed 32", layout(1, 32, {0x00, 0x00, 0x00, 0x40})},
      {"float 32", layout(3, 32, {0x00, 0x00, 0x00, 0x3F})},
      {"float 64", layout(3, 64, {0, 0, 0, 0, 0, 0, 0xE0, 0x3F})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WaveInfo info;
    ASSERT_TRUE(parseWave(c.file.data(), c.file.size(), info));
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(convertSound(info, 44100, AUDIO_S16SYS, 2, out));
    const std::size_t frames = out.size() / 4;
    EXPECT_NEAR(static_cast<double>(frames), 44100.0, 64.0);
    std::int16_t middle[2];
    std::memcpy(middle, out.data() + frames / 2 * 4, sizeof middle);
    EXPECT_NEAR(middle[0], 16384, 164);  // the resampler keeps the level within 1 %
    EXPECT_EQ(middle[0], middle[1]);
  }
}

TEST(SoundConversion, NonFiniteFloatsBecomeSilenceAndRefusalsLeaveNothing) {
  Bytes nan = {0x00, 0x00, 0xC0, 0x7F};
  Bytes samples;
  for (int i = 0; i < 8000; ++i) samples.insert(samples.end(), nan.begin(), nan.end());
  Bytes file =
      test::RiffBuilder().chunk("fmt ", test::waveFormat(3, 1, 8000, 32)).chunk("data", samples).bytes();
  WaveInfo info;
  ASSERT_TRUE(parseWave(file.data(), file.size(), info));
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(convertSound(info, 44100, AUDIO_S16SYS, 2, out));
  for (std::size_t i = 0; i + 1 < out.size(); i += 2) ASSERT_EQ(out[i] | out[i + 1], 0) << "byte " << i;

  info.sampleRate = 1;
  EXPECT_FALSE(convertSound(info, 44100, AUDIO_S16SYS, 2, out));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(out.capacity(), 0u);
}

TEST_F(Sound, ASoundRestartsOnItsOwnChannelWhileOthersMix) {
  Handle long1 = loadWave(toneFile("long1.wav", 2));
  Handle long2 = loadWave(toneFile("long2.wav", 2));
  ASSERT_NE(long1, 0);
  ASSERT_NE(long2, 0);
  playWave(long1);
  EXPECT_EQ(Mix_Playing(-1), 1);
  playWave(long1);
  EXPECT_EQ(Mix_Playing(-1), 1);
  playWave(long2);
  EXPECT_EQ(Mix_Playing(-1), 2);
}

// Polls the condition for up to ten seconds; true once it holds.
bool becomes(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The loudest sample the device has mixed since the test set it to 0.
std::atomic<int> loudestMixed{0};

void SDLCALL noteLoudest(int, void* stream, int length, void*) {
  const auto* samples = static_cast<const std::int16_t*>(stream);
  for (int i = 0; i < length / 2; ++i)
    if (std::abs(samples[i]) > loudestMixed) loudestMixed = std::abs(samples[i]);
}

// Nothing playing, the device's thread sleeps; a sound asked for then starts in that call and is
// mixed to its end, a load that takes the device's lock still answers, and the device sleeps
// again afterwards; stopping it asleep ends (TearDown).
TEST_F(Sound, TheDeviceSleepsWhileSilentAndWakesForTheNextSound) {
  ASSERT_NE(Mix_RegisterEffect(MIX_CHANNEL_POST, noteLoudest, nullptr, nullptr), 0);
  Handle tone = loadWave(toneFile("rest.wav", 0.1));
  ASSERT_NE(tone, 0);
  ASSERT_TRUE(becomes(soundDeviceHeld)) << "the device kept waking with nothing to play";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first sound" : "second sound");
    loudestMixed = 0;
    playWave(tone);
    EXPECT_EQ(Mix_Playing(-1), 1) << "the sound did not start in the call that asked for it";
    EXPECT_TRUE(becomes([] { return Mix_Playing(-1) == 0; })) << "the sound was never mixed to its end";
    EXPECT_GT(loudestMixed, 4000) << "the sound's samples never reached the device";
    ASSERT_TRUE(becomes(soundDeviceHeld)) << "the device did not sleep again after the sound";
  }
  // The mixer's first eight channels are taken by then; the ninth sound's load allocates more.
  Handle last = 0;
  for (int i = 0; i < 9; ++i) last = loadWave(toneFile("more.wav", 0.05));
  ASSERT_NE(last, 0);
  playWave(last);
  EXPECT_EQ(Mix_Playing(-1), 1);
  EXPECT_TRUE(becomes(soundDeviceHeld));
}

TEST_F(Sound, HandlesThatHoldNoSoundDoNothing) {
  playWave(0);
  playWave(loadWave(test::scratchPath("missing.wav")));
  playWave(987654321);
  EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(Sound, StoppingReleasesEverythingAndSoundCanStartAgain) {
  Handle before = loadWave(toneFile("again.wav", 1));
  playWave(before);
  stopAudio();
  playWave(before);
  ASSERT_TRUE(startAudio());
  EXPECT_EQ(Mix_Playing(-1), 0);
  EXPECT_NE(loadWave(toneFile("again.wav", 1)), 0);
}

TEST(SoundWithoutDevice, StartFailsAndLoadingGivesZero) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_FALSE(startAudio());
  EXPECT_EQ(loadWave(toneFile("unheard.wav", 0.1)), 0);
  playWave(0);
  // Found missing once, the device is not looked for again, even where one would now be found,
  // until sound is stopped.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_FALSE(startAudio());
  EXPECT_EQ(loadWave(toneFile("unheard.wav", 0.1)), 0);
  stopAudio();
  EXPECT_TRUE(startAudio());
  stopAudio();
}

}  // namespace
}  // namespace tv
