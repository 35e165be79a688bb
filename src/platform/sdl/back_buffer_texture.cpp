// The back buffer as a target texture of the renderer and its copy to the window: the last step of
// a frame on the renderer, on either render path.
#include "platform/sdl/back_buffer_texture.h"

namespace tv::sdl {

SDL_Texture* makeBackBufferTexture(SDL_Renderer* renderer, Uint32 format, int width, int height,
                                   bool shrunk) {
  SDL_Texture* texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, width, height);
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  showTextureShrunk(texture, shrunk);
  return texture;
}

void showTextureShrunk(SDL_Texture* texture, bool shrunk) {
  // Whole-pixel blocks at a desktop scale; a screen shown smaller averages neighbouring pixels
  // rather than dropping rows and columns.
  SDL_SetTextureScaleMode(texture, shrunk ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

void presentTexture(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect& shown) {
  SDL_SetRenderTarget(renderer, nullptr);
  // A back buffer covering the whole window is copied alone.
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0 || shown.x > 0 || shown.y > 0 ||
      shown.x + shown.w < width || shown.y + shown.h < height) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
  }
  SDL_RenderCopy(renderer, texture, nullptr, &shown);
  SDL_RenderPresent(renderer);
  SDL_SetRenderTarget(renderer, texture);
}

}  // namespace tv::sdl
