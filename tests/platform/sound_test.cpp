// Sound on SDL_mixer with SDL's dummy audio driver: loading good and bad files, one channel per
// sound, and no device at all.
#include "platform/sound.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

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
  stopAudio();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace tv
