// One frame of the board on the real screen: clear, background, every tile turned with its loose
// frame, a hover shade and a selection frame, then present; and a bare clear-and-present frame.
// Runs on SDL's offscreen driver, or on the display named by DISPLAY when it is set.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "platform/drawing.h"
#include "platform/screen.h"
#include "platform/sdl_bridge.h"
#include "platform/sprites.h"
#include "platform/windows.h"

namespace tv {
namespace {

constexpr Handle BenchWindow = 9001;

struct BoardShape {
  std::int64_t columns, rows, tileSize;
};

struct Board {
  std::int64_t screenX = 0, screenY = 0, gridX = 0, gridY = 0, tileSize = 0;
  std::int64_t columns = 0, rows = 0;
  std::vector<Handle> sprites;
  std::vector<float> angles;
  Handle looseFrame = 0, hoverShade = 0, selectionFrame = 0;
};

bool screenReady() {
  static bool ready = [] {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    return startGraphics() &&
           sdlMakeWindow(BenchWindow, 1024, 768, "Frame bench", CloseBox | CentreOnScreen) &&
           attachScreen(BenchWindow, 0, 0, 1024, 768);
  }();
  return ready;
}

Handle outlinedSquare(std::int64_t size, Colour colour, std::initializer_list<std::int64_t> insets) {
  Handle sprite = newSprite(size, size);
  if (beginDrawing(sprite)) {
    setDrawOutlined(true);
    for (std::int64_t inset : insets) drawBox(inset, inset, size - 2 * inset, size - 2 * inset, colour);
    endDrawing();
  }
  return sprite;
}

// Cuts the tiles from a striped picture in the back buffer, as the board build does.
Board buildBoard(const BoardShape& shape) {
  Board board;
  board.tileSize = shape.tileSize;
  board.columns = shape.columns;
  board.rows = shape.rows;
  std::int64_t width = std::min<std::int64_t>(1024, shape.columns * shape.tileSize + 2);
  std::int64_t height = std::min<std::int64_t>(768, shape.rows * shape.tileSize + 2);
  board.gridX = (width - shape.columns * shape.tileSize) / 2;
  board.gridY = (height - shape.rows * shape.tileSize) / 2;
  board.screenX = (1024 - width) / 2;
  board.screenY = (768 - height) / 2;
  fillScreen(Black);
  if (beginDrawing(BackBuffer)) {
    for (std::int64_t x = 0; x < width; x += 8) drawBox(x, 0, 8, height, 0x102030 + x * 0x000103);
    for (std::int64_t y = 0; y < height; y += 16) drawBox(0, y, width, 2, 0x4080C0 + y);
    endDrawing();
  }
  for (std::int64_t c = 0; c < shape.columns; ++c)
    for (std::int64_t r = 0; r < shape.rows; ++r) {
      board.sprites.push_back(copyToSprite(NewSprite, board.gridX + c * shape.tileSize,
                                           board.gridY + r * shape.tileSize, shape.tileSize, shape.tileSize));
      board.angles.push_back(static_cast<float>(90 * ((c + r) % 4)));
    }
  copyToSprite(0, 0, 0, width, height);
  board.selectionFrame = outlinedSquare(shape.tileSize, Red, {0, 1, 3});
  board.hoverShade = newSprite(shape.tileSize, shape.tileSize);
  setSpriteKeyColour(board.hoverShade, Red);
  board.looseFrame = outlinedSquare(shape.tileSize, White, {0});
  return board;
}

void drawFrame(const Board& board, std::int64_t hovered) {
  fillScreen(Black);
  drawSprite(0, board.screenX, board.screenY);
  std::int64_t i = 0;
  for (std::int64_t c = 0; c < board.columns; ++c)
    for (std::int64_t r = 0; r < board.rows; ++r, ++i) {
      std::int64_t x = board.screenX + board.gridX + c * board.tileSize;
      std::int64_t y = board.screenY + board.gridY + r * board.tileSize;
      setSpriteAngle(board.sprites[i], board.angles[i]);
      drawSprite(board.sprites[i], x, y);
      setSpriteAngle(board.looseFrame, board.angles[i]);
      drawSpriteKeyed(board.looseFrame, x, y, 90);
      if (i == hovered) {
        setSpriteAngle(board.hoverShade, board.angles[i]);
        drawSpriteKeyed(board.hoverShade, x, y, 100);
        drawSpriteKeyed(board.selectionFrame, x, y, 255);
      }
    }
  presentFrame();
}

void reportLongestFrame(benchmark::State& state, double longest) {
  state.counters["longest_ms"] = benchmark::Counter(longest * 1000, benchmark::Counter::kAvgThreads);
}

void BM_BoardFrame(benchmark::State& state) {
  static const BoardShape shapes[] = {{14, 11, 69}, {11, 19, 39}, {1024, 20, 1}};
  if (!screenReady()) {
    state.SkipWithError("no screen");
    return;
  }
  Board board = buildBoard(shapes[state.range(0)]);
  std::int64_t tiles = static_cast<std::int64_t>(board.sprites.size());
  std::int64_t frame = 0;
  double longest = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    drawFrame(board, (frame++ * 7) % tiles);
    longest =
        std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.SetLabel(std::to_string(tiles) + " tiles");
  reportLongestFrame(state, longest);
  stopScreen();
  attachScreen(BenchWindow, 0, 0, 1024, 768);  // the next board starts with no sprites
}
BENCHMARK(BM_BoardFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardFrame)
    ->Name("BM_BoardFrame_process_cpu")
    ->DenseRange(0, 2)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_ClearAndPresent(benchmark::State& state) {
  if (!screenReady()) {
    state.SkipWithError("no screen");
    return;
  }
  double longest = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    fillScreen(Black);
    presentFrame();
    longest =
        std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  reportLongestFrame(state, longest);
}
BENCHMARK(BM_ClearAndPresent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearAndPresent)
    ->Name("BM_ClearAndPresent_process_cpu")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tv
