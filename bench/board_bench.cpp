// Setting up a board from real photographs and from generated pictures up to 600 megapixels, each
// figure beside its floor from the same run:
//   build_ms   start of decoding to the first board frame presented, beside floor_ms, a bare
//              libjpeg-turbo decode of the same file (whole file in memory, rows decoded into one
//              reused row, as djpeg to /dev/null does); build_vs_frame_x also counts in the floor
//              frame_ms, a black frame presented through the same screen, as no board shows
//              without a frame;
//   decode_ms  the game's decodeImage alone at full size (the board's own decode shrinks as it
//              goes), beside the same floor;
//   fitted_decode_ms  the board's decodeImage, told the screen's size, which shrinks the picture as
//              it decodes, beside the same floor;
//   fit_ms     rescaling the decoded picture to the screen, beside pass_ms, one read pass over the
//              decoded pixels;
//   peak_MB    what the build adds to the process's peak, beside decoded_MB, the decoded picture,
//              and floor_peak_MB, what the bare decode adds (the file, and libjpeg's whole-image
//              coefficients for a progressive file);
//   rest_MB    what the built board keeps (sprites, the fitted picture), measured after the build.
// Times are the fastest of the repetitions, as other processes on the machine only add to them.
// Photographs come from tools/fetch_photos.sh (folder TILVARA_PHOTOS, else ~/.cache/tilvara-photos);
// without them those cases skip with a message saying so.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "platform/image.h"
#include "platform/picture/image_pixels.h"
#include "platform/picture/image_rescale.h"
#include "platform/screen.h"
#include "platform/sdl/game_window.h"
#include "platform/testing/test_hooks.h"
#include "shell/frame_loop.h"
#include "shell/game_state.h"
#include "support/fixture_files.h"
#include "support/jpeg_writer.h"
#include "support/large_jpeg.h"

namespace {

namespace fs = std::filesystem;
using tv::test::Bytes;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

fs::path cacheHome() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return xdg;
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".cache";
  return fs::temp_directory_path();
}

fs::path photoFolder() {
  if (const char* dir = std::getenv("TILVARA_PHOTOS"); dir && *dir) return dir;
  return cacheHome() / "tilvara-photos";
}

std::vector<fs::path> photos() {
  std::vector<fs::path> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(photoFolder(), error)) {
    if (entry.is_regular_file() && entry.path().extension() == ".jpg") found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

// A 4:3 photo-like picture of about the given megapixels: smooth gradients with a little grain.
// Kept in the cache, as the largest takes seconds to encode.
std::string generatedPicture(int megapixels) {
  const int height = static_cast<int>(std::sqrt(megapixels * 1e6 * 3 / 4));
  const int width = height * 4 / 3;
  const fs::path folder = cacheHome() / "tilvara-bench";
  const fs::path path = folder / ("generated_" + std::to_string(megapixels) + "mp.jpg");
  std::error_code error;
  if (fs::exists(path, error)) return path.string();
  fs::create_directories(folder, error);
  tv::test::JpegFixture f;
  f.width = width;
  f.height = height;
  f.pixels.resize(static_cast<std::size_t>(f.width) * f.height * 3);
  std::uint32_t noise = 12345;
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) {
      noise = noise * 1664525u + 1013904223u;
      std::uint8_t* p = &f.pixels[(static_cast<std::size_t>(y) * f.width + x) * 3];
      const int grain = static_cast<int>(noise >> 29);
      p[0] = static_cast<std::uint8_t>(x * 250 / f.width + grain);
      p[1] = static_cast<std::uint8_t>(y * 250 / f.height + grain);
      p[2] = static_cast<std::uint8_t>(128 + 100 * std::sin((x + y) * 0.002) + grain);
    }
  }
  f.quality = 90;
  const std::string temporary = path.string() + ".part";
  tv::test::writeFile(temporary, tv::test::encodeJpeg(f));
  fs::rename(temporary, path, error);
  return path.string();
}

