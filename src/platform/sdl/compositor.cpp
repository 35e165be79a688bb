// The sprites drawn on the CPU into rows of pixels, for the compositor's path (a renderer that
// rasterises in software): opaque or keyed, blended at an intensity, at quarter turns by
// rearranging pixels exactly, at other angles by sampling as a rasteriser does. Pure pixel work:
// it draws where it is told and calls nothing of the screen.
#include "platform/sdl/compositor.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <span>
#include <vector>

#include "platform/sdl/pixels.h"

namespace tv::sdl {
namespace {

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

// The quarter turns of the call's angle, or -1 between them.
int quarterTurns(const DrawCall& call) {
  if (call.sine == 0) return call.cosine > 0 ? 0 : 2;
  if (call.cosine == 0) return call.sine > 0 ? 1 : 3;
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

// The rectangles of the sprite to visit: the whole sprite, or for a keyed sprite the rectangles of
// its non-key pixels.
std::span<const SDL_Rect> rectsToVisit(Sprite& sprite, bool keyed, const SDL_Rect& whole) {
  if (!keyed) return {&whole, 1};
  if (sprite.keyedRectsStale) findKeyedRects(sprite);
  return sprite.keyedRects;
}

// At an angle other than a quarter turn (or a quarter turn of a sprite that is not square): each
// screen pixel takes the sprite pixel under its centre, as a rasteriser does with nearest sampling.
void composeAtAngle(Sprite& sprite, const DrawCall& call, const Blender& blender, const Canvas& canvas) {
  const std::int64_t x = call.x;
  const std::int64_t y = call.y;
  const bool keyed = call.keyed;
  std::uint32_t* screen = canvas.pixels;
  const std::int64_t screenWidth = canvas.width;
  const std::int64_t width = sprite.width;
  const std::int64_t height = sprite.height;
  const double halfWidth = static_cast<double>(width) / 2;
  const double halfHeight = static_cast<double>(height) / 2;
  const double centreX = static_cast<double>(x) + halfWidth;
  const double centreY = static_cast<double>(y) + halfHeight;
  const double c = call.cosine;
  const double s = call.sine;
  const double reachX = std::abs(halfWidth * c) + std::abs(halfHeight * s);
  const double reachY = std::abs(halfWidth * s) + std::abs(halfHeight * c);
  const std::int64_t left =
      std::max<std::int64_t>(canvas.left, static_cast<std::int64_t>(std::floor(centreX - reachX)));
  const std::int64_t right =
      std::min<std::int64_t>(canvas.right, static_cast<std::int64_t>(std::ceil(centreX + reachX)));
  const std::int64_t top =
      std::max<std::int64_t>(canvas.top, static_cast<std::int64_t>(std::floor(centreY - reachY)));
  const std::int64_t bottom =
      std::min<std::int64_t>(canvas.bottom, static_cast<std::int64_t>(std::ceil(centreY + reachY)));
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
  const SDL_Rect whole{0, 0, static_cast<int>(width), static_cast<int>(height)};
  const std::span<const SDL_Rect> rects = rectsToVisit(sprite, keyed, whole);
  for (std::size_t i = 0; i < rects.size(); ++i) {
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
}

// Where the sprite's pixels lie for a quarter turn: screen pixel (dx, dy) of the turned sprite shows
// pixel base + dx * stepX + dy * stepY of the pixels returned, the sprite's own or, from its second
// opaque draw at that turn, a copy turned once and read row by row.
const std::uint32_t* quarterTurnedPixels(Sprite& sprite, int quarters, bool keyed, std::int64_t& base,
                                         std::int64_t& stepX, std::int64_t& stepY) {
  const std::int64_t width = sprite.width;
  const std::int64_t height = sprite.height;
  const std::int64_t n = width;
  base = 0, stepX = 1, stepY = width;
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
  return pixels;
}

// At a quarter turn of a square sprite (or a half turn of any): the pixels rearranged exactly.
void composeAtQuarterTurn(Sprite& sprite, const DrawCall& call, int quarters, const Blender& blender,
                          const Canvas& canvas) {
  const std::int64_t x = call.x;
  const std::int64_t y = call.y;
  const bool keyed = call.keyed;
  std::uint32_t* screen = canvas.pixels;
  const std::int64_t screenWidth = canvas.width;
  const std::int64_t width = sprite.width;
  const std::int64_t height = sprite.height;
  const std::int64_t n = width;
  std::int64_t base = 0, stepX = 1, stepY = width;
  const std::uint32_t* pixels = quarterTurnedPixels(sprite, quarters, keyed, base, stepX, stepY);
  const SDL_Rect whole{0, 0, static_cast<int>(width), static_cast<int>(height)};
  const std::span<const SDL_Rect> rects = rectsToVisit(sprite, keyed, whole);
  for (std::size_t i = 0; i < rects.size(); ++i) {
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
    const std::int64_t left = std::max<std::int64_t>(x + rx, canvas.left);
    const std::int64_t right = std::min<std::int64_t>(x + rx + rw, canvas.right);
    const std::int64_t top = std::max<std::int64_t>(y + ry, canvas.top);
    const std::int64_t bottom = std::min<std::int64_t>(y + ry + rh, canvas.bottom);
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

}  // namespace

SDL_Rect coveredWhole(const Sprite& sprite, const DrawCall& call) {
  // An opaque sprite at a quarter turn writes every pixel of its rectangle. (Sprites are never
  // larger than the screen's int coordinates.)
  const int quarters = quarterTurns(call);
  if (call.keyed || call.intensity < 255 ||
      !(quarters == 0 || quarters == 2 || (quarters > 0 && sprite.width == sprite.height))) {
    return {0, 0, 0, 0};
  }
  return {static_cast<int>(call.x), static_cast<int>(call.y), static_cast<int>(sprite.width),
          static_cast<int>(sprite.height)};
}

void composeSprite(Sprite& sprite, const DrawCall& call, const Canvas& canvas) {
  const Blender blender{static_cast<std::uint32_t>(std::min<std::int64_t>(call.intensity, 255)), call.keyed,
                        sprite.key};
  const int quarters = quarterTurns(call);
  if (quarters < 0 || (sprite.width != sprite.height && quarters % 2 == 1)) {
    composeAtAngle(sprite, call, blender, canvas);
  } else {
    composeAtQuarterTurn(sprite, call, quarters, blender, canvas);
  }
}

}  // namespace tv::sdl
