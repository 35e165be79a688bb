// Photos with an embedded ICC profile come out in sRGB, as colour-managed viewers show them; photos
// without one, with an sRGB one or with one that cannot be used come out exactly as before.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "image_test_helpers.h"
#include "platform/image.h"
#include "platform/picture/image_pixels.h"
#include "platform/picture/jpeg_decode.h"

namespace tv {
namespace {

using test::Bytes;

constexpr int Width = 96;
constexpr int Height = 64;

// Saturated, smooth colours: where a wide-gamut photo read as sRGB looks faded.
Bytes srgbPixels() {
  Bytes pixels;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      pixels.push_back(static_cast<std::uint8_t>(40 + x * 200 / Width));
      pixels.push_back(static_cast<std::uint8_t>(230 - y * 180 / Height));
      pixels.push_back(static_cast<std::uint8_t>(30 + (x + y) * 190 / (Width + Height)));
    }
  return pixels;
}

Bytes savedProfile(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  Bytes bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

// The free profile that matches Adobe RGB (1998), as Debian ships it.
Bytes adobeRgbProfile() { return test::readFile("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc"); }

// Display P3 from its published primaries: DCI-P3's, D65 white and the sRGB curve.
Bytes displayP3Profile() {
  cmsCIExyY white{0.3127, 0.3290, 1.0};
  cmsCIExyYTRIPLE primaries{{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
  const cmsFloat64Number srgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(curve);
  return savedProfile(profile);
}

Bytes builtInSrgbProfile() { return savedProfile(cmsCreate_sRGBProfile()); }
Bytes greyProfile() {
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  Bytes bytes = savedProfile(cmsCreateGrayProfile(cmsD50_xyY(), gamma));
  cmsFreeToneCurve(gamma);
  return bytes;
}

// The pixels converted between sRGB and the profile's colours, either way.
Bytes converted(const Bytes& pixels, const Bytes& profile, bool toProfile) {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE other = cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
  cmsHTRANSFORM transform =
      toProfile ? cmsCreateTransform(srgb, TYPE_RGB_8, other, TYPE_RGB_8, INTENT_PERCEPTUAL, 0)
                : cmsCreateTransform(other, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  Bytes out(pixels.size());
  cmsDoTransform(transform, pixels.data(), out.data(), static_cast<cmsUInt32Number>(pixels.size() / 3));
  cmsDeleteTransform(transform);
  cmsCloseProfile(other);
  cmsCloseProfile(srgb);
  return out;
}

Bytes decodedPixels(const Bytes& pixels, const Bytes& profile, const std::string& name) {
  test::JpegFixture fixture;
  fixture.width = Width;
  fixture.height = Height;
  fixture.pixels = pixels;
  fixture.quality = 100;
  fixture.icc = profile;
  const Handle image = test::decodeFixture(fixture, name);
  std::int64_t width = 0, height = 0;
  const std::uint8_t* decoded = imagePixels(image, width, height);
  if (decoded == nullptr) return {};
  return Bytes(decoded, decoded + width * height * 3);
}

int largestDifference(const Bytes& a, const Bytes& b) {
  int largest = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    largest = std::max(largest, std::abs(a[i] - b[i]));
  return largest;
}

struct WideCase {
  const char* name;
  Bytes (*profile)();
};

void PrintTo(const WideCase& c, std::ostream* out) { *out << c.name; }

class WideGamutPhotos : public ::testing::TestWithParam<WideCase> {};

TEST_P(WideGamutPhotos, ComeOutAsTheSrgbPhotoTheyWere) {
  const Bytes profile = GetParam().profile();
  ASSERT_FALSE(profile.empty());
  const Bytes original = srgbPixels();
  // A camera set to the profile's colours stores the photo so.
  const Bytes stored = converted(original, profile, true);
  const Bytes withProfile = decodedPixels(stored, profile, std::string(GetParam().name) + ".jpg");
  const Bytes withoutProfile = decodedPixels(stored, {}, std::string(GetParam().name) + "-bare.jpg");
  ASSERT_EQ(withProfile.size(), original.size());
  ASSERT_EQ(withoutProfile.size(), original.size());
  // What a colour-managed viewer shows: the decoded numbers converted to sRGB.
  EXPECT_LE(largestDifference(withProfile, converted(withoutProfile, profile, false)), 1);
  // Read as sRGB, the same numbers are visibly off: what the player saw before.
  EXPECT_GE(largestDifference(withoutProfile, original), 20);
  stopImages();
}

// The board's decode shrinks as it goes, and the shrink is what gets converted.
TEST_P(WideGamutPhotos, AreConvertedInTheShrinkTheBoardAsksFor) {
  const Bytes profile = GetParam().profile();
  test::JpegFixture fixture;
  fixture.width = Width;
  fixture.height = Height;
  fixture.pixels = converted(srgbPixels(), profile, true);
  fixture.quality = 100;
  const Bytes bare = test::encodeJpeg(fixture);
  fixture.icc = profile;
  const Bytes tagged = test::encodeJpeg(fixture);
  const ShrinkChoice half = [](std::int64_t w, std::int64_t h, std::int64_t& nw, std::int64_t& nh) {
    nw = w / 2;
    nh = h / 2;
  };
  RgbPicture withProfile, withoutProfile;
  std::string reason;
  ASSERT_TRUE(decodeJpeg(tagged.data(), tagged.size(), withProfile, reason, std::int64_t{1} << 30, half))
      << reason;
  ASSERT_TRUE(decodeJpeg(bare.data(), bare.size(), withoutProfile, reason, std::int64_t{1} << 30, half))
      << reason;
  ASSERT_EQ(withProfile.width, Width / 2);
  const std::size_t bytes = static_cast<std::size_t>(withProfile.width * withProfile.height * 3);
  const Bytes shrunk(withProfile.pixels.get(), withProfile.pixels.get() + bytes);
  const Bytes plain(withoutProfile.pixels.get(), withoutProfile.pixels.get() + bytes);
  EXPECT_LE(largestDifference(shrunk, converted(plain, profile, false)), 1);
}

// Profiles as Debian ships them, of other gamuts and other curves (ROMM's, L*, Cineon's log).
template <const char* Path>
Bytes profileFile() {
  return test::readFile(Path);
}
constexpr char RommRgbPath[] = "/usr/share/color/icc/ghostscript/rommrgb.icc";
constexpr char LStarRgbPath[] = "/usr/share/color/icc/LStar-RGB.icc";
constexpr char CineonLogPath[] = "/usr/share/color/icc/CineonLog_M_Knee_20.icc";

INSTANTIATE_TEST_SUITE_P(Table, WideGamutPhotos,
                         ::testing::Values(WideCase{"AdobeRgb", adobeRgbProfile},
                                           WideCase{"DisplayP3", displayP3Profile},
                                           WideCase{"RommRgb", profileFile<RommRgbPath>},
                                           WideCase{"LStarRgb", profileFile<LStarRgbPath>},
                                           WideCase{"CineonLog", profileFile<CineonLogPath>}),
                         [](const auto& info) { return std::string(info.param.name); });

// Printers' CMYK profiles, as Debian's Ghostscript ships them: lookup tables of 16 bits to Lab (17^4
// points, with tables of 8 bits back) and to XYZ.
class CmykPhotos : public ::testing::TestWithParam<const char*> {};

// Four blocks of ink as Adobe's CMYK files store it, 255 meaning none: a cyan, a red, a deep blue and
// a grey under some black.
test::JpegFixture inkBlocks() {
  return test::quadrants(
      4, {{{55, 235, 245, 250}, {240, 60, 70, 245}, {30, 60, 200, 225}, {200, 200, 200, 150}}});
}

Bytes expectedFromInk(const test::JpegFixture& fixture, const Bytes& profile) {
  cmsHPROFILE cmyk = cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHTRANSFORM transform = cmsCreateTransform(cmyk, TYPE_CMYK_8_REV, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  const std::size_t count = fixture.pixels.size() / 4;
  Bytes out(count * 3);
  cmsDoTransform(transform, fixture.pixels.data(), out.data(), static_cast<cmsUInt32Number>(count));
  cmsDeleteTransform(transform);
  cmsCloseProfile(srgb);
  cmsCloseProfile(cmyk);
  return out;
}

// A CMYK file with a profile goes through it, whole or shrunk; one without keeps the plain conversion.
TEST_P(CmykPhotos, WithAProfileComeOutAsTheProfileConvertsThem) {
  const Bytes profile = test::readFile(GetParam());
  ASSERT_FALSE(profile.empty()) << GetParam();
  test::JpegFixture fixture = inkBlocks();
  fixture.storage = test::JpegStorage::Cmyk;
  const Bytes expected = expectedFromInk(fixture, profile);
  const Bytes bare = test::encodeJpeg(fixture);
  fixture.icc = profile;
  const Bytes tagged = test::encodeJpeg(fixture);
  const ShrinkChoice half = [](std::int64_t w, std::int64_t h, std::int64_t& nw, std::int64_t& nh) {
    nw = w / 2;
    nh = h / 2;
  };
  for (const bool shrunk : {false, true}) {
    RgbPicture with, without;
    std::string reason;
    ASSERT_TRUE(decodeJpeg(tagged.data(), tagged.size(), with, reason, std::int64_t{1} << 30,
                           shrunk ? half : ShrinkChoice{}))
        << reason;
    ASSERT_TRUE(decodeJpeg(bare.data(), bare.size(), without, reason, std::int64_t{1} << 30,
                           shrunk ? half : ShrinkChoice{}))
        << reason;
    const int step = shrunk ? 2 : 1;
    int plainApart = 0;
    // The middle of each block, where neither the shrink nor JPEG's blocks mix two inks.
    for (const auto& [x, y] : {std::pair{8, 8}, std::pair{24, 8}, std::pair{8, 24}, std::pair{24, 24}}) {
      const std::uint8_t* got = with.pixels.get() + ((y / step) * with.width + x / step) * 3;
      const std::uint8_t* plain = without.pixels.get() + ((y / step) * without.width + x / step) * 3;
      const std::uint8_t* want = expected.data() + (y * fixture.width + x) * 3;
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(got[c], want[c], 4)
            << "block at " << x << "," << y << " channel " << c << (shrunk ? " (shrunk)" : "");
        plainApart = std::max(plainApart, std::abs(plain[c] - want[c]));
      }
    }
    // Without the profile the inks come out otherwise: what a CMYK photo looked like before.
    EXPECT_GE(plainApart, 15);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CmykPhotos,
                         ::testing::Values("/usr/share/color/icc/ghostscript/default_cmyk.icc",
                                           "/usr/share/color/icc/ghostscript/ps_cmyk.icc"),
                         [](const auto& info) {
                           std::string name = std::filesystem::path(info.param).stem().string();
                           std::erase(name, '_');
                           return name;
                         });

Bytes firstBytesOf(const Bytes& bytes, std::size_t count) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(count, bytes.size())));
}

Bytes junkProfile() {
  Bytes bytes = adobeRgbProfile();
  for (std::size_t i = 128; i < bytes.size(); i += 3) bytes[i] = static_cast<std::uint8_t>(i * 37);
  return bytes;
}

// A header that claims far more tags than it has bytes, each at an offset past the end.
Bytes hostileProfile() {
  Bytes bytes = firstBytesOf(adobeRgbProfile(), 132);
  bytes.resize(132);
  bytes[128] = bytes[129] = bytes[130] = bytes[131] = 0xFF;
  return bytes;
}

struct UnusedCase {
  const char* name;
  Bytes (*profile)();
};

void PrintTo(const UnusedCase& c, std::ostream* out) { *out << c.name; }

class ProfilesThatChangeNothing : public ::testing::TestWithParam<UnusedCase> {};

TEST_P(ProfilesThatChangeNothing, LeaveThePixelsBitForBitAsWithout) {
  const Bytes stored = srgbPixels();
  const Bytes plain = decodedPixels(stored, {}, "plain.jpg");
  const Bytes with = decodedPixels(stored, GetParam().profile(), std::string(GetParam().name) + ".jpg");
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(with, plain);
  stopImages();
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProfilesThatChangeNothing,
    ::testing::Values(UnusedCase{"DebiansSrgb",
                                 [] { return test::readFile("/usr/share/color/icc/sRGB.icc"); }},
                      UnusedCase{"LittleCmsSrgb", builtInSrgbProfile},
                      UnusedCase{"Truncated", [] { return firstBytesOf(adobeRgbProfile(), 300); }},
                      UnusedCase{"Junk", junkProfile}, UnusedCase{"HostileTagCount", hostileProfile},
                      UnusedCase{"GreyOnAColourPhoto", greyProfile},
                      UnusedCase{"NotAProfile", [] { return Bytes(500, 0x5A); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tv