// The photos of today's largest sensors and of a stitcher, written row by row into the cache once.
std::string largePhoto(const char* name, int width, int height, bool progressive, const Bytes& icc = {}) {
  const fs::path folder = cacheHome() / "tilvara-bench";
  const fs::path path = folder / (std::string(name) + ".jpg");
  std::error_code error;
  if (fs::exists(path, error)) return path.string();
  fs::create_directories(folder, error);
  const std::string temporary = path.string() + ".part";
  if (!tv::test::writeLargeJpeg(temporary, width, height, progressive, icc)) return path.string();
  fs::rename(temporary, path, error);
  return path.string();
}

struct ErrorExit {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// The floor: the whole file read into memory and decoded with libjpeg-turbo (accurate integer
// DCT, RGB out) one row at a time into a reused row, nothing kept.
bool bareDecode(const std::string& path, std::int64_t& width, std::int64_t& height) {
  Bytes bytes;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    std::fseek(file, 0, SEEK_END);
    bytes.resize(static_cast<std::size_t>(std::ftell(file)));
    std::fseek(file, 0, SEEK_SET);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
  }
  jpeg_decompress_struct cinfo;
  ErrorExit err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<ErrorExit*>(c->err)->jump, 1); };
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  cinfo.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&cinfo);
  width = cinfo.output_width;
  height = cinfo.output_height;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(cinfo.output_width) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&cinfo, rows, 1);
    benchmark::DoNotOptimize(row.data());
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

std::int64_t statusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t length = std::char_traits<char>::length(field);
  while (std::getline(status, line))
    if (line.compare(0, length, field) == 0) return std::stoll(line.substr(length));
  return 0;
}

// Lets the peak resident size start again from the current size.
void resetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Without vsync, so that presenting the first board frame counts its work and not the wait for
// the display's next refresh, which falls anywhere from 0 to 17 ms after the board is ready.
// At a desktop scale the window, its screen and the picture hold that many device pixels on each
// side for each of the board's.
bool screenUp(int scale) {
  if (!std::getenv("DISPLAY")) tv::useVideoDriver("offscreen");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  return tv::startGraphics() && tv::sdlMakeWindow(0x10000, 1024, 768, "bench", 0, scale) &&
         tv::attachScreen(0x10000, 0, 0, 1024, 768);
}

void screenDown() {
  tv::stopScreen();
  tv::stopGraphics();
  tv::stopImages();
}

