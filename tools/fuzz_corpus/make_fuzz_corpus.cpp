// Writes the fuzzers' seed corpus: small good pictures and sounds of each kind, and a few damaged ones.
//   make_fuzz_corpus tests/fuzz/corpus
#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>

#include "support/fixture_files.h"
#include "support/jpeg_writer.h"
#include "support/wave_writer.h"

namespace {

using tv::test::Bytes;
using tv::test::JpegFixture;
using tv::test::JpegStorage;

// Builds an uncompressed test picture stored row by row with components interleaved, so it holds
// w*h*components bytes; each byte is x*16+y*8+c*60 wrapped to 8 bits, e.g. x=15, y=15, c=2 gives
// 480, stored as 224.
JpegFixture gradient(int w, int h, int components, JpegStorage storage) {
  JpegFixture f;
  f.width = w;
  f.height = h;
  f.components = components;
  f.storage = storage;
  f.quality = 80;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < components; ++c)
        f.pixels.push_back(static_cast<std::uint8_t>(x * 16 + y * 8 + c * 60));
  return f;
}

// Creates the folder on every call, so callers can pass subfolders that do not exist yet.
void write(const std::filesystem::path& folder, const std::string& name, const Bytes& bytes) {
  std::filesystem::create_directories(folder);
  tv::test::writeFile((folder / name).string(), bytes);
}

// Writes valid JPEGs of each storage kind and orientation, then damaged or extreme variants
// derived from one valid 16x16 colour encoding.
void writePictures(const std::filesystem::path& dir) {
  write(dir, "rgb.jpg", tv::test::encodeJpeg(gradient(16, 16, 3, JpegStorage::YCbCr)));
  write(dir, "grey.jpg", tv::test::encodeJpeg(gradient(16, 8, 1, JpegStorage::Greyscale)));
  JpegFixture progressive = gradient(24, 16, 3, JpegStorage::YCbCr);
  progressive.progressive = true;
  write(dir, "progressive.jpg", tv::test::encodeJpeg(progressive));
  write(dir, "cmyk.jpg", tv::test::encodeJpeg(gradient(16, 16, 4, JpegStorage::Cmyk)));
  write(dir, "ycck.jpg", tv::test::encodeJpeg(gradient(16, 16, 4, JpegStorage::Ycck)));
  // Covers three orientation values across both byte orders; each file is named after its
  // orientation, e.g. exif6.jpg.
  for (auto [orientation, bigEndian] : {std::pair{6, false}, std::pair{3, true}, std::pair{5, false}}) {
    JpegFixture f = gradient(16, 8, 3, JpegStorage::YCbCr);
    f.app1 = tv::test::exifOrientationSegment(static_cast<std::uint16_t>(orientation), bigEndian);
    write(dir, "exif" + std::to_string(orientation) + ".jpg", tv::test::encodeJpeg(f));
  }
  // The damaged variants below all start from this encoding, and each edits its own copy so it
  // stays intact.
  const Bytes good = tv::test::encodeJpeg(gradient(16, 16, 3, JpegStorage::YCbCr));
  // Keeps the first half of the bytes, rounded down; the cast gives the iterator offset a signed
  // type.
  write(dir, "truncated.jpg", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2)));
  write(dir, "header_only.jpg", Bytes(good.begin(), good.begin() + 40));
  Bytes huge = good;
  // Only the declared frame size is raised to 65000 x 65000; the coded data stays 16x16.
  tv::test::claimFrameSize(huge, 65000, 65000);
  write(dir, "claims_huge.jpg", huge);
  // Eight bytes that start with a different format's signature instead of a JPEG marker.
  write(dir, "not_a_jpeg.jpg", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0});
  // Files that once held the game up or asked for too much: many scans, a huge progressive header,
  // kinds libjpeg does not decode, and APP1 segments ahead of the picture.
  write(dir, "repeated_scans.jpg", tv::test::repeatScan(tv::test::encodeJpeg(progressive), 0, 30));
  JpegFixture cmykProgressive = gradient(16, 16, 4, JpegStorage::Cmyk);
  cmykProgressive.progressive = true;
  // Starts from a progressive four-component encoding so the oversized frame claim is paired with
  // that storage kind.
  Bytes hugeHeader = tv::test::headerOnly(tv::test::encodeJpeg(cmykProgressive));
  tv::test::claimFrameSize(hugeHeader, 10900, 10900);
  write(dir, "huge_progressive_header.jpg", hugeHeader);
  // Each entry rewrites the frame kind code and sample precision of a fresh copy of the good
  // picture, giving one file per entry.
  for (auto [name, code, precision] :
       {std::tuple{"twelve_bit.jpg", 0xC1, 12}, std::tuple{"lossless.jpg", 0xC3, 8}}) {
    Bytes kind = good;
    tv::test::setFrameKind(kind, static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(precision));
    write(dir, name, kind);
  }
  write(dir, "app1_segments.jpg", tv::test::withApp1Segments(good, 3, 100));
  // Embedded colour profiles: a wide-gamut one the picture is converted through, one cut short, and
  // one of grey on a colour picture, which count as none.
  const Bytes adobe = tv::test::readFile("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
  // The second profile is only the first 200 bytes of the first, so it is cut short.
  for (auto [name, profile] : {std::pair{"icc_adobe_rgb.jpg", adobe},
                               std::pair{"icc_truncated.jpg", Bytes(adobe.begin(), adobe.begin() + 200)}}) {
    JpegFixture f = gradient(16, 16, 3, JpegStorage::YCbCr);
    f.icc = profile;
    write(dir, name, tv::test::encodeJpeg(f));
  }
  JpegFixture cmykWithProfile = gradient(16, 16, 4, JpegStorage::Cmyk);
  cmykWithProfile.icc = adobe;
  write(dir, "icc_on_cmyk.jpg", tv::test::encodeJpeg(cmykWithProfile));
}

