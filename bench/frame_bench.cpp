// The cost of a frame of the real board (buildBoard, drawBoard, presentFrame) beside its floor from
// the same run: a bare loop on OpenGL in a window of its own that clears a 1024 x 768 target,
// copies it to the window and presents. Each figure is processor time per frame of this process
// (the renderer's threads included) plus, when the display is an X server on this machine, that
// server's own time.
//   rest      nothing moves; the pointer is outside the board
//   slide     two tiles slide toward each other's cells, with their selection frames and a hover shade
//   turn      one tile turns between quarter turns, with its hover shade
// Boards are cut from a photograph of tools/fetch_photos.sh when there is one (else a generated
// picture), at difficulties 2, 4, 6 and 11; the 5120 x 100 panorama at difficulty 11 runs without
// vsync, so that its longest frame (longest_ms) is the frame's own work and not the wait for the
// display's refresh. Run under Xvfb for the figures of a machine without a graphics card; without
// DISPLAY it runs on SDL's offscreen driver and counts only this process.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "board/board.h"
#include "floor/bare_frame.h"
#include "platform/image.h"
#include "platform/screen.h"
#include "platform/sdl/attached_screen.h"
#include "platform/sdl/game_window.h"
#include "platform/testing/test_hooks.h"
#include "platform/window.h"
#include "shell/frame_loop.h"
#include "shell/game_state.h"
#include "support/fixture_files.h"
#include "support/jpeg_writer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path cacheHome() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return xdg;
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".cache";
  return fs::temp_directory_path();
}

std::string smoothPicture(int width, int height, const std::string& name) {
  tv::test::JpegFixture f;
  f.width = width;
  f.height = height;
  f.pixels.resize(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &f.pixels[(static_cast<std::size_t>(y) * width + x) * 3];
      p[0] = static_cast<std::uint8_t>(x * 255 / width);
      p[1] = static_cast<std::uint8_t>(y * 255 / height);
      p[2] = static_cast<std::uint8_t>(128 + 100 * std::sin((x + y) * 0.01));
    }
  return tv::test::writeFile(tv::test::scratchPath(name), tv::test::encodeJpeg(f));
}

// A landscape photograph when tools/fetch_photos.sh has fetched them.
std::string boardPicture() {
  const char* dir = std::getenv("TILVARA_PHOTOS");
  const fs::path photo =
      fs::path(dir && *dir ? fs::path(dir) : cacheHome() / "tilvara-photos") / "nature_Wood.jpg";
  std::error_code error;
  if (fs::exists(photo, error)) return photo.string();
  static const std::string made = smoothPicture(1600, 1200, "frame_board.jpg");
  return made;
}

// The X server's pid when DISPLAY names a local server we can find in /proc; 0 otherwise.
pid_t findXServer() {
  const char* display = std::getenv("DISPLAY");
  if (!display || display[0] != ':') return 0;
  const std::string wanted = std::string(display).substr(0, std::string(display).find('.'));
  DIR* proc = opendir("/proc");
  if (!proc) return 0;
  pid_t found = 0;
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    std::ifstream in("/proc/" + std::string(entry->d_name) + "/cmdline", std::ios::binary);
    std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
    const std::string program = cmdline.substr(0, cmdline.find(' '));
    if ((program.find("Xvfb") != std::string::npos || program.find("Xorg") != std::string::npos) &&
        (cmdline + " ").find(" " + wanted + " ") != std::string::npos) {
      found = pid;
      break;
    }
  }
  closedir(proc);
  return found;
}

double processSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
  double user = 0, system = 0;
  fields >> user >> system;
  return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// This process's processor time (all threads) plus the X server's.
struct CpuMeter {
  pid_t server = findXServer();
  double start = now();
  double now() const {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9 + (server ? processSeconds(server) : 0.0);
  }
  double elapsed() const { return now() - start; }
};

// The calling thread's processor time: the game's own drawing, without the renderer's threads.
double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

constexpr tv::Handle BenchWindow = 9001;
constexpr int Frames = 150;

// Paced by vsync as the game is, or not, so that a frame's wall time is its work alone; at a
// desktop scale, that many device pixels on each side for each of the board's.
bool screenUp(bool paced, int scale) {
  if (!std::getenv("DISPLAY")) tv::useVideoDriver("offscreen");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, paced ? "1" : "0");
  return tv::startGraphics() &&
         tv::sdlMakeWindow(BenchWindow, 1024, 768, "Frame bench", tv::CloseBox | tv::CentreOnScreen, scale) &&
         tv::attachScreen(BenchWindow, 0, 0, 1024, 768);
}

void screenDown() {
  tv::stopScreen();
  tv::sdlDisposeWindow(BenchWindow);
  tv::stopGraphics();
  tv::stopImages();
}

