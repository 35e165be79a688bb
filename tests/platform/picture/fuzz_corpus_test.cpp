// Every file of the fuzzers' corpus, the damaged ones and whatever the fuzzers ever found included,
// goes through the picture and sound readers as an ordinary test; the sanitizer build checks them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/picture/jpeg_decode.h"
#include "platform/sound/sound_convert.h"
#include "platform/sound/wave_file.h"
#include "support/fixture_files.h"

namespace tv {
namespace {

std::filesystem::path corpus(const std::string& kind) {
  return std::filesystem::path(TILVARA_SOURCE_DIR) / "tests" / "fuzz" / "corpus" / kind;
}

TEST(FuzzCorpus, EveryPictureDecodesOrFailsWithAReason) {
  const std::set<std::string> good = {"rgb.jpg",  "grey.jpg",  "progressive.jpg", "cmyk.jpg",
                                      "ycck.jpg", "exif3.jpg", "exif5.jpg",       "exif6.jpg"};
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus("picture"))) {
    const test::Bytes bytes = test::readFile(entry.path().string());
    RgbPicture picture;
    std::string reason;
    const bool decoded = decodeJpeg(bytes.data(), bytes.size(), picture, reason, std::int64_t{1} << 30);
    const std::string name = entry.path().filename().string();
    if (good.count(name) != 0) {
      EXPECT_TRUE(decoded) << name << ": " << reason;
    }
    if (decoded) {
      EXPECT_GT(picture.width, 0) << name;
    } else {
      EXPECT_FALSE(reason.empty()) << name;
    }
    ++files;
  }
  EXPECT_GE(files, static_cast<int>(good.size()));
}

// Each sound goes the game's way: the chunk walk, then the conversion to 16-bit stereo at 44.1 kHz.
TEST(FuzzCorpus, EverySoundConvertsOrIsRefused) {
  const std::set<std::string> playable = {"mono16.wav",        "stereo8.wav", "float32.wav",
                                          "odd_chunk.wav",     "float64.wav", "twenty_bit.wav",
                                          "eight_channels.wav"};
  for (const auto& entry : std::filesystem::directory_iterator(corpus("wave"))) {
    const test::Bytes bytes = test::readFile(entry.path().string());
    const std::string name = entry.path().filename().string();
    WaveInfo info;
    std::vector<std::uint8_t> converted;
    const bool parsed = parseWave(bytes.data(), bytes.size(), info);
    if (parsed) {
      EXPECT_LE(info.samples + info.sampleBytes, bytes.data() + bytes.size()) << name;
    }
    const bool plays = parsed && convertSound(info, 44100, AUDIO_S16SYS, 2, converted);
    EXPECT_EQ(plays, playable.count(name) != 0) << name;
    if (plays) {
      EXPECT_EQ(converted.size() % 4, 0u) << name;
    }
  }
}

}  // namespace
}  // namespace tv
