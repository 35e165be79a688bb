// Photos that carry an ICC profile (Adobe RGB cameras, Display P3 phones, CMYK files from print),
// turned into the sRGB that the screen shows.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tv {

// Converts count packed RGB pixels, in place, from the colours of an embedded RGB ICC profile to
// sRGB. False, with the pixels untouched, for a profile that is missing, unreadable, over the budget
// of profile_budget.h, not of RGB colours, or sRGB itself (its pixels already are what the screen
// shows).
bool convertRgbToSrgb(const std::uint8_t* profile, std::size_t profileBytes, std::uint8_t* pixels,
                      std::int64_t count);

// A conversion of CMYK rows, stored as JPEG files of Adobe's kind store them (255 meaning no ink),
// through an embedded CMYK ICC profile to sRGB.
struct CmykConversion;

// The conversion through the profile, or nullptr for a profile that is missing, unreadable, over the
// budget of profile_budget.h or not of CMYK colours (the plain conversion is used then). Closed
// with closeCmykConversion.
CmykConversion* openCmykConversion(const std::uint8_t* profile, std::size_t profileBytes);

// Converts count CMYK pixels (4 bytes each) into count packed RGB pixels.
void convertCmykRow(CmykConversion* conversion, const std::uint8_t* cmyk, std::uint8_t* rgb,
                    std::int64_t count);

void closeCmykConversion(CmykConversion* conversion);

}  // namespace tv