// Each file is built chunk by chunk, so single fields can be made inconsistent with the data that
// follows.
void writeSounds(const std::filesystem::path& dir) {
  // The samples include both 16-bit extremes, 32767 and -32768.
  write(dir, "mono16.wav", tv::test::monoWave16(22050, {0, 1000, -1000, 32767, -32768, 5}));
  // Two channels at one byte per sample, so the four data bytes make two frames.
  write(dir, "stereo8.wav",
        tv::test::RiffBuilder()
            .chunk("fmt ", tv::test::waveFormat(1, 2, 8000, 8))
            .chunk("data", {128, 130, 126, 128})
            .bytes());
  // Uses format code 3 where the others use 1; the eight data bytes are two 32-bit samples.
  write(dir, "float32.wav",
        tv::test::RiffBuilder()
            .chunk("fmt ", tv::test::waveFormat(3, 1, 44100, 32))
            .chunk("data", {0, 0, 0x80, 0x3f, 0, 0, 0x80, 0xbf})
            .bytes());
  // An odd-length chunk placed before the format chunk, so a reader must step past it to reach the
  // format.
  write(dir, "odd_chunk.wav",
        tv::test::RiffBuilder()
            .chunk("LIST", {'a', 'b', 'c'})
            .chunk("fmt ", tv::test::waveFormat(1, 1, 8000, 16))
            .chunk("data", {1, 2, 3, 4})
            .bytes());
  // The data chunk declares far more bytes than the four it actually holds.
  write(dir, "data_too_long.wav",
        tv::test::RiffBuilder()
            .chunk("fmt ", tv::test::waveFormat(1, 1, 8000, 16))
            .chunkClaiming("data", 0xFFFFFFF0u, {1, 2, 3, 4})
            .bytes());
  // The format chunk body is only four bytes long.
  write(dir, "short_fmt.wav",
        tv::test::RiffBuilder().chunk("fmt ", {1, 0, 1, 0}).chunk("data", {1, 2}).bytes());
  write(dir, "zero_channels.wav",
        tv::test::RiffBuilder()
            .chunk("fmt ", tv::test::waveFormat(1, 0, 8000, 16, 0))
            .chunk("data", {1, 2})
            .bytes());
  // Rates and layouts at and beyond the sound limits.
  write(dir, "one_hertz.wav",
        tv::test::RiffBuilder()
            .chunk("fmt ", tv::test::waveFormat(1, 1, 1, 8))
            .chunk("data", Bytes(1000, 200))
            .bytes());
  write(dir, "two_kilohertz.wav",
        tv::test::RiffBuilder()
            .chunk("fmt ", tv::test::waveFormat(1, 1, 2000, 8))
            .chunk("data", Bytes(64, 200))
            .bytes());
  // Sixteen data bytes are a single stereo frame of two 64-bit samples.
  write(dir, "float64.wav",
        tv::test::RiffBuilder()
            .chunk("fmt ", tv::test::waveFormat(3, 2, 48000, 64))
            .chunk("data", {0, 0, 0, 0, 0, 0, 0xE0, 0x3F, 0, 0, 0, 0, 0, 0, 0xE0, 0xBF})
            .bytes());
  write(dir, "twenty_bit.wav",
        tv::test::RiffBuilder()
            .chunk("fmt ", tv::test::waveFormat(1, 1, 96000, 20, 3))
            .chunk("data", {0, 0x10, 0x40, 0, 0xF0, 0xBF})
            .bytes());
  // 64 bytes across eight 16-bit channels make four frames.
  write(dir, "eight_channels.wav",
        tv::test::RiffBuilder()
            .chunk("fmt ", tv::test::waveFormat(1, 8, 22050, 16))
            .chunk("data", Bytes(64, 3))
            .bytes());
}

}  // namespace

// Pictures go to the picture subfolder and sounds to the wave subfolder under the given or default
// folder; the write helper creates both.
int main(int argc, char** argv) {
  const std::filesystem::path out = argc > 1 ? argv[1] : "tests/fuzz/corpus";
  writePictures(out / "picture");
  writeSounds(out / "wave");
  std::printf("corpus written to %s\n", out.c_str());
  return 0;
}
