// The frame loop and the drawing of the board, redrawn whole every frame.
#include "shell/frame_loop.h"

#include "dialogs/dialogs.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "platform/sprites.h"
#include "play/animation.h"
#include "play/pointer.h"
#include "shell/game_state.h"

namespace tv {
namespace {

constexpr std::int64_t kEscapeKey = 1;
constexpr std::int64_t kLooseFrameIntensity = 90;
constexpr std::int64_t kHoverShadeIntensity = 100;

void drawTile(const Tile& tile) {
  const std::int64_t cellX = game.screenOffsetX + game.gridOffsetX + tile.col * game.tileSize;
  const std::int64_t cellY = game.screenOffsetY + game.gridOffsetY + tile.row * game.tileSize;
  const std::int64_t x = cellX + tile.offsetX;
  const std::int64_t y = cellY + tile.offsetY;
  const auto angle = static_cast<float>(tile.angle);

  const Handle sprite = game.tileSprites[tile.spriteIndex];
  setSpriteAngle(sprite, angle);
  drawSprite(sprite, x, y);
  if (game.autoSnap != 0 && tile.state != Locked) {
    setSpriteAngle(game.looseFrameSprite, angle);
    drawSpriteKeyed(game.looseFrameSprite, x, y, kLooseFrameIntensity);
  }
  if (game.hoverCol == tile.col && game.hoverRow == tile.row) {
    setSpriteAngle(game.hoverShadeSprite, angle);
    drawSpriteKeyed(game.hoverShadeSprite, x, y, kHoverShadeIntensity);
  }
  // The selection frame marks the cell where the pick was made, so it ignores slide and turn.
  if (tile.state == Selected) drawSpriteKeyed(game.selectionFrameSprite, cellX, cellY, 255);
}

}  // namespace

void drawBoard() {
  fillScreen(Black);
  drawSprite(game.backgroundSprite, game.screenOffsetX, game.screenOffsetY);
  for (const Tile& tile : game.tiles) drawTile(tile);
}

void measureFrameTime() {
  // The animation of the next frame moves by the time measured one frame earlier.
  game.timeFactor = static_cast<float>(static_cast<double>(game.frameMillis) / 1000.0);
  game.frameMillis = millis() - game.lastMillis;
  game.lastMillis = millis();
}

void runFrameLoop() {
  for (;;) {
    drawBoard();
    presentFrame();
    readKeyboard();
    if (game.phase == Playing) {
      handlePointer();
      stepAnimation();
    } else {
      runCompletionDialog();
    }
    measureFrameTime();
    if (isKeyDown(kEscapeKey) != 0 || game.phase == Quit) return;
  }
}

}  // namespace tv
