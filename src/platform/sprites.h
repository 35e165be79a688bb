// Sprites: pictures held by the graphics device, cut from the back buffer or made blank, drawn
// opaque or keyed, turned about their centre. Implemented in sdl/sprites.cpp (kept in
// sdl/sprite_store.cpp) and drawn by the screen's render path (sdl/render_path.h).
#pragma once
#include <cstdint>

#include "platform/handles.h"

namespace tv {

// Pass as the slot of copyToSprite to ask for a new sprite.
constexpr std::int64_t NewSprite = -1;

// A new width x height sprite, all black with key colour black; 0 on failure.
Handle newSprite(std::int64_t width, std::int64_t height);

// Copies a back-buffer rectangle into a new sprite (slot NewSprite: returns its handle) or into the
// fixed sprite number slot (returns non-zero on success). 0 when the rectangle leaves the screen.
Handle copyToSprite(std::int64_t slot, std::int64_t x, std::int64_t y, std::int64_t width,
                    std::int64_t height);

// Pixels of exactly this colour are left out by drawSpriteKeyed.
void setSpriteKeyColour(Handle sprite, Colour colour);

// Draws the sprite opaque at (x, y), turned by its angle about its centre; non-zero when drawn.
std::int64_t drawSprite(Handle sprite, std::int64_t x, std::int64_t y);

// Like drawSprite, leaving out key-colour pixels and blending the rest with intensity / 255.
std::int64_t drawSpriteKeyed(Handle sprite, std::int64_t x, std::int64_t y, std::int64_t intensity);

// Replaces the sprite's angle: degrees clockwise about its centre, nearest-neighbour.
void setSpriteAngle(Handle sprite, float degrees);

}  // namespace tv
