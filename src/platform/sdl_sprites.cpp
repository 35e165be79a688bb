// Sprites on SDL's renderer: each keeps its pixels on the CPU and lives in shared atlas textures
// twice, opaque for drawSprite and with its key colour cut out for drawSpriteKeyed, so that a whole
// board of tiles is drawn with a handful of draw calls. When the screen composes its frames on the
// CPU, sprites have no textures and draw themselves into the back buffer's pixels.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <new>
#include <unordered_map>
#include <vector>

#include "large_buffer.h"
#include "sdl_internal.h"
#include "sprites.h"

namespace tv {
namespace {

constexpr int AtlasSize = 2048;
constexpr int Gap = 1;  // transparent texels between neighbours, so turned sprites never sample them
constexpr std::int64_t FirstHandle = std::int64_t{1} << 32;
constexpr std::uint32_t Opaque = 0xFF000000u;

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

struct Place {
  int page = -1;
  int x = 0;
  int y = 0;
};

// Pixels that are about to be written whole: resize leaves them as they come from the allocator,
// without first filling them with zeros, and a large sprite (a background) lies on 2 MB pages.
template <typename T>
struct WrittenAfter : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = WrittenAfter<U>;
  };
  WrittenAfter() = default;
  template <typename U>
  WrittenAfter(const WrittenAfter<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    void* memory = allocateLarge(n * sizeof(T));
    if (memory == nullptr) throw std::bad_alloc();
    return static_cast<T*>(memory);
  }
  void deallocate(T* p, std::size_t n) noexcept { freeLarge(p, n * sizeof(T)); }
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using Pixels = std::vector<std::uint32_t, WrittenAfter<std::uint32_t>>;

struct Sprite {
  std::int64_t width = 0;
  std::int64_t height = 0;
  Pixels pixels;  // 0x00RRGGBB
  std::uint32_t key = 0;
  float cosine = 1;
  float sine = 0;
  Place opaque;
  Place keyed;
  // The pixels that are not the key colour, as a few rectangles (a frame is four thin strips), or
  // the whole sprite when they make too many; recomputed on the next keyed draw after a change.
  std::vector<SDL_Rect> keyedRects;
  bool keyedRectsStale = true;
  // A square sprite's pixels turned by one, two and three quarters, made on its second draw at that
  // turn when frames are composed: rows copied whole are several times cheaper than reading down
  // the columns. The first draw reads down the columns, so a board's first frame, where most tiles
  // lie turned, is not held up making copies that a tile turned home never needs again.
  std::array<Pixels, 3> turned;
  std::array<bool, 3> drawnTurned{};
};

struct SpriteStore {
  std::vector<Page> pages;
  std::vector<Sprite> made;                           // handle FirstHandle + index
  std::unordered_map<std::int64_t, Sprite> numbered;  // fixed numbers chosen by the program
};
SpriteStore store;

std::uint32_t pixelOf(Colour colour) {
  return static_cast<std::uint32_t>(((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF));
}

Sprite* findSprite(Handle handle) {
  if (handle >= FirstHandle) {
    std::int64_t index = handle - FirstHandle;
    return index < static_cast<std::int64_t>(store.made.size()) ? &store.made[index] : nullptr;
  }
  auto found = store.numbered.find(handle);
  return found == store.numbered.end() ? nullptr : &found->second;
}

int maxTextureSide() {
  SDL_RendererInfo info;
  int side = sdl::MaxSide;
  if (SDL_GetRendererInfo(sdl::screenRenderer(), &info) == 0) {
    if (info.max_texture_width > 0) side = std::min(side, info.max_texture_width);
    if (info.max_texture_height > 0) side = std::min(side, info.max_texture_height);
  }
  return side;
}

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
  page.texture = SDL_CreateTexture(sdl::screenRenderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                   width, height);
  if (!page.texture) return -1;
  SDL_SetTextureBlendMode(page.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(page.texture, SDL_ScaleModeNearest);
  page.dirtyTop = 0;
  page.dirtyBottom = height - 1;
  for (std::size_t i = 0; i < store.pages.size(); ++i) {
    if (!store.pages[i].texture) {
      store.pages[i] = std::move(page);
      return static_cast<int>(i);
    }
  }
  store.pages.push_back(std::move(page));
  return static_cast<int>(store.pages.size()) - 1;
}

bool fitOnShelf(Page& page, int width, int height, Place& place, int index) {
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

// Small sprites share atlas pages; one that would crowd an atlas gets a texture of its own.
bool findPlace(std::int64_t width, std::int64_t height, Place& place) {
  int side = std::min(AtlasSize, maxTextureSide());
  if (width + Gap > side / 2 || height + Gap > side / 2) {
    if (width > maxTextureSide() || height > maxTextureSide()) return false;
    int page = newPage(static_cast<int>(width), static_cast<int>(height), false);
    place = {page, 0, 0};
    return page >= 0;
  }
  int w = static_cast<int>(width) + Gap;
  int h = static_cast<int>(height) + Gap;
  for (int i = static_cast<int>(store.pages.size()) - 1; i >= 0; --i) {
    Page& page = store.pages[i];
    if (page.texture && page.shared) {
      if (fitOnShelf(page, w, h, place, i)) return true;
      break;
    }
  }
  int page = newPage(side, side, true);
  return page >= 0 && fitOnShelf(store.pages[page], w, h, place, page);
}

void freePlace(const Place& place) {
  if (place.page < 0) return;
  Page& page = store.pages[place.page];
  if (page.shared) return;  // atlas space is not reused; sprites are made once, at set-up
  SDL_DestroyTexture(page.texture);
  page = Page{};
}

// Writes one variant of the sprite into its page: every texel opaque, or the key colour cut out.
void writeVariant(const Sprite& sprite, const Place& place, bool keyed) {
  Page& page = store.pages[place.page];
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

void writeSprite(Sprite& sprite, bool opaqueToo) {
  sprite.keyedRectsStale = true;
  for (auto& pixels : sprite.turned) pixels.clear();
  sprite.drawnTurned = {};
  if (sdl::composing()) return;
  // Quads already queued show the sprite as it was.
  sdl::flushQuads();
  if (opaqueToo) writeVariant(sprite, sprite.opaque, false);
  writeVariant(sprite, sprite.keyed, true);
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

// A sprite with key colour black, placed in the atlas, black unless the caller is about to write
// every pixel; false when it cannot be made.
bool makeSprite(Sprite& sprite, std::int64_t width, std::int64_t height, bool black = true) {
  if (!sdl::screenRenderer() || width <= 0 || height <= 0 || width > maxTextureSide() ||
      height > maxTextureSide()) {
    return false;
  }
  try {
    if (black) {
      sprite.pixels.assign(static_cast<std::size_t>(width * height), 0);
    } else {
      sprite.pixels.clear();
      sprite.pixels.resize(static_cast<std::size_t>(width * height));
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  sprite.width = width;
  sprite.height = height;
  if (sdl::composing()) return true;
  if (!findPlace(width, height, sprite.opaque)) return false;
  if (!findPlace(width, height, sprite.keyed)) {
    freePlace(sprite.opaque);
    return false;
  }
  return true;
}

void dropSprite(Sprite& sprite) {
  freePlace(sprite.opaque);
  freePlace(sprite.keyed);
  sprite = Sprite{};
}

// Row runs of non-key pixels, merged downwards while the next row has the very same runs.
void findKeyedRects(Sprite& sprite) {
  constexpr std::size_t MostRects = 64;
  struct Open {
    int left, right, top;
  };
  sprite.keyedRects.clear();
  sprite.keyedRectsStale = false;
  const int width = static_cast<int>(sprite.width);
  const int height = static_cast<int>(sprite.height);
  std::vector<Open> open, next;
  for (int y = 0; y <= height; ++y) {
    next.clear();
    std::size_t o = 0;
    int x = 0;
    const std::uint32_t* row = sprite.pixels.data() + static_cast<std::size_t>(y) * width;
    while (y < height && x < width) {
      if (row[x] == sprite.key) {
        ++x;
        continue;
      }
      const int left = x;
      while (x < width && row[x] != sprite.key) ++x;
      while (o < open.size() && open[o].left < left) {
        sprite.keyedRects.push_back(
            {open[o].left, open[o].top, open[o].right - open[o].left, y - open[o].top});
        ++o;
      }
      if (o < open.size() && open[o].left == left && open[o].right == x) {
        next.push_back(open[o++]);
      } else {
        next.push_back({left, x, y});
      }
    }
    for (; o < open.size(); ++o)
      sprite.keyedRects.push_back({open[o].left, open[o].top, open[o].right - open[o].left, y - open[o].top});
    std::swap(open, next);
    if (sprite.keyedRects.size() + open.size() > MostRects) {
      sprite.keyedRects.assign(1, SDL_Rect{0, 0, width, height});
      return;
    }
  }
}

// The quarter turns of the sprite's angle, or -1 between them.
int quarterTurns(const Sprite& sprite) {
  if (sprite.sine == 0) return sprite.cosine > 0 ? 0 : 2;
  if (sprite.cosine == 0) return sprite.sine > 0 ? 1 : 3;
  return -1;
}

struct Blender {
  std::uint32_t intensity;
  bool keyed;
  std::uint32_t key;
  // Opaque, or blended per channel: new = sprite x i / 255 + old x (255 - i) / 255, rounded.
  void put(std::uint32_t pixel, std::uint32_t& target) const {
    if (intensity >= 255) {
      target = Opaque | pixel;
      return;
    }
    // Red and blue share one word, each in 16 bits, green another; x / 255 rounded is
    // (x + 128 + ((x + 128) >> 8)) >> 8 for every x up to 255 x 255 (Blinn).
    const std::uint32_t rest = 255 - intensity;
    std::uint32_t redBlue = (pixel & 0xFF00FF) * intensity + (target & 0xFF00FF) * rest + 0x800080;
    redBlue = ((redBlue + ((redBlue >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    std::uint32_t green = (pixel & 0xFF00) * intensity + (target & 0xFF00) * rest + 0x8000;
    green = ((green + ((green >> 8) & 0xFF00)) >> 8) & 0xFF00;
    const std::uint32_t out = Opaque | redBlue | green;
    target = out;
  }
};

// Draws the sprite into the composed back buffer. Quarter turns of a square sprite rearrange its
// pixels exactly; other angles take for each screen pixel the sprite pixel under its centre, as a
// rasteriser does with nearest sampling.
void composeSprite(Sprite& sprite, std::int64_t x, std::int64_t y, bool keyed, std::int64_t intensity) {
  const std::int64_t screenWidth = sdl::screenWidth();
  const std::int64_t screenHeight = sdl::screenHeight();
  const Blender blender{static_cast<std::uint32_t>(std::min<std::int64_t>(intensity, 255)), keyed,
                        sprite.key};
  const std::int64_t width = sprite.width;
  const std::int64_t height = sprite.height;
  const int quarters = quarterTurns(sprite);
  // An opaque sprite at a quarter turn writes every pixel of its rectangle, so a fill still pending
  // need not be written there. (Sprites are never larger than the screen's int coordinates.)
  SDL_Rect covered{0, 0, 0, 0};
  if (!keyed && intensity >= 255 && (quarters == 0 || quarters == 2 || (quarters > 0 && width == height)))
    covered = {static_cast<int>(x), static_cast<int>(y), static_cast<int>(width), static_cast<int>(height)};
  std::uint32_t* screen = sdl::backBufferPixelsAround(covered);
  if (!screen) return;
  if (quarters < 0 || (width != height && quarters % 2 == 1)) {
    const double halfWidth = static_cast<double>(width) / 2;
    const double halfHeight = static_cast<double>(height) / 2;
    const double centreX = static_cast<double>(x) + halfWidth;
    const double centreY = static_cast<double>(y) + halfHeight;
    const double c = sprite.cosine;
    const double s = sprite.sine;
    const double reachX = std::abs(halfWidth * c) + std::abs(halfHeight * s);
    const double reachY = std::abs(halfWidth * s) + std::abs(halfHeight * c);
    const std::int64_t left =
        std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor(centreX - reachX)));
    const std::int64_t right =
        std::min<std::int64_t>(screenWidth, static_cast<std::int64_t>(std::ceil(centreX + reachX)));
    const std::int64_t top =
        std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor(centreY - reachY)));
    const std::int64_t bottom =
        std::min<std::int64_t>(screenHeight, static_cast<std::int64_t>(std::ceil(centreY + reachY)));
    // On each row only the stretch where the turned sprite lies is visited (one pixel of slack
    // either side; the test below decides every pixel).
    auto stretch = [](double slope, double offset, double limit, double& low, double& high) {
      if (std::abs(slope) < 1e-12) {
        if (offset < 0 || offset >= limit) low = 1, high = 0;
        return;
      }
      const double a = -offset / slope;
      const double b = (limit - offset) / slope;
      low = std::max(low, std::min(a, b));
      high = std::min(high, std::max(a, b));
    };
    // A keyed sprite is visited rectangle by rectangle of its non-key pixels.
    if (keyed && sprite.keyedRectsStale) findKeyedRects(sprite);
    const SDL_Rect whole{0, 0, static_cast<int>(width), static_cast<int>(height)};
    const SDL_Rect* rects = keyed ? sprite.keyedRects.data() : &whole;
    const std::size_t count = keyed ? sprite.keyedRects.size() : 1;
    for (std::size_t i = 0; i < count; ++i) {
      const double rx = rects[i].x, ry = rects[i].y, rw = rects[i].w, rh = rects[i].h;
      for (std::int64_t sy = top; sy < bottom; ++sy) {
        const double ey = static_cast<double>(sy) + 0.5 - centreY;
        double low = -1e300, high = 1e300;
        stretch(c, ey * s + halfWidth - rx, rw, low, high);
        stretch(-s, ey * c + halfHeight - ry, rh, low, high);
        if (low > high) continue;
        const std::int64_t first =
            std::max(left, static_cast<std::int64_t>(std::floor(centreX - 0.5 + low)) - 1);
        const std::int64_t last =
            std::min(right, static_cast<std::int64_t>(std::ceil(centreX - 0.5 + high)) + 2);
        for (std::int64_t sx = first; sx < last; ++sx) {
          const double ex = static_cast<double>(sx) + 0.5 - centreX;
          const double u = ex * c + ey * s + halfWidth;
          const double v = -ex * s + ey * c + halfHeight;
          if (u < rx || v < ry || u >= rx + rw || v >= ry + rh) continue;
          const std::uint32_t pixel = sprite.pixels[static_cast<std::size_t>(
              static_cast<std::int64_t>(v) * width + static_cast<std::int64_t>(u))];
          if (keyed && pixel == sprite.key) continue;
          blender.put(pixel, screen[sy * screenWidth + sx]);
        }
      }
    }
    return;
  }
  // Screen pixel (dx, dy) of the turned sprite shows sprite pixel base + dx * stepX + dy * stepY.
  const std::int64_t n = width;
  std::int64_t base = 0, stepX = 1, stepY = width;
  if (quarters == 1) {
    base = (n - 1) * n, stepX = -n, stepY = 1;
  } else if (quarters == 2) {
    base = width * height - 1, stepX = -1, stepY = -width;
  } else if (quarters == 3) {
    base = n - 1, stepX = n, stepY = -1;
  }
  const std::uint32_t* pixels = sprite.pixels.data();
  if (!keyed && quarters != 0) {
    Pixels& turned = sprite.turned[quarters - 1];
    bool& drawnBefore = sprite.drawnTurned[quarters - 1];
    if (turned.empty() && !drawnBefore) {
      drawnBefore = true;
    } else if (turned.empty()) {
      try {
        turned.resize(sprite.pixels.size());
      } catch (const std::bad_alloc&) {
        turned.clear();
      }
      for (std::int64_t i = 0; !turned.empty() && i < n * n; ++i)
        turned[i] = sprite.pixels[base + (i % n) * stepX + (i / n) * stepY];
    }
    if (!turned.empty()) pixels = turned.data(), base = 0, stepX = 1, stepY = n;
  }
  if (keyed && sprite.keyedRectsStale) findKeyedRects(sprite);
  const SDL_Rect whole{0, 0, static_cast<int>(width), static_cast<int>(height)};
  const SDL_Rect* rects = keyed ? sprite.keyedRects.data() : &whole;
  const std::size_t count = keyed ? sprite.keyedRects.size() : 1;
  for (std::size_t i = 0; i < count; ++i) {
    // The sprite's rectangle, turned: where it lies in the turned sprite.
    const SDL_Rect& r = rects[i];
    std::int64_t rx = r.x, ry = r.y, rw = r.w, rh = r.h;
    if (quarters == 1) {
      rx = n - r.y - r.h, ry = r.x, rw = r.h, rh = r.w;
    } else if (quarters == 2) {
      rx = width - r.x - r.w, ry = height - r.y - r.h;
    } else if (quarters == 3) {
      rx = r.y, ry = n - r.x - r.w, rw = r.h, rh = r.w;
    }
    const std::int64_t left = std::max<std::int64_t>(x + rx, 0);
    const std::int64_t right = std::min<std::int64_t>(x + rx + rw, screenWidth);
    const std::int64_t top = std::max<std::int64_t>(y + ry, 0);
    const std::int64_t bottom = std::min<std::int64_t>(y + ry + rh, screenHeight);
    for (std::int64_t sy = top; sy < bottom; ++sy) {
      std::uint32_t* to = screen + sy * screenWidth;
      const std::uint32_t* from = pixels + base + (sy - y) * stepY;
      if (!keyed && stepX == 1) {
        for (std::int64_t sx = left; sx < right; ++sx) to[sx] = Opaque | from[sx - x];
        continue;
      }
      if (!keyed) {
        for (std::int64_t sx = left; sx < right; ++sx) to[sx] = Opaque | from[(sx - x) * stepX];
        continue;
      }
      for (std::int64_t sx = left; sx < right; ++sx) {
        const std::uint32_t pixel = from[(sx - x) * stepX];
        if (keyed && pixel == sprite.key) continue;
        blender.put(pixel, to[sx]);
      }
    }
  }
}

// The turned quad about the sprite's exact centre; at quarter turns the corners land on whole
// pixels, so the sprite covers the pixels it covers unturned.
std::int64_t drawPlaced(Handle handle, std::int64_t x, std::int64_t y, bool keyed, std::int64_t intensity) {
  Sprite* sprite = findSprite(handle);
  if (!sprite || !sdl::screenRenderer()) return 0;
  if (x >= sdl::screenWidth() || y >= sdl::screenHeight() || x + sprite->width <= 0 ||
      y + sprite->height <= 0) {
    return 0;
  }
  if (sdl::composing()) {
    if (intensity > 0) composeSprite(*sprite, x, y, keyed, intensity);
    return 1;
  }
  const Place& place = keyed ? sprite->keyed : sprite->opaque;
  Page& page = store.pages[place.page];
  uploadPage(page);
  if (intensity <= 0) return 1;

  float halfWidth = static_cast<float>(sprite->width) / 2;
  float halfHeight = static_cast<float>(sprite->height) / 2;
  float centreX = static_cast<float>(x) + halfWidth;
  float centreY = static_cast<float>(y) + halfHeight;
  float left = static_cast<float>(place.x) / static_cast<float>(page.width);
  float top = static_cast<float>(place.y) / static_cast<float>(page.height);
  float right = static_cast<float>(place.x + sprite->width) / static_cast<float>(page.width);
  float bottom = static_cast<float>(place.y + sprite->height) / static_cast<float>(page.height);
  const float corners[4][4] = {{-halfWidth, -halfHeight, left, top},
                               {halfWidth, -halfHeight, right, top},
                               {halfWidth, halfHeight, right, bottom},
                               {-halfWidth, halfHeight, left, bottom}};
  SDL_Color colour{255, 255, 255, static_cast<Uint8>(std::min<std::int64_t>(intensity, 255))};
  SDL_Vertex quad[4];
  for (int i = 0; i < 4; ++i) {
    float dx = corners[i][0];
    float dy = corners[i][1];
    quad[i].position = {centreX + dx * sprite->cosine - dy * sprite->sine,
                        centreY + dx * sprite->sine + dy * sprite->cosine};
    quad[i].color = colour;
    quad[i].tex_coord = {corners[i][2], corners[i][3]};
  }
  sdl::drawQuad(page.texture, quad);
  return 1;
}

}  // namespace

namespace sdl {

bool spritePixels(Handle handle, SpritePixels& out) {
  Sprite* sprite = findSprite(handle);
  if (!sprite) return false;
  out = {sprite->pixels.data(), sprite->width, sprite->height};
  return true;
}

void spritePixelsWritten(Handle handle) {
  if (Sprite* sprite = findSprite(handle)) writeSprite(*sprite, true);
}

void releaseSprites() {
  for (Page& page : store.pages) {
    if (page.texture) SDL_DestroyTexture(page.texture);
  }
  store = SpriteStore{};
}

}  // namespace sdl

namespace {

// A new sprite under the next handle; its pixels black, or left for the caller to write.
Handle addSprite(std::int64_t width, std::int64_t height, bool black) {
  Sprite sprite;
  if (!makeSprite(sprite, width, height, black)) return 0;
  try {
    store.made.push_back(std::move(sprite));
  } catch (const std::bad_alloc&) {
    dropSprite(sprite);
    return 0;
  }
  if (black) writeSprite(store.made.back(), true);
  return FirstHandle + static_cast<Handle>(store.made.size()) - 1;
}

}  // namespace

Handle newSprite(std::int64_t width, std::int64_t height) { return addSprite(width, height, true); }

Handle copyToSprite(std::int64_t slot, std::int64_t x, std::int64_t y, std::int64_t width,
                    std::int64_t height) {
  std::int64_t screenWidth = sdl::screenWidth();
  std::int64_t screenHeight = sdl::screenHeight();
  if (!sdl::screenRenderer() || width <= 0 || height <= 0 || x < 0 || y < 0 || x > screenWidth - width ||
      y > screenHeight - height) {
    return 0;
  }
  if (slot != NewSprite && (slot < 0 || slot >= FirstHandle)) return 0;
  const std::uint32_t* backBuffer = sdl::backBufferPixels();
  if (!backBuffer) return 0;

  Handle handle = slot;
  Sprite* sprite = nullptr;
  if (slot == NewSprite) {
    handle = addSprite(width, height, false);
    sprite = findSprite(handle);
  } else {
    Sprite& kept = store.numbered[slot];
    if (kept.width != width || kept.height != height) {
      dropSprite(kept);
      if (!makeSprite(kept, width, height, false)) {
        store.numbered.erase(slot);
        return 0;
      }
    }
    sprite = &kept;
  }
  if (!sprite) return 0;
  for (std::int64_t row = 0; row < height; ++row) {
    const std::uint32_t* from = backBuffer + (y + row) * screenWidth + x;
    std::uint32_t* to = sprite->pixels.data() + row * width;
    for (std::int64_t column = 0; column < width; ++column) to[column] = from[column] & 0xFFFFFFu;
  }
  sprite->key = 0;
  writeSprite(*sprite, true);
  return slot == NewSprite ? handle : 1;
}

void setSpriteKeyColour(Handle handle, Colour colour) {
  Sprite* sprite = findSprite(handle);
  if (!sprite || sprite->key == pixelOf(colour)) return;
  sprite->key = pixelOf(colour);
  writeSprite(*sprite, false);
}

void setSpriteAngle(Handle handle, float degrees) {
  Sprite* sprite = findSprite(handle);
  if (!sprite) return;
  // Quarter turns take exact values, so their corners stay on whole pixels.
  double turn = std::isfinite(degrees) ? std::fmod(static_cast<double>(degrees), 360.0) : 0.0;
  if (turn < 0) turn += 360.0;
  if (turn == 0 || turn == 90 || turn == 180 || turn == 270) {
    static const float quarterCos[4] = {1, 0, -1, 0};
    static const float quarterSin[4] = {0, 1, 0, -1};
    int quarter = static_cast<int>(turn) / 90;
    sprite->cosine = quarterCos[quarter];
    sprite->sine = quarterSin[quarter];
  } else {
    double radians = turn * M_PI / 180.0;
    sprite->cosine = static_cast<float>(std::cos(radians));
    sprite->sine = static_cast<float>(std::sin(radians));
  }
}

std::int64_t drawSprite(Handle sprite, std::int64_t x, std::int64_t y) {
  return drawPlaced(sprite, x, y, false, 255);
}

std::int64_t drawSpriteKeyed(Handle sprite, std::int64_t x, std::int64_t y, std::int64_t intensity) {
  return drawPlaced(sprite, x, y, true, intensity);
}

}  // namespace tv
