// A real 1024 x 768 screen in an SDL game window on SDL's headless video driver, and helpers that
// make sprites and read pixels back from the renderer.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/event_queue.h"
#include "platform/drawing.h"
#include "platform/screen.h"
#include "platform/sdl/attached_screen.h"
#include "platform/sdl/game_window.h"
#include "platform/sdl/pixels.h"
#include "platform/sprites.h"
#include "platform/testing/test_hooks.h"
#include "platform/window.h"

namespace tv::test {

constexpr Handle TestWindow = 4242;
constexpr Colour Green = 0x00FF00;
constexpr Colour Blue = 0xFF0000;
constexpr Colour Grey = 0x808080;

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetEventQueue();
    ASSERT_TRUE(startGraphics());
    ASSERT_TRUE(sdlMakeWindow(TestWindow, 1024, 768, "Screen test", CloseBox | CentreOnScreen));
    ASSERT_TRUE(attachScreen(TestWindow, 0, 0, 1024, 768));
  }
  void TearDown() override {
    stopScreen();
    stopGraphics();
    resetEventQueue();
  }
};

// A distinct colour, never black, for every pixel of a sprite up to 78 x 78, so that any misplaced
// pixel shows.
inline Colour patternColour(std::int64_t x, std::int64_t y) {
  return (20 + x * 3) + (20 + y * 3) * 256 + 0x400000;
}

// A width x height sprite holding patternColour(x, y) at each pixel.
inline Handle patternSprite(std::int64_t width, std::int64_t height) {
  Handle sprite = newSprite(width, height);
  if (sprite == 0 || !beginDrawing(sprite)) return 0;
  for (std::int64_t y = 0; y < height; ++y)
    for (std::int64_t x = 0; x < width; ++x) drawBox(x, y, 1, 1, patternColour(x, y));
  endDrawing();
  return sprite;
}

// The whole back buffer, row by row, as the renderer holds it.
inline std::vector<Colour> readScreen() {
  std::vector<Colour> colours;
  EXPECT_TRUE(readBackBuffer(0, 0, 1024, 768, colours));
  return colours;
}

inline Colour at(const std::vector<Colour>& screen, std::int64_t x, std::int64_t y) {
  return screen[static_cast<std::size_t>(y * 1024 + x)];
}

// What the window itself shows, in device pixels, 0xAARRGGBB.
inline std::vector<std::uint32_t> readWindow(int width, int height) {
  SDL_Renderer* renderer = sdl::screenRenderer();
  SDL_Texture* backBuffer = SDL_GetRenderTarget(renderer);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height));
  SDL_SetRenderTarget(renderer, nullptr);
  EXPECT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4), 0);
  SDL_SetRenderTarget(renderer, backBuffer);
  return pixels;
}

using sdl::colourOf;

}  // namespace tv::test