// Pictures of hundreds of megapixels are measured only as the board decodes them, shrunk on the
// way: the full-size decode would hold gigabytes that the game never holds.
void BM_Board(benchmark::State& state, std::string path, bool alsoWhole = true, int scale = 1) {
  std::int64_t width = 0;
  std::int64_t height = 0;
  if (!bareDecode(path, width, height)) {
    state.SkipWithError(("cannot decode " + path).c_str());
    return;
  }
  // The first screen of the process loads the GL driver; that is no part of any build.
  if (screenUp(scale)) screenDown();
  double floorBest = 1e9, decodeBest = 1e9, passBest = 1e9, fitBest = 1e9, buildBest = 1e9, frameBest = 1e9;
  double fittedDecodeBest = 1e9;
  std::int64_t peakKb = 0, restKb = 0, floorPeakKb = 0;
  for (auto _ : state) {
    std::int64_t before = statusKb("VmRSS:");
    resetPeakRss();
    auto start = Clock::now();
    bareDecode(path, width, height);
    floorBest = std::min(floorBest, secondsSince(start));
    floorPeakKb = std::max(floorPeakKb, statusKb("VmHWM:") - before);

    // The game's decode, a read pass over its pixels, and the fit alone.
    if (alsoWhole) {
      start = Clock::now();
      const tv::Handle image = tv::decodeImage(path);
      decodeBest = std::min(decodeBest, secondsSince(start));
      std::int64_t w = 0, h = 0;
      const std::uint8_t* pixels = tv::imagePixels(image, w, h);
      if (!pixels) {
        state.SkipWithError(("decodeImage refused " + path + ": " + tv::lastImageError()).c_str());
        return;
      }
      start = Clock::now();
      std::uint64_t sum = 0;
      for (std::int64_t i = 0, n = w * h * 3; i < n; i += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, pixels + std::min(i, n - 8), 8);
        sum += eight;
      }
      benchmark::DoNotOptimize(sum);
      passBest = std::min(passBest, secondsSince(start));
      std::int64_t fw = 0, fh = 0;
      tv::screenFitSize(w, h, fw, fh);
      start = Clock::now();
      tv::rescaleImage(image, fw, fh);
      fitBest = std::min(fitBest, secondsSince(start));
      tv::stopImages();
    }
    // The board's decode: told the fitted size, it shrinks as it decodes.
    start = Clock::now();
    tv::decodeImage(path, tv::screenFitSize);
    fittedDecodeBest = std::min(fittedDecodeBest, secondsSince(start));
    tv::stopImages();

    // The whole build, up to the first frame.
    tv::resetGameState();
    tv::game.difficulty = 11;
    if (!screenUp(scale)) {
      state.SkipWithError("no screen");
      return;
    }
    // A frame of nothing shown through the same screen: what showing any first frame costs.
    tv::fillScreen(tv::Black);
    tv::presentFrame();
    start = Clock::now();
    tv::fillScreen(tv::Black);
    tv::presentFrame();
    frameBest = std::min(frameBest, secondsSince(start));

    // In the game the window has long been up when a board is built; here the X server is given a
    // moment to finish with the new window, so that it does not take a processor from the build.
    SDL_Delay(100);
    before = statusKb("VmRSS:");
    resetPeakRss();
    start = Clock::now();
    const std::string refusal = tv::buildBoard(path);
    if (!refusal.empty()) {
      screenDown();
      state.SkipWithError(refusal.c_str());
      return;
    }
    tv::drawBoard();
    tv::presentFrame();
    const double build = secondsSince(start);
    buildBest = std::min(buildBest, build);
    state.SetIterationTime(build);
    peakKb = std::max(peakKb, statusKb("VmHWM:") - before);
    restKb = std::max(restKb, statusKb("VmRSS:") - before);
    screenDown();
  }
  auto ms = [](double seconds) { return seconds * 1000; };
  state.counters["floor_ms"] = ms(floorBest);
  state.counters["build_ms"] = ms(buildBest);
  state.counters["build_x"] = buildBest / floorBest;
  state.counters["frame_ms"] = ms(frameBest);
  state.counters["build_vs_frame_x"] = buildBest / (floorBest + frameBest);
  if (alsoWhole) {
    state.counters["decode_ms"] = ms(decodeBest);
    state.counters["decode_x"] = decodeBest / floorBest;
    state.counters["pass_ms"] = ms(passBest);
    state.counters["fit_ms"] = ms(fitBest);
  }
  state.counters["fitted_decode_ms"] = ms(fittedDecodeBest);
  state.counters["fitted_decode_x"] = fittedDecodeBest / floorBest;
  const double decodedMb = static_cast<double>(width) * height * 3 / (1 << 20);
  state.counters["decoded_MB"] = decodedMb;
  state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024;
  state.counters["peak_x"] = static_cast<double>(peakKb) / 1024 / decodedMb;
  state.counters["floor_peak_MB"] = static_cast<double>(floorPeakKb) / 1024;
  state.counters["rest_MB"] = static_cast<double>(restKb) / 1024;
  state.SetLabel(std::to_string(width) + "x" + std::to_string(height));
}

void BM_NoPhotos(benchmark::State& state) {
  for (auto _ : state) {
  }
  state.SkipWithError(
      ("no photographs in " + photoFolder().string() + ": run tools/fetch_photos.sh").c_str());
}

