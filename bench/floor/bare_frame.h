// One frame of the floor the frame figures are measured against: clear a target, copy it to the
// window, present. Shared by the benchmark and the bare program.
#pragma once
#include <SDL.h>

inline void bareFrame(SDL_Renderer* renderer, SDL_Texture* target) {
  SDL_SetRenderTarget(renderer, target);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_SetRenderTarget(renderer, nullptr);
  SDL_RenderCopy(renderer, target, nullptr, nullptr);
  SDL_RenderPresent(renderer);
}
