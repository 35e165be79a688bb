// A photo's ICC profile made to keep Little CMS building its transform for a minute counts as no
// profile, while every real profile on the machine is still used.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "image_test_helpers.h"
#include "platform/picture/profile_budget.h"

namespace tv {
namespace {

using test::Bytes;

// Big-endian ICC structures, written as the profile's bytes.
struct IccWriter {
  Bytes bytes;
  std::size_t at() const { return bytes.size(); }
  void u8(std::uint8_t value) { bytes.push_back(value); }
  void u16(std::uint16_t value) {
    u8(static_cast<std::uint8_t>(value >> 8));
    u8(static_cast<std::uint8_t>(value));
  }
  void u32(std::uint32_t value) {
    u16(static_cast<std::uint16_t>(value >> 16));
    u16(static_cast<std::uint16_t>(value));
  }
  void f32(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    u32(bits);
  }
  void signature(const char* name) {
    for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(name[i]));
  }
  void put32(std::size_t where, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[where + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
  }
  void append(const Bytes& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }
};

// A segmented curve y = x of `segments` straight pieces: the first covers all of 0 to 1 and the
// others lie past 1, where no colour goes, but Little CMS looks for a point's piece from the last
// one down, so every evaluation passes all of them.
Bytes segmentedCurve(int segments) {
  IccWriter curve;
  curve.signature("curf");
  curve.u32(0);
  curve.u16(static_cast<std::uint16_t>(segments));
  curve.u16(0);
  for (int i = 1; i < segments; ++i) curve.f32(1.0f + static_cast<float>(i - 1) / 65536.0f);
  for (int i = 0; i < segments; ++i) {
    curve.signature("parf");
    curve.u32(0);
    curve.u16(0);  // (a x + b)^g + c
    curve.u16(0);
    for (float parameter : {1.0f, 1.0f, 0.0f, 0.0f}) curve.f32(parameter);
  }
  return curve.bytes;
}

// A floating-point device-to-Lab tag ('mpet'): a curve set whose channels all share one curve of
// `segments` segments, then a lookup table of two points a side. Every evaluation of the tag
// walks the segments, and building an 8-bit transform evaluates it at every point of a grid.
Bytes segmentedCurvesThenTable(int channels, int segments) {
  IccWriter curves;
  curves.signature("cvst");
  curves.u32(0);
  curves.u16(static_cast<std::uint16_t>(channels));
  curves.u16(static_cast<std::uint16_t>(channels));
  const std::uint32_t curveAt = static_cast<std::uint32_t>(12 + 8 * channels);
  const Bytes curve = segmentedCurve(segments);
  for (int c = 0; c < channels; ++c) {
    curves.u32(curveAt);
    curves.u32(static_cast<std::uint32_t>(curve.size()));
  }
  curves.append(curve);

  IccWriter table;
  table.signature("clut");
  table.u32(0);
  table.u16(static_cast<std::uint16_t>(channels));
  table.u16(3);
  for (int i = 0; i < 16; ++i) table.u8(i < channels ? 2 : 0);
  for (int point = 0; point < (1 << channels); ++point)
    for (float lab : {30.0f + 10.0f * static_cast<float>(point % 4), 5.0f, -8.0f}) table.f32(lab);

  IccWriter tag;
  tag.signature("mpet");
  tag.u32(0);
  tag.u16(static_cast<std::uint16_t>(channels));
  tag.u16(3);
  tag.u32(2);
  const std::size_t positions = tag.at();
  for (int i = 0; i < 4; ++i) tag.u32(0);
  for (const Bytes* element : {&curves.bytes, &table.bytes}) {
    const std::size_t index = element == &curves.bytes ? 0 : 1;
    tag.put32(positions + 8 * index, static_cast<std::uint32_t>(tag.at()));
    tag.put32(positions + 8 * index + 4, static_cast<std::uint32_t>(element->size()));
    tag.append(*element);
  }
  return tag.bytes;
}

// A v4 input profile of the colour space ("RGB " or "CMYK") with the tag as D2B0, which a
// transform reads before anything else, and a white point.
Bytes profileWith(const char* colourSpace, const Bytes& d2b0) {
  IccWriter white;
  white.signature("XYZ ");
  white.u32(0);
  for (std::uint32_t xyz : {0x0000F6D6u, 0x00010000u, 0x0000D32Du}) white.u32(xyz);

  IccWriter profile;
  profile.bytes.resize(128, 0);
  profile.put32(8, 0x04300000);
  std::memcpy(&profile.bytes[12], "scnr", 4);
  std::memcpy(&profile.bytes[16], colourSpace, 4);
  std::memcpy(&profile.bytes[20], "Lab ", 4);
  std::memcpy(&profile.bytes[36], "acsp", 4);
  profile.put32(68, 0x0000F6D6);
  profile.put32(72, 0x00010000);
  profile.put32(76, 0x0000D32D);
  profile.u32(2);
  const std::size_t tags = profile.at();
  for (int i = 0; i < 6; ++i) profile.u32(0);
  const std::pair<const char*, const Bytes*> contents[] = {{"D2B0", &d2b0}, {"wtpt", &white.bytes}};
  for (std::size_t i = 0; i < 2; ++i) {
    std::memcpy(&profile.bytes[tags + 12 * i], contents[i].first, 4);
    profile.put32(tags + 12 * i + 4, static_cast<std::uint32_t>(profile.at()));
    profile.put32(tags + 12 * i + 8, static_cast<std::uint32_t>(contents[i].second->size()));
    profile.append(*contents[i].second);
    while (profile.at() % 4 != 0) profile.u8(0);
  }
  profile.put32(0, static_cast<std::uint32_t>(profile.at()));
  return profile.bytes;
}

Bytes decodedPixels(const test::JpegFixture& fixture, const std::string& name) {
  const Handle image = test::decodeFixture(fixture, name);
  std::int64_t width = 0, height = 0;
  const std::uint8_t* pixels = imagePixels(image, width, height);
  if (pixels == nullptr) return {};
  return Bytes(pixels, pixels + width * height * 3);
}

struct CostlyCase {
  const char* name;
  const char* colourSpace;
  int channels;
};

void PrintTo(const CostlyCase& c, std::ostream* out) { *out << c.name; }

class CostlyProfiles : public ::testing::TestWithParam<CostlyCase> {
 protected:
  void TearDown() override { stopImages(); }
};

// The same profile with a few segments is built and used at once; with 65,535 Little CMS took
// 18 s (RGB) and a minute (CMYK) to build the transform, with no way to stop it.
TEST_P(CostlyProfiles, CountAsNoneAndTheDecodeComesBackAtOnce) {
  const CostlyCase& c = GetParam();
  test::JpegFixture fixture =
      c.channels == 3
          ? test::quadrants(3, {{{200, 40, 30, 0}, {30, 180, 60, 0}, {20, 40, 210, 0}, {128, 128, 128, 0}}})
          : test::quadrants(
                4, {{{55, 235, 245, 250}, {240, 60, 70, 245}, {30, 60, 200, 225}, {200, 200, 200, 150}}});
  if (c.channels == 4) fixture.storage = test::JpegStorage::Cmyk;
  const Bytes bare = decodedPixels(fixture, std::string(c.name) + "-bare.jpg");
  ASSERT_FALSE(bare.empty());

  fixture.icc = profileWith(c.colourSpace, segmentedCurvesThenTable(c.channels, 3));
  EXPECT_NE(decodedPixels(fixture, std::string(c.name) + "-cheap.jpg"), bare) << "a cheap one converts";

  fixture.icc = profileWith(c.colourSpace, segmentedCurvesThenTable(c.channels, 65535));
  const auto start = std::chrono::steady_clock::now();
  const Bytes costly = decodedPixels(fixture, std::string(c.name) + "-costly.jpg");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 3.0);
  EXPECT_EQ(costly, bare);
}

INSTANTIATE_TEST_SUITE_P(Table, CostlyProfiles,
                         ::testing::Values(CostlyCase{"Rgb", "RGB ", 3}, CostlyCase{"Cmyk", "CMYK", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// Debian's free profiles and Ghostscript's (screens, printers, Lab and XYZ spaces, lookup tables of
// 8 and 16 bits): each is well inside the budget.
TEST(ProfileBudget, HoldsEveryProfileOnTheMachine) {
  int seen = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator("/usr/share/color/icc")) {
    std::string extension = entry.path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    if (!entry.is_regular_file() || (extension != ".icc" && extension != ".icm")) continue;
    const Bytes profile = test::readFile(entry.path().string());
    const ProfileCost cost = profileCost(profile.data(), profile.size());
    EXPECT_TRUE(profileWithinBudget(profile.data(), profile.size()))
        << entry.path() << ": " << cost.steps << " steps, " << cost.points << " points";
    ++seen;
  }
  EXPECT_GE(seen, 20);
}

}  // namespace
}  // namespace tv
