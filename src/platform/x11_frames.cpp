// Reading and requesting window-manager frame sizes, shared by the GTK and SDL windows.
#include "x11_frames.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace tv {

bool readFrameExtents(Display* display, Window window, FrameExtents& extents) {
  Atom property = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // Asks for four 32-bit CARDINAL items and accepts exactly four; on any other answer extents
  // stays as it was and the result is false.
  const bool found = XGetWindowProperty(display, window, property, 0, 4, False, XA_CARDINAL, &type, &format,
                                        &count, &after, &data) == Success &&
                     data != nullptr && type == XA_CARDINAL && format == 32 && count == 4;
  if (found) {
    // The values follow the _NET_FRAME_EXTENTS order of left, right, top, bottom, which is also
    // the order of FrameExtents' fields.
    const long* values = reinterpret_cast<const long*>(data);
    extents = FrameExtents{values[0], values[1], values[2], values[3]};
  }
  if (data != nullptr) XFree(data);
  return found;
}

bool waitForFrameExtents(Display* display, Window window, FrameExtents& extents, bool askFirst) {
  if (askFirst) {
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.display = display;
    request.xclient.window = window;
    request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &request);
  }
  // The answer comes as a property on the window; a window manager that never answers costs this
  // bounded wait.
  for (int waited = 0; waited < 500; waited += 2) {
    // XSync sends the request and waits for the server, so each pass reads the property as it
    // stands; 250 passes with a 2 ms sleep bound the wait near half a second.
    XSync(display, False);
    if (readFrameExtents(display, window, extents)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// A screen starting at 100 of size 1920 with a frame of 800 gives 100 + 560 = 660; a frame of 2000
// is cut to 1920 and gives 100.
long centredStart(long screenStart, long screenSize, long outerSize) {
  return screenStart + (screenSize - std::min(screenSize, outerSize)) / 2;
}

}  // namespace tv
