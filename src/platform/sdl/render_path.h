// One way a frame reaches the screen, chosen once when the screen is attached (renderer_choice.cpp):
// the renderer's atlas path (atlas_path.cpp) or the CPU compositor (compositor_path.cpp). Each owns
// its back buffer and does all its drawing; the screen, the frame record and the sprite calls only
// call through the path they were given.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "platform/sdl/frame_record.h"
#include "platform/sdl/sprite_store.h"

namespace tv::sdl {

struct RenderPath {
  // The path's name, "atlas" or "compositor", for measurements to say which ran.
  const char* name;

  // Makes the width x height back buffer on the renderer for the window and makes it the
  // renderer's target; shown smoothly when `shrunk`. False when it cannot, leaving nothing made.
  bool (*attach)(SDL_Renderer* renderer, SDL_Window* window, int width, int height, bool shrunk);

  // Shows the back buffer smoothly (a screen shown smaller than its pixels) or in whole-pixel blocks.
  void (*showShrunk)(bool shrunk);

  // Destroys the back buffer and every texture the path made; called before the renderer goes.
  void (*detach)();

  // From now until the next show, the fills and draws change only the area of the back buffer
  // (nullptr: the whole), and show sends only that area where the window holds the rest already.
  // A path that draws whole frames anyway may ignore it.
  void (*limitTo)(const SDL_Rect* area);

  // Fills the whole back buffer with 0xFFRRGGBB.
  void (*fill)(std::uint32_t pixel);

  // Draws the sprite as the recorded call has it: at its place and angle, opaque or keyed, at its
  // intensity.
  void (*drawSprite)(Sprite& sprite, const DrawCall& call);

  // The back buffer as 0xAARRGGBB rows, everything drawn into it so far; nullptr when it cannot be
  // read. Valid until the next draw.
  std::uint32_t* (*pixels)();

  // The pixels handed out by pixels() were written: the back buffer takes them.
  void (*pixelsWritten)();

  // Copies a rectangle of the back buffer, inside it, as 0xAARRGGBB rows into `out`; false when it
  // cannot be read.
  bool (*read)(const SDL_Rect& rect, std::uint32_t* out);

  // Shows the back buffer in the window at `shown` (device pixels), black around it.
  void (*show)(const SDL_Rect& shown);

  // A sprite was given its size: false when the path has no room for one that large.
  bool (*spriteMade)(Sprite& sprite);

  // The sprite's pixels or key colour changed; its opaque look too unless `opaqueToo` is false.
  void (*spriteWritten)(Sprite& sprite, bool opaqueToo);

  // The sprite goes: the room the path gave it is given back.
  void (*spriteDropped)(Sprite& sprite);
};

// The renderer's path: sprites in atlas textures, a frame a few batched textured quads.
const RenderPath& atlasPath();

// The CPU compositor: a frame composed in a CPU copy of the back buffer and copied to the window.
const RenderPath& compositorPath();

}  // namespace tv::sdl
