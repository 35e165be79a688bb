// Photo-sized JPEG files written straight to disk, row by row, so that a test can make a picture
// of hundreds of megapixels without holding it in memory.
#pragma once
#include <string>

#include "support/fixture_files.h"

namespace tv::test {

// Writes a width x height JPEG (4:2:0, quality 85) of smooth colour gradients with a fine texture,
// as a photo decodes; progressive when asked, and carrying the ICC profile when one is given.
// False when the file cannot be written.
bool writeLargeJpeg(const std::string& path, int width, int height, bool progressive, const Bytes& icc = {});

}  // namespace tv::test
