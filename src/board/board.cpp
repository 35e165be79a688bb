// buildBoard from start to end: load and fit the picture, lay the grid, cut tiles, make the
// background, deal the tiles and make the overlay sprites.
#include "board/board.h"

#include <string>
#include <vector>

#include "platform/drawing.h"
#include "platform/image.h"
#include "platform/sprites.h"
#include "platform/text.h"
#include "shell/game_constants.h"
#include "shell/game_state.h"

namespace tv {
namespace {

constexpr std::int64_t kBackgroundNumber = 0;

// Each step returns why the picture cannot become a board, or "" when it went well.
using Refusal = std::string;

// Loading and fitting: load, then scale until one side reaches the screen's edge. Pictures of extreme
// shape, whose other side would round to nothing, are refused before any scaling is tried.
// The decoder is told the fitted size, so that it shrinks the picture as it decodes.
Refusal loadAndFit(const std::string& path) {
  game.picture = decodeImage(path, screenFitSize);
  if (game.picture == 0) return lastImageError();
  const std::int64_t w = widthOfImage(game.picture);
  const std::int64_t h = heightOfImage(game.picture);
  if (w <= 0 || h <= 0) return translated(N_("the picture has no pixels."));

  std::int64_t fittedWidth = 0;
  std::int64_t fittedHeight = 0;
  screenFitSize(w, h, fittedWidth, fittedHeight);
  if (fitsByHeight(w, h)) {
    if (fittedWidth == 0) return translated(N_("the picture is too tall and narrow to fit the screen."));
    resizeKeepingAspect(game.picture, 0, ScreenHeight);
  } else {
    if (fittedHeight == 0) return translated(N_("the picture is too wide and flat to fit the screen."));
    resizeKeepingAspect(game.picture, ScreenWidth, 0);
  }
  return {};
}

// The grid: its size from the fitted picture, and the picture drawn at the back buffer's corner.
Refusal layGrid(std::int64_t& fittedWidth, std::int64_t& fittedHeight) {
  fittedWidth = widthOfImage(game.picture);
  fittedHeight = heightOfImage(game.picture);
  const bool fits = fittedWidth > 0 && fittedHeight > 0 && fittedWidth <= ScreenWidth &&
                    fittedHeight <= ScreenHeight &&
                    (fittedWidth == ScreenWidth || fittedHeight == ScreenHeight);
  if (!fits) return "the picture could not be scaled to the screen (not enough memory?).";

  const std::int64_t shorter = fittedWidth <= fittedHeight ? fittedWidth : fittedHeight;
  game.tileSize = shorter / game.difficulty;
  if (game.tileSize == 0)
    return "the picture is too narrow for this difficulty: its shorter side is " + std::to_string(shorter) +
           (shorter == 1 ? " pixel" : " pixels") + " on the screen, fewer than the " +
           std::to_string(game.difficulty) + " tiles it must hold.";
  game.maxCol = fittedWidth / game.tileSize - 1;
  game.maxRow = fittedHeight / game.tileSize - 1;

  if (!beginDrawing(BackBuffer)) return "the picture could not be drawn.";
  pasteImage(game.picture, 0, 0);
  endDrawing();
  game.gridOffsetX = (fittedWidth - (game.maxCol + 1) * game.tileSize) / 2;
  game.gridOffsetY = (fittedHeight - (game.maxRow + 1) * game.tileSize) / 2;
  game.screenOffsetX = (ScreenWidth - fittedWidth) / 2;
  game.screenOffsetY = (ScreenHeight - fittedHeight) / 2;
  return {};
}

// Cutting: one sprite and one tile per cell, column by column. A sprite that cannot be made ends
// the game: a tile left with handle 0 would draw the background in its place.
Refusal cutTiles() {
  std::int64_t i = 0;
  for (std::int64_t c = 0; c <= game.maxCol; ++c) {
    for (std::int64_t r = 0; r <= game.maxRow; ++r) {
      game.tileSprites.resize(i + 1);
      game.tileSprites[i] = copyToSprite(NewSprite, game.gridOffsetX + c * game.tileSize,
                                         game.gridOffsetY + r * game.tileSize, game.tileSize, game.tileSize);
      if (game.tileSprites[i] == 0) return "there is not enough graphics memory for its tiles.";
      Tile& tile = game.tiles.emplace_back();
      tile.spriteIndex = i;
      tile.homeCol = c;
      tile.homeRow = r;
      ++i;
    }
  }
  return {};
}

// The background: the picture with the union of the cells blacked out.
Refusal makeBackground(std::int64_t fittedWidth, std::int64_t fittedHeight) {
  if (!beginDrawing(BackBuffer)) return "the background could not be drawn.";
  setDrawOutlined(false);
  drawBox(game.gridOffsetX, game.gridOffsetY, (game.maxCol + 1) * game.tileSize,
          (game.maxRow + 1) * game.tileSize, Black);
  endDrawing();
  if (copyToSprite(kBackgroundNumber, 0, 0, fittedWidth, fittedHeight) == 0)
    return "there is not enough graphics memory for its background.";
  return {};
}

// One overlay square of the tile size, drawn outlined when drawn at all.
Refusal makeOverlay(Handle& sprite, bool drawn) {
  sprite = newSprite(game.tileSize, game.tileSize);
  if (sprite == 0) return "there is not enough graphics memory for the tile frames.";
  if (drawn) {
    if (!beginDrawing(sprite)) return "the tile frames could not be drawn.";
    setDrawOutlined(true);
  }
  return {};
}

// The overlays: the selection frame (red rings 0, 1 and 3), the hover shade and the loose frame.
Refusal makeOverlaySprites() {
  const std::int64_t t = game.tileSize;
  if (Refusal why = makeOverlay(game.selectionFrameSprite, true); !why.empty()) return why;
  drawBox(0, 0, t, t, Red);
  drawBox(1, 1, t - 2, t - 2, Red);
  drawBox(3, 3, t - 6, t - 6, Red);
  endDrawing();

  if (Refusal why = makeOverlay(game.hoverShadeSprite, false); !why.empty()) return why;
  setSpriteKeyColour(game.hoverShadeSprite, Red);

  if (Refusal why = makeOverlay(game.looseFrameSprite, true); !why.empty()) return why;
  drawBox(0, 0, t, t, White);
  endDrawing();
  return {};
}

}  // namespace

void prepareBoard(const std::string& path) { prepareImage(path, screenFitSize); }

std::string buildBoard(const std::string& path) {
  if (Refusal why = loadAndFit(path); !why.empty()) return why;
  std::int64_t fittedWidth = 0;
  std::int64_t fittedHeight = 0;
  if (Refusal why = layGrid(fittedWidth, fittedHeight); !why.empty()) return why;
  if (Refusal why = cutTiles(); !why.empty()) return why;
  if (Refusal why = makeBackground(fittedWidth, fittedHeight); !why.empty()) return why;
  shuffleTiles();
  return makeOverlaySprites();
}

}  // namespace tv
