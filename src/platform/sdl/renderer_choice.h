// The renderer the game window's screen draws with, and the render path that goes with it
// (renderer_choice.cpp). Used by screen.cpp and the atlas.
#pragma once
#include <SDL.h>

#include "platform/sdl/render_path.h"

namespace tv::sdl {

// The screen's renderer and the one way its frames take to the window.
struct ScreenRenderer {
  SDL_Renderer* renderer = nullptr;
  const RenderPath* path = nullptr;
};

// The accelerated renderer, OpenGL first, on the atlas path; or SDL's software renderer on the CPU
// compositor where the renderer would rasterise in software anyway. {nullptr, nullptr} when none
// can be made.
ScreenRenderer makeScreenRenderer(SDL_Window* window);

// The longest side of a texture the renderer takes (at most MaxSide).
int maxTextureSide(SDL_Renderer* renderer);

}  // namespace tv::sdl
