// Small helpers shared by the image tests: fixture pictures on disk and pixel reads.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/image.h"
#include "platform/picture/image_pixels.h"
#include "support/fixture_files.h"
#include "support/jpeg_writer.h"

namespace tv::test {

using Rgb = std::array<int, 3>;

// Writes the fixture as a JPEG file under name in the scratch folder and decodes it.
inline Handle decodeFixture(const JpegFixture& fixture, const std::string& name) {
  return decodeImage(writeFile(scratchPath(name), encodeJpeg(fixture)));
}

inline Rgb pixelAt(Handle image, std::int64_t x, std::int64_t y) {
  std::int64_t width = 0, height = 0;
  const std::uint8_t* pixels = imagePixels(image, width, height);
  const std::uint8_t* p = pixels + (y * width + x) * 3;
  return {p[0], p[1], p[2]};
}

// A picture of four 16 x 16 blocks (one JPEG block of 16 x 16 pixels each, so colour
// subsampling never mixes two of them), given as 1, 3 or 4 samples per pixel.
inline JpegFixture quadrants(int components, const std::array<std::array<std::uint8_t, 4>, 4>& colours) {
  JpegFixture fixture;
  fixture.width = 32;
  fixture.height = 32;
  fixture.components = components;
  fixture.quality = 100;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const auto& colour = colours[(y / 16) * 2 + x / 16];
      fixture.pixels.insert(fixture.pixels.end(), colour.begin(), colour.begin() + components);
    }
  return fixture;
}

}  // namespace tv::test
