// What rasterises OpenGL on the X display, asked of Mesa's GLX without a window or a context, which
// costs a fraction of making an OpenGL renderer to find out; used only inside the platform layer.
#pragma once

namespace tv {

enum class GlRasteriser { Unknown, Software, Hardware };

// Software for Mesa's software rasterisers (llvmpipe, softpipe, swrast), Hardware for any other
// Mesa driver; Unknown without a display, libGL or Mesa's renderer query (other vendors' drivers).
GlRasteriser glRasteriser();

// Whether an OpenGL renderer string names one of Mesa's software rasterisers.
bool namesSoftwareRasteriser(const char* renderer);

}  // namespace tv
