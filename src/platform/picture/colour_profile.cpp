// Colour conversion of embedded ICC profiles with Little CMS.
#include "platform/picture/colour_profile.h"

#include <lcms2.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/picture/profile_budget.h"

namespace tv {
namespace {

struct ProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter {
  void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

// Little CMS reports a broken profile through its error handler; a photo's profile is outside
// bytes, so its complaints go nowhere and a refusal only means the profile counts as none.
void ignoreLcmsError(cmsContext, cmsUInt32Number, const char*) {}

bool sameColorant(cmsHPROFILE a, cmsHPROFILE b, cmsTagSignature tag) {
  const auto* x = static_cast<const cmsCIEXYZ*>(cmsReadTag(a, tag));
  const auto* y = static_cast<const cmsCIEXYZ*>(cmsReadTag(b, tag));
  constexpr double Tolerance = 0.002;
  return x != nullptr && y != nullptr && std::fabs(x->X - y->X) < Tolerance &&
         std::fabs(x->Y - y->Y) < Tolerance && std::fabs(x->Z - y->Z) < Tolerance;
}

bool sameCurve(cmsHPROFILE a, cmsHPROFILE b, cmsTagSignature tag) {
  const auto* x = static_cast<const cmsToneCurve*>(cmsReadTag(a, tag));
  const auto* y = static_cast<const cmsToneCurve*>(cmsReadTag(b, tag));
  if (x == nullptr || y == nullptr) return false;
  // Within a quarter of an 8-bit level everywhere, which no 8-bit pixel can tell apart.
  for (int level = 0; level < 256; ++level) {
    const cmsUInt16Number in = static_cast<cmsUInt16Number>(level * 257);
    if (std::abs(cmsEvalToneCurve16(x, in) - cmsEvalToneCurve16(y, in)) > 64) return false;
  }
  return true;
}

// Whether a matrix-and-curves profile has sRGB's primaries and curves: cameras and editors embed
// sRGB profiles of many makers and versions, and a photo in any of them stays bit for bit as it is.
bool isSrgb(cmsHPROFILE profile) {
  if (!cmsIsMatrixShaper(profile)) return false;
  const Profile srgb(cmsCreate_sRGBProfile());
  if (!srgb) return false;
  for (cmsTagSignature colorant : {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag})
    if (!sameColorant(profile, srgb.get(), colorant)) return false;
  for (cmsTagSignature curve : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag})
    if (!sameCurve(profile, srgb.get(), curve)) return false;
  return true;
}

}  // namespace

struct CmykConversion {
  Transform transform;
};

namespace {

// Opens a profile from a file's bytes, its complaints silenced; nullptr when it cannot be read, or
// when a transform from it would cost more than any real profile's: Little CMS cannot be stopped
// while it builds one, and a profile of curves with tens of thousands of segments keeps it at that
// for a minute.
Profile openProfile(const std::uint8_t* bytes, std::size_t size) {
  if (bytes == nullptr || size == 0 || !profileWithinBudget(bytes, size)) return nullptr;
  static std::once_flag quiet;
  std::call_once(quiet, [] { cmsSetLogErrorHandler(ignoreLcmsError); });
  return Profile(cmsOpenProfileFromMem(bytes, static_cast<cmsUInt32Number>(size)));
}

}  // namespace

CmykConversion* openCmykConversion(const std::uint8_t* profileBytes, std::size_t size) {
  const Profile profile = openProfile(profileBytes, size);
  if (!profile || cmsGetColorSpace(profile.get()) != cmsSigCmykData) return nullptr;
  if (cmsGetDeviceClass(profile.get()) == cmsSigLinkClass) return nullptr;
  const Profile srgb(cmsCreate_sRGBProfile());
  if (!srgb) return nullptr;
  Transform transform(
      cmsCreateTransform(profile.get(), TYPE_CMYK_8_REV, srgb.get(), TYPE_RGB_8, INTENT_PERCEPTUAL, 0));
  if (!transform) return nullptr;
  return new CmykConversion{std::move(transform)};
}

void convertCmykRow(CmykConversion* conversion, const std::uint8_t* cmyk, std::uint8_t* rgb,
                    std::int64_t count) {
  cmsDoTransform(conversion->transform.get(), cmyk, rgb, static_cast<cmsUInt32Number>(count));
}

void closeCmykConversion(CmykConversion* conversion) { delete conversion; }

bool convertRgbToSrgb(const std::uint8_t* profileBytes, std::size_t size, std::uint8_t* pixels,
                      std::int64_t count) {
  if (pixels == nullptr || count <= 0) return false;
  const Profile profile = openProfile(profileBytes, size);
  if (!profile || cmsGetColorSpace(profile.get()) != cmsSigRgbData) return false;
  if (cmsGetDeviceClass(profile.get()) == cmsSigLinkClass || isSrgb(profile.get())) return false;
  const Profile srgb(cmsCreate_sRGBProfile());
  if (!srgb) return false;
  const Transform transform(
      cmsCreateTransform(profile.get(), TYPE_RGB_8, srgb.get(), TYPE_RGB_8, INTENT_PERCEPTUAL, 0));
  if (!transform) return false;
  // In rows of a bounded size: Little CMS counts pixels in 32 bits.
  constexpr std::int64_t Chunk = std::int64_t{1} << 20;
  for (std::int64_t done = 0; done < count; done += Chunk) {
    const std::int64_t n = count - done < Chunk ? count - done : Chunk;
    std::uint8_t* at = pixels + done * 3;
    cmsDoTransform(transform.get(), at, at, static_cast<cmsUInt32Number>(n));
  }
  return true;
}

}  // namespace tv
