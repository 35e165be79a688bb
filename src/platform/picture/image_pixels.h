// Read access to an image's pixels for the drawing code; used only inside the platform layer.
#pragma once
#include <cstdint>

#include "platform/handles.h"

namespace tv {

// Tightly packed 8-bit RGB rows of the image, or nullptr for a handle that is no image.
const std::uint8_t* imagePixels(Handle image, std::int64_t& width, std::int64_t& height);

}  // namespace tv