// Processor time per frame of the bare loop on OpenGL, as a plain SDL program draws: in a window of
// its own, clear a target, copy it to the window, present with vsync, at the scale's device pixels.
// Without an OpenGL renderer (SDL's headless drivers) the loop runs on the screen's own renderer.
double floorPerFrame(int scale) {
  const int width = 1024 * scale, height = 768 * scale;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  for (int i = 0; i < SDL_GetNumRenderDrivers() && !renderer; ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) != 0 || std::strcmp(info.name, "opengl") != 0) continue;
    window = SDL_CreateWindow("Floor", 0, 0, width, height, SDL_WINDOW_OPENGL);
    if (window)
      renderer = SDL_CreateRenderer(
          window, i, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  }
  const bool own = renderer != nullptr;
  if (!own) renderer = tv::sdl::screenRenderer();
  SDL_Texture* target =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
  SDL_SetTextureBlendMode(target, SDL_BLENDMODE_NONE);
  for (int i = 0; i < 10; ++i) bareFrame(renderer, target);
  CpuMeter meter;
  for (int i = 0; i < Frames; ++i) bareFrame(renderer, target);
  const double perFrame = meter.elapsed() / Frames;
  SDL_DestroyTexture(target);
  if (own) {
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
  } else {
    tv::fillScreen(tv::Black);  // the screen's own target again
  }
  return perFrame;
}

enum class Motion { Rest, Slide, Turn };

// Sets the board up for frame i of the motion, as play would leave it.
void pose(Motion motion, int i) {
  tv::Tile& last = tv::game.tiles.back();
  tv::Tile& before = *std::prev(tv::game.tiles.end(), 2);
  tv::game.hoverCol = motion == Motion::Rest ? -1 : last.col;
  tv::game.hoverRow = motion == Motion::Rest ? -1 : last.row;
  if (motion == Motion::Slide) {
    const std::int64_t step = (i * 4) % (tv::game.tileSize + 1);
    last.state = before.state = tv::Selected;
    last.offsetX = step;
    before.offsetX = -step;
  } else if (motion == Motion::Turn) {
    last.angle = (i * 3) % 90;
  }
}

void BM_Frame(benchmark::State& state, Motion motion, std::string picture, bool paced = true) {
  tv::resetGameState();
  tv::game.difficulty = state.range(0);
  tv::game.autoSnap = 1;
  const int scale = static_cast<int>(state.range(1));
  if (!screenUp(paced, scale)) {
    screenDown();
    state.SkipWithError("no screen");
    return;
  }
  if (const std::string refusal = tv::buildBoard(picture); !refusal.empty()) {
    screenDown();
    state.SkipWithError(refusal.c_str());
    return;
  }
  if (motion == Motion::Slide) {
    // Two neighbours in one row slide toward each other.
    tv::Tile& last = tv::game.tiles.back();
    tv::Tile& before = *std::prev(tv::game.tiles.end(), 2);
    before.col = last.col + 1 <= tv::game.maxCol ? last.col + 1 : last.col - 1;
    before.row = last.row;
  }
  double floorBest = 1e9, frameBest = 1e9, drawBest = 1e9, longest = 0;
  for (auto _ : state) {
    floorBest = std::min(floorBest, floorPerFrame(scale));
    for (int i = 0; i < 10; ++i) {
      pose(motion, i);
      tv::drawBoard();
      tv::presentFrame();
    }
    CpuMeter meter;
    double drawing = 0;
    for (int i = 0; i < Frames; ++i) {
      const auto start = Clock::now();
      const double threadStart = threadSeconds();
      pose(motion, i);
      tv::drawBoard();
      drawing += threadSeconds() - threadStart;
      tv::presentFrame();
      longest = std::max(longest, std::chrono::duration<double>(Clock::now() - start).count());
    }
    drawBest = std::min(drawBest, drawing / Frames);
    frameBest = std::min(frameBest, meter.elapsed() / Frames);
    state.SetIterationTime(frameBest);
  }
  state.counters["floor_ms"] = floorBest * 1000;
  state.counters["frame_ms"] = frameBest * 1000;
  state.counters["frame_x"] = frameBest / floorBest;
  state.counters["draw_ms"] = drawBest * 1000;
  state.counters["longest_ms"] = longest * 1000;
  state.counters["xserver"] = CpuMeter{}.server != 0;
  state.counters["composed"] = std::strcmp(tv::sdl::screenPathName(), "compositor") == 0;
  state.SetLabel(std::to_string(tv::game.tiles.size()) + " tiles");
  screenDown();
}

const bool registered = [] {
  for (auto [name, motion] : {std::pair{"rest", Motion::Rest}, std::pair{"slide", Motion::Slide},
                              std::pair{"turn", Motion::Turn}}) {
    benchmark::RegisterBenchmark(
        (std::string("BM_Frame/") + name).c_str(),
        [motion](benchmark::State& state) { BM_Frame(state, motion, boardPicture()); })
        ->ArgNames({"difficulty", "scale"})
        ->ArgsProduct({{2, 4, 6, 11}, {1, 2}})
        ->Iterations(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("BM_Frame/panorama_5120x100",
                               [](benchmark::State& state) {
                                 static const std::string panorama = smoothPicture(5120, 100, "panorama.jpg");
                                 BM_Frame(state, Motion::Rest, panorama, false);
                               })
      ->Args({11, 1})
      ->Iterations(2)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
