// Drawing passes on the CPU: boxes and pictures into the back buffer's copy or a sprite's pixels,
// handed back to the renderer when the pass ends. Places and sizes are the screen's pixels; both
// targets hold the screen's scale times those in device pixels, so a box falls on exactly that
// many times its place, its outline that many device pixels thick.
#include "platform/drawing.h"

#include <algorithm>

#include "platform/core/cpu_features.h"
#include "platform/picture/image_pixels.h"
#include "platform/sdl/attached_screen.h"
#include "platform/sdl/frame_record.h"
#include "platform/sdl/pixels.h"
#include "platform/sdl/sprite_calls.h"
#include "platform/sdl/sprite_store.h"

namespace tv {
namespace {

struct DrawingState {
  bool open = false;
  Handle target = 0;
  bool outlined = false;
};
DrawingState drawing;

// The pass's pixels: 0x00RRGGBB for sprites, 0xFFRRGGBB for the back buffer; width and height in
// device pixels, scale of them to each screen pixel.
struct Canvas {
  std::uint32_t* pixels = nullptr;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint32_t alpha = 0;
  std::int64_t scale = 1;
};

// Looked up on every call, so a pass never writes through a stale pointer; draws recorded before
// it are drawn first, showing its target as it was.
bool currentCanvas(Canvas& canvas) {
  if (!drawing.open) return false;
  sdl::drawPending();
  const std::int64_t scale = sdl::screenScale();
  if (drawing.target == BackBuffer) {
    sdl::backBufferTouched();
    canvas = {sdl::backBufferPixels(), sdl::screenWidth() * scale, sdl::screenHeight() * scale, sdl::Opaque,
              scale};
    return canvas.pixels != nullptr;
  }
  sdl::SpritePixels sprite;
  if (!sdl::spritePixels(drawing.target, sprite)) return false;
  canvas = {sprite.pixels, sprite.width, sprite.height, 0, scale};
  return true;
}

// Sizes far beyond any target are cut down first, so that the clipping sums cannot overflow.
std::int64_t limited(std::int64_t value) {
  constexpr std::int64_t Limit = std::int64_t{1} << 40;
  return std::clamp(value, -Limit, Limit);
}

// The part of a width x height box at (x, y) that lies on the canvas; false when none does.
struct ClippedRect {
  std::int64_t left, top, right, bottom;
};
bool clipToCanvas(const Canvas& canvas, std::int64_t x, std::int64_t y, std::int64_t width,
                  std::int64_t height, ClippedRect& span) {
  span = {std::max<std::int64_t>(x, 0), std::max<std::int64_t>(y, 0), std::min(x + width, canvas.width),
          std::min(y + height, canvas.height)};
  return span.left < span.right && span.top < span.bottom;
}

void fillRect(const Canvas& canvas, std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
              std::uint32_t pixel) {
  ClippedRect span;
  if (!clipToCanvas(canvas, x, y, width, height, span)) return;
  const auto [left, top, right, bottom] = span;
  for (std::int64_t row = top; row < bottom; ++row) {
    std::fill(canvas.pixels + row * canvas.width + left, canvas.pixels + row * canvas.width + right, pixel);
  }
}

}  // namespace

bool beginDrawing(Handle target) {
  if (drawing.open || !sdl::screenRenderer()) return false;
  drawing = {true, target, false};
  Canvas canvas;
  if (!currentCanvas(canvas)) {
    drawing = DrawingState{};
    return false;
  }
  return true;
}

void endDrawing() {
  if (!drawing.open) return;
  if (drawing.target == BackBuffer) {
    sdl::backBufferWritten();
  } else {
    sdl::spritePixelsWritten(drawing.target);
  }
  drawing = DrawingState{};
}

void setDrawOutlined(bool on) {
  if (drawing.open) drawing.outlined = on;
}

void drawBox(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height, Colour colour) {
  Canvas canvas;
  if (!currentCanvas(canvas)) return;
  x = limited(x);
  y = limited(y);
  width = limited(width);
  height = limited(height);
  // On a sprite a negative size spans backwards from x (or y); the back buffer draws nothing.
  if (width < 0 || height < 0) {
    if (drawing.target == BackBuffer) return;
    if (width < 0) {
      x += width;
      width = -width;
    }
    if (height < 0) {
      y += height;
      height = -height;
    }
  }
  if (width == 0 || height == 0) return;
  const std::uint32_t pixel = canvas.alpha | sdl::pixelOf(colour);
  const std::int64_t s = canvas.scale;
  x *= s, y *= s, width *= s, height *= s;
  if (!drawing.outlined) {
    fillRect(canvas, x, y, width, height, pixel);
    return;
  }
  fillRect(canvas, x, y, width, s, pixel);
  fillRect(canvas, x, y + height - s, width, s, pixel);
  fillRect(canvas, x, y, s, height, pixel);
  fillRect(canvas, x + width - s, y, s, height, pixel);
}

namespace {

// One row of RGB triples as opaque pixels; built for AVX2 too, which halves the time of a board's
// picture.
TV_ALSO_FOR_AVX2 void rgbToPixels(const std::uint8_t* __restrict from, std::uint32_t* __restrict to,
                                  std::int64_t count, std::uint32_t alpha) {
  for (std::int64_t i = 0; i < count; ++i)
    to[i] =
        alpha | (std::uint32_t{from[3 * i]} << 16) | (std::uint32_t{from[3 * i + 1]} << 8) | from[3 * i + 2];
}

}  // namespace

void pasteImage(Handle image, std::int64_t x, std::int64_t y) {
  Canvas canvas;
  if (!currentCanvas(canvas)) return;
  std::int64_t width = 0;
  std::int64_t height = 0;
  // The picture at the canvas's scale: a photo rescaled for it already holds those pixels.
  const std::uint8_t* rgb = imagePixelsAt(image, canvas.scale, width, height);
  if (!rgb) return;
  x = limited(x) * canvas.scale;
  y = limited(y) * canvas.scale;
  ClippedRect span;
  if (!clipToCanvas(canvas, x, y, width, height, span)) return;
  const auto [left, top, right, bottom] = span;
  for (std::int64_t row = top; row < bottom; ++row) {
    const std::uint8_t* from = rgb + ((row - y) * width + (left - x)) * 3;
    rgbToPixels(from, canvas.pixels + row * canvas.width + left, right - left, canvas.alpha);
  }
}

}  // namespace tv
