// Fitting the picture to the 1024 x 768 screen with its aspect ratio kept.
#include "board/board.h"
#include "platform/image.h"
#include "shell/arithmetic.h"
#include "shell/game_constants.h"

namespace tv {
namespace {

// The size resizeKeepingAspect gives a w0 x h0 image for the asked width and height.
void keptAspectSize(std::int64_t w0, std::int64_t h0, std::int64_t& width, std::int64_t& height) {
  // The quotient is taken as a 32-bit float and the product in double precision, then rounded once.
  if (width != 0 && height == 0 && w0 != 0) {
    height = roundHalfEven(static_cast<double>(width) * floatQuotient(h0, w0));
  } else if (width == 0 && height != 0 && h0 != 0) {
    width = roundHalfEven(static_cast<double>(height) * floatQuotient(w0, h0));
  }
}

}  // namespace

bool fitsByHeight(std::int64_t width, std::int64_t height) {
  return roundHalfEven(static_cast<double>(ScreenWidth) * floatQuotient(height, width)) > ScreenHeight;
}

void screenFitSize(std::int64_t width, std::int64_t height, std::int64_t& fittedWidth,
                   std::int64_t& fittedHeight) {
  fittedWidth = fitsByHeight(width, height) ? 0 : ScreenWidth;
  fittedHeight = fittedWidth == 0 ? ScreenHeight : 0;
  keptAspectSize(width, height, fittedWidth, fittedHeight);
}

void resizeKeepingAspect(Handle image, std::int64_t width, std::int64_t height) {
  keptAspectSize(widthOfImage(image), heightOfImage(image), width, height);
  rescaleImage(image, width, height);
}

}  // namespace tv
