// Which of SDL's renderers the screen draws with: the accelerated one, OpenGL first, unless OpenGL
// itself rasterises in software, where SDL's software renderer shows a composed frame for a
// fraction of the cost. Mostly that is known before the window is made (drawsInSoftware, from
// Mesa's answer); an OpenGL renderer that turns out to rasterise in software is still dropped.
// With the renderer comes the one way the screen's frames take: the only place that tells the two
// render paths apart.
#include "platform/sdl/renderer_choice.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/sdl/game_window.h"
#include "platform/sdl/pixels.h"
#include "platform/x11/gl_rasteriser.h"

namespace tv::sdl {
namespace {

// On a real display the accelerated renderer, preferring OpenGL; SDL's headless drivers used by the
// tests may only have the software renderer.
SDL_Renderer* makeRenderer(SDL_Window* window) {
  const Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE;
  int index = -1;
  if (!SDL_GetHint(SDL_HINT_RENDER_DRIVER)) {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
      SDL_RendererInfo info;
      if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, "opengl") == 0) index = i;
    }
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(window, index, flags);
  if (!renderer && index != -1) renderer = SDL_CreateRenderer(window, -1, flags);
  if (!renderer && headlessVideo()) {
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  }
  return renderer;
}

// SDL's software renderer, drawing into the window's own image for the X server. SDL would back
// that image with an OpenGL texture too, unless told not to.
SDL_Renderer* softwareRenderer(SDL_Window* window) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
}

// True when the renderer draws on the CPU: SDL's software renderer, or OpenGL on Mesa's software
// rasterisers unless a render driver was chosen by hint, so the GPU path can be run on any machine.
bool rasterisesInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (std::strcmp(info.name, "software") == 0) return true;
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) || std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
  return namesSoftwareRasteriser(reinterpret_cast<const char*>(name));
}

// When OpenGL itself rasterises in software, the composed frame is shown for a fraction of the
// cost through the window's shared-memory image for the X server, which SDL's software renderer
// draws into, where OpenGL would upload the frame as a texture and draw it as a textured quad,
// fragment by fragment.
SDL_Renderer* chooseRenderer(SDL_Window* window) {
  if (drawsInSoftware())
    if (SDL_Renderer* software = softwareRenderer(window)) return software;
  SDL_Renderer* renderer = makeRenderer(window);
  if (!renderer) return nullptr;
  SDL_RendererInfo info;
  if (!rasterisesInSoftware(renderer) || SDL_GetRendererInfo(renderer, &info) != 0 ||
      std::strcmp(info.name, "software") == 0) {
    return renderer;
  }
  SDL_DestroyRenderer(renderer);
  SDL_Renderer* software = softwareRenderer(window);
  return software ? software : makeRenderer(window);
}

}  // namespace

ScreenRenderer makeScreenRenderer(SDL_Window* window) {
  SDL_Renderer* renderer = chooseRenderer(window);
  if (!renderer) return {};
  // Where the renderer draws on the CPU anyway, frames are composed on the CPU and copied into the
  // window's image; any other renderer draws them as batched quads from the atlas textures.
  return {renderer, rasterisesInSoftware(renderer) ? &compositorPath() : &atlasPath()};
}

int maxTextureSide(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  int side = MaxSide;
  if (SDL_GetRendererInfo(renderer, &info) == 0) {
    if (info.max_texture_width > 0) side = std::min(side, info.max_texture_width);
    if (info.max_texture_height > 0) side = std::min(side, info.max_texture_height);
  }
  return side;
}

}  // namespace tv::sdl
