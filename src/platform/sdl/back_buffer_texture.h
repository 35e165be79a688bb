// The back buffer as a target texture of the renderer, and its copy to the window at presenting
// (back_buffer_texture.cpp): what both render paths share of it.
#pragma once
#include <SDL.h>

namespace tv::sdl {

// A width x height target texture of the format, copied without blending, shown smoothly when
// `shrunk` and in whole-pixel blocks otherwise; nullptr when it cannot be made.
SDL_Texture* makeBackBufferTexture(SDL_Renderer* renderer, Uint32 format, int width, int height, bool shrunk);

// Shows the texture smoothly (a screen shown smaller than its pixels) or in whole-pixel blocks.
void showTextureShrunk(SDL_Texture* texture, bool shrunk);

// Copies the texture into the window at `shown` (device pixels), black around it, presents it,
// and makes the texture the renderer's target again.
void presentTexture(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect& shown);

}  // namespace tv::sdl
