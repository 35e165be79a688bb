// Large JPEG files through libjpeg's compressor and a file destination, one generated row at a time.
#include "support/large_jpeg.h"

#include <cstdint>
#include <cstdio>
#include <vector>
// clang-format off
#include <jpeglib.h>
// clang-format on

namespace tv::test {

bool writeLargeJpeg(const std::string& path, int width, int height, bool progressive, const Bytes& icc) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, out);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 85, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  if (!icc.empty()) jpeg_write_icc_profile(&cinfo, icc.data(), static_cast<unsigned>(icc.size()));
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    const std::int64_t y = cinfo.next_scanline;
    for (std::int64_t x = 0; x < width; ++x) {
      std::uint8_t* p = row.data() + x * 3;
      // Gradients across the whole picture, and a texture of a few levels that repeats every few
      // pixels, so that every block has detail to code.
      const auto texture = static_cast<int>(((x * 7) ^ (y * 5)) & 7);
      p[0] = static_cast<std::uint8_t>(x * 200 / width + texture);
      p[1] = static_cast<std::uint8_t>(y * 200 / height + texture);
      p[2] = static_cast<std::uint8_t>(((x + y) * 100) / (width + height) + 60 + texture);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  const bool written = std::ferror(out) == 0;
  return std::fclose(out) == 0 && written;
}

}  // namespace tv::test
