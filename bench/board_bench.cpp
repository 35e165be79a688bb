// Setting up a board from large JPEGs, beside a plain libjpeg-turbo decode of the same file.
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "board/board.h"
#include "platform/image.h"
#include "platform/screen.h"
#include "platform/sdl_bridge.h"
#include "shell/game_state.h"
#include "support/fixture_files.h"
#include "support/jpeg_writer.h"

namespace {

using tv::test::Bytes;

struct PictureSize {
  int width, height;
};

// 4:3 sizes of about the given megapixels.
PictureSize sizeOf(int megapixels) {
  const int height = static_cast<int>(std::sqrt(megapixels * 1e6 * 3 / 4));
  return {height * 4 / 3, height};
}

// A 4:3 photo-like picture of about the given megapixels: smooth gradients with some detail, so the
// file is as hard to decode as a real photo rather than a flat colour.
const std::string& pictureOf(int megapixels) {
  static std::map<int, std::string> made;
  auto it = made.find(megapixels);
  if (it != made.end()) return it->second;
  tv::test::JpegFixture f;
  f.width = sizeOf(megapixels).width;
  f.height = sizeOf(megapixels).height;
  f.pixels.resize(static_cast<std::size_t>(f.width) * f.height * 3);
  std::uint32_t noise = 12345;
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) {
      noise = noise * 1664525u + 1013904223u;
      std::uint8_t* p = &f.pixels[(static_cast<std::size_t>(y) * f.width + x) * 3];
      p[0] = static_cast<std::uint8_t>((x * 255 / f.width + (noise >> 28)) & 255);
      p[1] = static_cast<std::uint8_t>((y * 255 / f.height + (noise >> 29)) & 255);
      p[2] = static_cast<std::uint8_t>(((x ^ y) >> 4) & 255);
    }
  }
  f.quality = 90;
  const std::string path = tv::test::scratchPath("bench_" + std::to_string(megapixels) + "mp.jpg");
  tv::test::writeFile(path, tv::test::encodeJpeg(f));
  return made[megapixels] = path;
}

struct ErrorExit {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// The floor: read the file and decode it with libjpeg-turbo into RGB rows, nothing else.
void plainDecode(const std::string& path) {
  const Bytes bytes = tv::test::readFile(path);
  jpeg_decompress_struct cinfo;
  ErrorExit err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<ErrorExit*>(c->err)->jump, 1); };
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  cinfo.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&cinfo);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(cinfo.output_width) * cinfo.output_height * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = &pixels[static_cast<std::size_t>(cinfo.output_scanline) * cinfo.output_width * 3];
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  benchmark::DoNotOptimize(pixels.data());
}

std::int64_t peakRssKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
  return 0;
}

std::int64_t rssKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6));
  return 0;
}

// Lets the peak resident size start again from the current size.
void resetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_PlainDecode(benchmark::State& state) {
  const std::string& path = pictureOf(static_cast<int>(state.range(0)));
  for (auto _ : state) plainDecode(path);
}

void BM_BuildBoard(benchmark::State& state) {
  const std::string& path = pictureOf(static_cast<int>(state.range(0)));
  std::int64_t peakGrowthKb = 0;
  for (auto _ : state) {
    state.PauseTiming();
    tv::resetGameState();
    tv::game.difficulty = 11;
    tv::startGraphics();
    tv::sdlMakeWindow(0x10000, 1024, 768, "bench", 0);
    tv::attachScreen(0x10000, 0, 0, 1024, 768);
    const std::int64_t before = rssKb();
    resetPeakRss();
    state.ResumeTiming();

    const std::string refusal = tv::buildBoard(path);
    if (!refusal.empty()) {
      state.SkipWithError(refusal.c_str());
      break;
    }

    state.PauseTiming();
    peakGrowthKb = std::max(peakGrowthKb, peakRssKb() - before);
    tv::stopScreen();
    tv::stopGraphics();
    tv::stopImages();
    state.ResumeTiming();
  }
  const PictureSize size = sizeOf(static_cast<int>(state.range(0)));
  state.counters["peak_growth_MB"] = static_cast<double>(peakGrowthKb) / 1024.0;
  state.counters["decoded_MB"] = static_cast<double>(size.width) * size.height * 3 / (1024.0 * 1024.0);
  state.counters["tiles"] = static_cast<double>(tv::game.tiles.size());
}

BENCHMARK(BM_PlainDecode)->Arg(2)->Arg(12)->Arg(24)->Arg(48)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuildBoard)->Arg(2)->Arg(12)->Arg(24)->Arg(48)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
