// The sprites' textures for the renderer's path: each sprite lives in shared atlas textures twice,
// opaque for drawSprite and with its key colour cut out for drawSpriteKeyed, so that a whole board
// of tiles is drawn with a handful of draw calls.
#include "platform/sdl/sprite_atlas.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <new>
#include <vector>

#include "platform/sdl/pixels.h"
#include "platform/sdl/renderer_choice.h"

namespace tv::sdl {
namespace {

constexpr int AtlasSize = 2048;
constexpr int Gap = 1;  // transparent texels between neighbours, so turned sprites never sample them

// One texture with a CPU copy that is uploaded, changed rows only, before its next draw.
struct Page {
  SDL_Texture* texture = nullptr;
  int width = 0;
  int height = 0;
  bool shared = false;  // an atlas filled shelf by shelf, or the texture of one large sprite
  int shelfX = 0;
  int shelfY = 0;
  int shelfHeight = 0;
  std::vector<std::uint32_t> texels;
  int dirtyTop = INT_MAX;
  int dirtyBottom = -1;
};

struct Atlas {
  SDL_Renderer* renderer = nullptr;
  std::vector<Page> pages;
};
Atlas atlas;

int newPage(int width, int height, bool shared) {
  Page page;
  page.width = width;
  page.height = height;
  page.shared = shared;
  try {
    page.texels.assign(static_cast<std::size_t>(width) * height, 0);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  page.texture =
      SDL_CreateTexture(atlas.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
  if (!page.texture) return -1;
  SDL_SetTextureBlendMode(page.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(page.texture, SDL_ScaleModeNearest);
  page.dirtyTop = 0;
  page.dirtyBottom = height - 1;
  for (std::size_t i = 0; i < atlas.pages.size(); ++i) {
    if (!atlas.pages[i].texture) {
      atlas.pages[i] = std::move(page);
      return static_cast<int>(i);
    }
  }
  atlas.pages.push_back(std::move(page));
  return static_cast<int>(atlas.pages.size()) - 1;
}

bool fitOnShelf(Page& page, int width, int height, AtlasPlace& place, int index) {
  if (page.shelfX + width > page.width) {
    page.shelfY += page.shelfHeight;
    page.shelfX = 0;
    page.shelfHeight = 0;
  }
  if (page.shelfX + width > page.width || page.shelfY + height > page.height) return false;
  place = {index, page.shelfX, page.shelfY};
  page.shelfX += width;
  page.shelfHeight = std::max(page.shelfHeight, height);
  return true;
}

void uploadPage(Page& page) {
  if (page.dirtyBottom < page.dirtyTop) return;
  SDL_Rect rows{0, page.dirtyTop, page.width, page.dirtyBottom - page.dirtyTop + 1};
  SDL_UpdateTexture(page.texture, &rows,
                    page.texels.data() + static_cast<std::size_t>(page.dirtyTop) * page.width,
                    page.width * 4);
  page.dirtyTop = INT_MAX;
  page.dirtyBottom = -1;
}

}  // namespace

void startAtlas(SDL_Renderer* renderer) { atlas = Atlas{renderer, {}}; }

// Small sprites share atlas pages; one that would crowd an atlas gets a texture of its own.
bool placeInAtlas(std::int64_t width, std::int64_t height, AtlasPlace& place) {
  const int longest = maxTextureSide(atlas.renderer);
  int side = std::min(AtlasSize, longest);
  if (width + Gap > side / 2 || height + Gap > side / 2) {
    if (width > longest || height > longest) return false;
    int page = newPage(static_cast<int>(width), static_cast<int>(height), false);
    place = {page, 0, 0};
    return page >= 0;
  }
  int w = static_cast<int>(width) + Gap;
  int h = static_cast<int>(height) + Gap;
  for (int i = static_cast<int>(atlas.pages.size()) - 1; i >= 0; --i) {
    Page& page = atlas.pages[i];
    if (page.texture && page.shared) {
      if (fitOnShelf(page, w, h, place, i)) return true;
      break;
    }
  }
  int page = newPage(side, side, true);
  return page >= 0 && fitOnShelf(atlas.pages[page], w, h, place, page);
}

void freeAtlasPlace(const AtlasPlace& place) {
  if (place.page < 0) return;
  Page& page = atlas.pages[place.page];
  if (page.shared) return;  // atlas space is not reused; sprites are made once, at set-up
  SDL_DestroyTexture(page.texture);
  page = Page{};
}

void writeToAtlas(const Sprite& sprite, const AtlasPlace& place, bool keyed) {
  Page& page = atlas.pages[place.page];
  for (std::int64_t row = 0; row < sprite.height; ++row) {
    const std::uint32_t* from = sprite.pixels.data() + row * sprite.width;
    std::uint32_t* to = page.texels.data() + (place.y + row) * page.width + place.x;
    for (std::int64_t column = 0; column < sprite.width; ++column) {
      std::uint32_t pixel = from[column];
      to[column] = keyed && pixel == sprite.key ? 0 : Opaque | pixel;
    }
  }
  page.dirtyTop = std::min(page.dirtyTop, place.y);
  page.dirtyBottom = std::max(page.dirtyBottom, place.y + static_cast<int>(sprite.height) - 1);
}

SDL_Texture* atlasQuad(const Sprite& sprite, const DrawCall& call, SDL_Vertex (&quad)[4]) {
  const AtlasPlace& place = call.keyed ? sprite.keyed : sprite.opaque;
  Page& page = atlas.pages[place.page];
  uploadPage(page);
  if (call.intensity <= 0) return nullptr;
  // The turned quad about the sprite's exact centre; at quarter turns the corners land on whole
  // pixels, so the sprite covers the pixels it covers unturned.
  float halfWidth = static_cast<float>(sprite.width) / 2;
  float halfHeight = static_cast<float>(sprite.height) / 2;
  float centreX = static_cast<float>(call.x) + halfWidth;
  float centreY = static_cast<float>(call.y) + halfHeight;
  float left = static_cast<float>(place.x) / static_cast<float>(page.width);
  float top = static_cast<float>(place.y) / static_cast<float>(page.height);
  float right = static_cast<float>(place.x + sprite.width) / static_cast<float>(page.width);
  float bottom = static_cast<float>(place.y + sprite.height) / static_cast<float>(page.height);
  const float corners[4][4] = {{-halfWidth, -halfHeight, left, top},
                               {halfWidth, -halfHeight, right, top},
                               {halfWidth, halfHeight, right, bottom},
                               {-halfWidth, halfHeight, left, bottom}};
  SDL_Color colour{255, 255, 255, static_cast<Uint8>(std::min<std::int64_t>(call.intensity, 255))};
  for (int i = 0; i < 4; ++i) {
    float dx = corners[i][0];
    float dy = corners[i][1];
    quad[i].position = {centreX + dx * call.cosine - dy * call.sine,
                        centreY + dx * call.sine + dy * call.cosine};
    quad[i].color = colour;
    quad[i].tex_coord = {corners[i][2], corners[i][3]};
  }
  return page.texture;
}

void releaseAtlas() {
  for (Page& page : atlas.pages) {
    if (page.texture) SDL_DestroyTexture(page.texture);
  }
  atlas = Atlas{};
}

}  // namespace tv::sdl
