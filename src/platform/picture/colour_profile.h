// Photos that carry an ICC profile (Adobe RGB cameras, Display P3 phones), turned into the sRGB
// that the screen shows.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tv {

// Converts count packed RGB pixels, in place, from the colours of an embedded RGB ICC profile to
// sRGB. False, with the pixels untouched, for a profile that is missing, unreadable, not of RGB
// colours, or sRGB itself (its pixels already are what the screen shows).
bool convertRgbToSrgb(const std::uint8_t* profile, std::size_t profileBytes, std::uint8_t* pixels,
                      std::int64_t count);

}  // namespace tv
