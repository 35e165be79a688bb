// The one conversion between the game's colours and the screen's pixel words, both ways.
#include "platform/sdl/pixels.h"

#include <gtest/gtest.h>

namespace tv::sdl {
namespace {

TEST(Pixels, ColoursBecomeRgbWordsAndBackWhateverTheAlpha) {
  struct Case {
    Colour colour;
    std::uint32_t pixel;
  };
  // Colours are red + 256 x green + 65536 x blue; pixel words 0x00RRGGBB.
  const Case cases[] = {{Black, 0x000000},    {0x0000FF, 0xFF0000}, {0x00FF00, 0x00FF00},
                        {0xFF0000, 0x0000FF}, {0xFFFFFF, 0xFFFFFF}, {0x123456, 0x563412}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << "colour " << c.colour);
    EXPECT_EQ(pixelOf(c.colour), c.pixel);
    EXPECT_EQ(colourOf(c.pixel), c.colour);
    EXPECT_EQ(colourOf(Opaque | c.pixel), c.colour);
  }
}

}  // namespace
}  // namespace tv::sdl
