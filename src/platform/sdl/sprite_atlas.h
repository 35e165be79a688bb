// The atlas textures that hold the sprites on the renderer's path (sprite_atlas.cpp): each sprite
// twice, opaque and with its key colour cut out. Used by atlas_path.cpp alone.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "platform/sdl/frame_record.h"
#include "platform/sdl/sprite_store.h"

namespace tv::sdl {

// Makes the atlas's textures on this renderer from now on.
void startAtlas(SDL_Renderer* renderer);

// A place for a width x height variant: on a shared atlas page, or a texture of its own for a
// sprite that would crowd one; false when there is none.
bool placeInAtlas(std::int64_t width, std::int64_t height, AtlasPlace& place);

// Gives back a texture of its own; atlas space is not reused, as sprites are made once, at set-up.
void freeAtlasPlace(const AtlasPlace& place);

// Writes one variant of the sprite into its place: every texel opaque, or the key colour cut out.
void writeToAtlas(const Sprite& sprite, const AtlasPlace& place, bool keyed);

// The quad of the call's variant of the sprite, turned by the call's angle about its centre, at
// the call's intensity, and the texture it samples; the page's changed rows are uploaded first.
// nullptr when the call draws nothing (intensity 0).
SDL_Texture* atlasQuad(const Sprite& sprite, const DrawCall& call, SDL_Vertex (&quad)[4]);

// Destroys every atlas texture; called before the renderer goes.
void releaseAtlas();

}  // namespace tv::sdl
