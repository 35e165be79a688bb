// The wait for the picture: the window's events, Escape, and the progress bar.
#include "shell/picture_wait.h"

#include "platform/clock.h"
#include "platform/drawing.h"
#include "platform/events.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "shell/game_constants.h"
#include "shell/lifecycle.h"

namespace tv {
namespace {

constexpr std::int64_t kEscapeKey = 1;
constexpr Colour kBarColour = 0xC0C0C0;

}  // namespace

void drawPictureProgress(std::int64_t done, std::int64_t total) {
  fillScreen(Black);
  // When drawing cannot begin, the frame stays plain black and no bar is drawn.
  if (!beginDrawing(BackBuffer)) return;
  const std::int64_t x = (ScreenWidth - ProgressBarWidth) / 2;
  const std::int64_t y = (ScreenHeight - ProgressBarHeight) / 2;
  setDrawOutlined(true);
  drawBox(x, y, ProgressBarWidth, ProgressBarHeight, kBarColour);
  setDrawOutlined(false);
  // Inside the outline, with a pixel of black between them.
  const std::int64_t room = ProgressBarWidth - 4;
  std::int64_t filled = 0;
  // Room is 396 pixels. With done 50 of total 200, the fill is 396 * 50 / 200 = 99; multiplying
  // first keeps small fractions from being lost. A done at or past total fills all 396 without
  // running past the outline.
  if (total > 0) filled = done >= total ? room : room * done / total;
  if (filled > 0) drawBox(x + 2, y + 2, filled, ProgressBarHeight - 4, kBarColour);
  endDrawing();
}

void waitForPicture() {
  const std::int64_t start = millis();
  for (;;) {
    std::int64_t done = 0;
    std::int64_t total = 0;
    // A decode that has already ended returns before anything is drawn, so a quick picture never
    // shows the bar.
    if (imageProgress(done, total)) return;
    if (millis() - start >= ProgressAfterMs) {
      drawPictureProgress(done, total);
      presentFrame();
    }
    readKeyboard();
    if (isKeyDown(kEscapeKey) != 0) shutDown();
    if (nextEvent(EventWaitMs) == CloseRequest) shutDown();
  }
}

}  // namespace tv
