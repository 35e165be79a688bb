// buildBoard from start to end: load and fit the picture, lay the grid, cut tiles, make the
// background, deal the tiles and make the overlay sprites.
#include "board/board.h"

#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/screen.h"
#include "platform/system.h"
#include "shell/arithmetic.h"
#include "shell/game_state.h"
#include "shell/lifecycle.h"

namespace tv {
namespace {

constexpr std::int64_t kScreenWidth = 1024;
constexpr std::int64_t kScreenHeight = 768;
constexpr std::int64_t kBackgroundNumber = 0;

[[noreturn]] void refusePicture(const std::string& path, const std::string& reason) {
  showErrorMessage("Tilvara cannot make a puzzle of \"" + path + "\": " + reason);
  shutDown();
}

// Steps 1 to 3: load, then scale until one side reaches the screen's edge. Pictures of extreme
// shape, whose other side would round to nothing, are refused before any scaling is tried.
void loadAndFit(const std::string& path) {
  game.picture = decodeImage(path);
  if (game.picture == 0) refusePicture(path, lastImageError());
  const std::int64_t w = widthOfImage(game.picture);
  const std::int64_t h = heightOfImage(game.picture);
  if (w <= 0 || h <= 0) refusePicture(path, "the picture has no pixels.");

  const std::int64_t t = roundHalfEven(1024.0 * floatQuotient(h, w));
  if (t > kScreenHeight) {
    if (roundHalfEven(768.0 * floatQuotient(w, h)) == 0)
      refusePicture(path, "the picture is too tall and narrow to fit the screen.");
    resizeKeepingAspect(game.picture, 0, kScreenHeight);
  } else {
    if (t == 0) refusePicture(path, "the picture is too wide and flat to fit the screen.");
    resizeKeepingAspect(game.picture, kScreenWidth, 0);
  }
}

// Steps 4 to 6: the grid from the fitted size, and the picture drawn at the back buffer's corner.
void layGrid(const std::string& path, std::int64_t& fittedWidth, std::int64_t& fittedHeight) {
  fittedWidth = widthOfImage(game.picture);
  fittedHeight = heightOfImage(game.picture);
  const bool fits = fittedWidth > 0 && fittedHeight > 0 && fittedWidth <= kScreenWidth &&
                    fittedHeight <= kScreenHeight &&
                    (fittedWidth == kScreenWidth || fittedHeight == kScreenHeight);
  if (!fits) refusePicture(path, "the picture could not be scaled to the screen (not enough memory?).");

  const std::int64_t shorter = fittedWidth <= fittedHeight ? fittedWidth : fittedHeight;
  game.tileSize = shorter / game.difficulty;
  if (game.tileSize == 0)
    refusePicture(path, "the picture is too narrow for this difficulty: its shorter side is " +
                            std::to_string(shorter) + " pixels on the screen, fewer than the " +
                            std::to_string(game.difficulty) + " tiles it must hold.");
  game.maxCol = fittedWidth / game.tileSize - 1;
  game.maxRow = fittedHeight / game.tileSize - 1;

  if (!beginDrawing(BackBuffer)) refusePicture(path, "the picture could not be drawn.");
  pasteImage(game.picture, 0, 0);
  endDrawing();
  game.gridOffsetX = (fittedWidth - (game.maxCol + 1) * game.tileSize) / 2;
  game.gridOffsetY = (fittedHeight - (game.maxRow + 1) * game.tileSize) / 2;
  game.screenOffsetX = (kScreenWidth - fittedWidth) / 2;
  game.screenOffsetY = (kScreenHeight - fittedHeight) / 2;
}

// Step 7: one sprite and one tile per cell, column by column. A sprite that cannot be made ends
// the game: a tile left with handle 0 would draw the background in its place.
void cutTiles(const std::string& path) {
  std::int64_t i = 0;
  for (std::int64_t c = 0; c <= game.maxCol; ++c) {
    for (std::int64_t r = 0; r <= game.maxRow; ++r) {
      game.tileSprites.resize(i + 1);
      game.tileSprites[i] = copyToSprite(NewSprite, game.gridOffsetX + c * game.tileSize,
                                         game.gridOffsetY + r * game.tileSize, game.tileSize, game.tileSize);
      if (game.tileSprites[i] == 0) refusePicture(path, "there is not enough graphics memory for its tiles.");
      Tile& tile = game.tiles.emplace_back();
      tile.spriteIndex = i;
      tile.homeCol = c;
      tile.homeRow = r;
      ++i;
    }
  }
}

// Steps 8 and 9: the background is the picture with the union of the cells blacked out.
void makeBackground(const std::string& path, std::int64_t fittedWidth, std::int64_t fittedHeight) {
  if (!beginDrawing(BackBuffer)) refusePicture(path, "the background could not be drawn.");
  setDrawOutlined(false);
  drawBox(game.gridOffsetX, game.gridOffsetY, (game.maxCol + 1) * game.tileSize,
          (game.maxRow + 1) * game.tileSize, Black);
  endDrawing();
  if (copyToSprite(kBackgroundNumber, 0, 0, fittedWidth, fittedHeight) == 0)
    refusePicture(path, "there is not enough graphics memory for its background.");
}

Handle makeOverlay(const std::string& path) {
  const Handle sprite = newSprite(game.tileSize, game.tileSize);
  if (sprite == 0) refusePicture(path, "there is not enough graphics memory for the tile frames.");
  return sprite;
}

void beginOverlayDrawing(const std::string& path, Handle sprite) {
  if (!beginDrawing(sprite)) refusePicture(path, "the tile frames could not be drawn.");
  setDrawOutlined(true);
}

// Step 11: the selection frame (red rings 0, 1 and 3), the hover shade and the loose frame.
void makeOverlaySprites(const std::string& path) {
  const std::int64_t t = game.tileSize;
  game.selectionFrameSprite = makeOverlay(path);
  beginOverlayDrawing(path, game.selectionFrameSprite);
  drawBox(0, 0, t, t, Red);
  drawBox(1, 1, t - 2, t - 2, Red);
  drawBox(3, 3, t - 6, t - 6, Red);
  endDrawing();

  game.hoverShadeSprite = makeOverlay(path);
  setSpriteKeyColour(game.hoverShadeSprite, Red);

  game.looseFrameSprite = makeOverlay(path);
  beginOverlayDrawing(path, game.looseFrameSprite);
  drawBox(0, 0, t, t, White);
  endDrawing();
}

}  // namespace

void buildBoard(const std::string& path) {
  loadAndFit(path);
  std::int64_t fittedWidth = 0;
  std::int64_t fittedHeight = 0;
  layGrid(path, fittedWidth, fittedHeight);
  cutTiles(path);
  makeBackground(path, fittedWidth, fittedHeight);
  shuffleTiles();
  makeOverlaySprites(path);
}

}  // namespace tv