const bool registered = [] {
  // A fixed threshold: every large buffer is its own mapping, returned to the system when freed, so
  // the resident sizes show what each build holds rather than what earlier ones left in the heap.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
  const std::vector<fs::path> found = photos();
  if (found.empty()) benchmark::RegisterBenchmark("BM_Board/photos", BM_NoPhotos)->Iterations(1);
  // Each photograph at a desktop scale of 1 and of 2 (scale2: the picture fitted to twice the
  // screen's pixels on each side), side by side.
  for (const fs::path& photo : found) {
    for (int scale : {1, 2}) {
      benchmark::RegisterBenchmark(
          ("BM_Board/" + photo.stem().string() + (scale > 1 ? "/scale2" : "")).c_str(),
          [path = photo.string(), scale](benchmark::State& state) { BM_Board(state, path, true, scale); })
          ->Iterations(9)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  for (int megapixels : {2, 24, 48, 120}) {
    for (int scale : {1, 2}) {
      if (scale > 1 && megapixels != 24) continue;
      benchmark::RegisterBenchmark(
          ("BM_Board/generated_" + std::to_string(megapixels) + "mp" + (scale > 1 ? "/scale2" : "")).c_str(),
          [megapixels, scale](benchmark::State& state) {
            BM_Board(state, generatedPicture(megapixels), true, scale);
          })
          ->Iterations(megapixels > 50 ? 2 : 5)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  // A 24-megapixel camera photo in Adobe RGB, whose board is converted to sRGB, beside the same
  // photo without a profile.
  for (bool adobe : {false, true}) {
    const std::string name = adobe ? "camera_24mp_adobe_rgb" : "camera_24mp";
    benchmark::RegisterBenchmark(
        ("BM_Board/" + name).c_str(),
        [name, adobe](benchmark::State& state) {
          const Bytes icc =
              adobe ? tv::test::readFile("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc") : Bytes{};
          BM_Board(state, largePhoto(name.c_str(), 6000, 4000, false, icc), true);
        })
        ->Iterations(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  struct Large {
    const char* name;
    int width, height;
    bool progressive;
  };
  for (const Large& large :
       {Large{"phone_200mp", 16320, 12240, false}, Large{"phone_200mp_progressive", 16320, 12240, true},
        Large{"panorama_600mp", 60000, 10000, false}}) {
    benchmark::RegisterBenchmark(
        ("BM_Board/" + std::string(large.name)).c_str(),
        [large](benchmark::State& state) {
          BM_Board(state, largePhoto(large.name, large.width, large.height, large.progressive), false);
        })
        ->Iterations(2)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

namespace {

// The fit alone, on a picture already in memory: the integer shrink, the float filters it
// replaced, and the floor, one read pass over the source.
void BM_Fit(benchmark::State& state) {
  const std::int64_t megapixels = state.range(0);
  const std::int64_t rows = static_cast<std::int64_t>(std::sqrt(megapixels * 1e6 * 3 / 4));
  const std::int64_t columns = rows * 4 / 3;
  std::vector<std::uint8_t> source(static_cast<std::size_t>(columns * rows * 3));
  std::uint32_t noise = 1;
  for (auto& value : source)
    value = static_cast<std::uint8_t>((noise = noise * 1664525u + 1013904223u) >> 24);
  std::vector<std::uint8_t> fitted(1024 * 768 * 3);
  double fastBest = 1e9, floatBest = 1e9, passBest = 1e9;
  for (auto _ : state) {
    auto start = Clock::now();
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i + 8 <= source.size(); i += 8) {
      std::uint64_t eight;
      std::memcpy(&eight, source.data() + i, 8);
      sum += eight;
    }
    benchmark::DoNotOptimize(sum);
    passBest = std::min(passBest, secondsSince(start));
    start = Clock::now();
    tv::rescaleRgb(source.data(), columns, rows, fitted.data(), 1024, 768);
    const double fast = secondsSince(start);
    fastBest = std::min(fastBest, fast);
    state.SetIterationTime(fast);
    start = Clock::now();
    tv::rescaleRgbFloat(source.data(), columns, rows, fitted.data(), 1024, 768);
    floatBest = std::min(floatBest, secondsSince(start));
  }
  state.counters["fit_ms"] = fastBest * 1000;
  state.counters["pass_ms"] = passBest * 1000;
  state.counters["fit_x"] = fastBest / passBest;
  state.counters["float_ms"] = floatBest * 1000;
  state.SetLabel(std::to_string(columns) + "x" + std::to_string(rows) + " to 1024x768");
}
BENCHMARK(BM_Fit)->Arg(2)->Arg(24)->Arg(120)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
