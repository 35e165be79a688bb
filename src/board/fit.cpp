// Fitting the picture to the 1024 x 768 screen with its aspect ratio kept.
#include "board/board.h"
#include "platform/image.h"
#include "shell/arithmetic.h"

namespace tv {

void resizeKeepingAspect(Handle image, std::int64_t width, std::int64_t height) {
  const std::int64_t w0 = widthOfImage(image);
  const std::int64_t h0 = heightOfImage(image);
  // The quotient is taken as a 32-bit float and the product in double precision, then rounded once.
  if (width != 0 && height == 0 && w0 != 0) {
    height = roundHalfEven(static_cast<double>(width) * floatQuotient(h0, w0));
  } else if (width == 0 && height != 0 && h0 != 0) {
    width = roundHalfEven(static_cast<double>(height) * floatQuotient(w0, h0));
  }
  rescaleImage(image, width, height);
}

}  // namespace tv
