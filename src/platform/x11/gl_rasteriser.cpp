// Mesa's GLX renderer query (GLX_MESA_query_renderer) on a connection of its own. libGL is opened
// here rather than linked: SDL opens the same library for its OpenGL renderer, and a machine
// without it simply answers Unknown.
#include "platform/x11/gl_rasteriser.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstring>
#include <initializer_list>

namespace tv {
namespace {

// From GL/glxext.h, which only the development packages of libGL carry.
constexpr int RendererAccelerated = 0x8186;  // GLX_RENDERER_ACCELERATED_MESA
constexpr int RendererDeviceId = 0x8184;     // GLX_RENDERER_DEVICE_ID_MESA

using QueryExtensions = const char* (*)(Display*, int);
using GetProcAddress = void* (*)(const unsigned char*);
using QueryInteger = int (*)(Display*, int, int, int, unsigned int*);
using QueryString = const char* (*)(Display*, int, int, int);

struct DisplayCloser {
  Display* display;
  ~DisplayCloser() { XCloseDisplay(display); }
};

}  // namespace

bool namesSoftwareRasteriser(const char* renderer) {
  if (renderer == nullptr) return false;
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (std::strstr(renderer, software)) return true;
  return false;
}

GlRasteriser glRasteriser() {
  // Kept open: SDL's OpenGL renderer may load it again, and Mesa's drivers are not made to unload.
  void* gl = dlopen("libGL.so.1", RTLD_LAZY | RTLD_LOCAL);
  if (gl == nullptr) return GlRasteriser::Unknown;
  auto queryExtensions = reinterpret_cast<QueryExtensions>(dlsym(gl, "glXQueryExtensionsString"));
  auto getProcAddress = reinterpret_cast<GetProcAddress>(dlsym(gl, "glXGetProcAddressARB"));
  if (queryExtensions == nullptr || getProcAddress == nullptr) return GlRasteriser::Unknown;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return GlRasteriser::Unknown;
  DisplayCloser closer{display};
  const int screen = DefaultScreen(display);
  const char* extensions = queryExtensions(display, screen);
  if (extensions == nullptr || std::strstr(extensions, "GLX_MESA_query_renderer") == nullptr)
    return GlRasteriser::Unknown;
  auto queryInteger = reinterpret_cast<QueryInteger>(
      getProcAddress(reinterpret_cast<const unsigned char*>("glXQueryRendererIntegerMESA")));
  auto queryString = reinterpret_cast<QueryString>(
      getProcAddress(reinterpret_cast<const unsigned char*>("glXQueryRendererStringMESA")));
  if (queryInteger == nullptr || queryString == nullptr) return GlRasteriser::Unknown;
  unsigned int accelerated = 0;
  if (!queryInteger(display, screen, 0, RendererAccelerated, &accelerated)) return GlRasteriser::Unknown;
  const bool software =
      !accelerated || namesSoftwareRasteriser(queryString(display, screen, 0, RendererDeviceId));
  return software ? GlRasteriser::Software : GlRasteriser::Hardware;
}

}  // namespace tv
