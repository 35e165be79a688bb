// Everything the program tells or asks the window manager, for the GTK dialogs and the SDL game
// window alike: the frame's boxes, the frame's size, and where a centred frame goes.
#include "platform/x11/window_manager.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

namespace tv {
namespace {

// Bits of the _MOTIF_WM_HINTS property, which window managers read for the frame's boxes.
constexpr long MotifFunctionsGiven = 1;
constexpr long MotifDecorationsGiven = 2;
constexpr long MotifMove = 4;
constexpr long MotifClose = 32;
constexpr long MotifBorder = 2;
constexpr long MotifTitle = 8;
constexpr long MotifMenu = 16;

// Whether the window manager lists the hint in _NET_SUPPORTED.
bool windowManagerSupports(Display* display, const char* hint) {
  Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
  Atom wanted = XInternAtom(display, hint, False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM, &type,
                         &format, &count, &after, &data) == Success &&
      type == XA_ATOM && format == 32) {
    auto* atoms = reinterpret_cast<Atom*>(data);
    found = std::find(atoms, atoms + count, wanted) != atoms + count;
  }
  if (data) XFree(data);
  return found;
}

// Exactly count 32-bit values of the window's CARDINAL property into values; false when the window
// has no such property of that length.
bool readCardinals(Display* display, Window window, const char* name, long* values, unsigned long count) {
  Atom type = None;
  int format = 0;
  unsigned long found = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const bool read =
      XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, static_cast<long>(count),
                         False, XA_CARDINAL, &type, &format, &found, &after, &data) == Success &&
      data != nullptr && type == XA_CARDINAL && format == 32 && found == count;
  // Xlib hands 32-bit values back as longs.
  if (read) std::copy_n(reinterpret_cast<const long*>(data), count, values);
  if (data != nullptr) XFree(data);
  return read;
}

}  // namespace

void setFrameStyle(Display* display, Window window, bool closeBox) {
  long hints[5] = {MotifFunctionsGiven | MotifDecorationsGiven, MotifMove | (closeBox ? MotifClose : 0),
                   MotifBorder | MotifTitle | (closeBox ? MotifMenu : 0), 0, 0};
  Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(display, window, motif, motif, 32, PropModeReplace, reinterpret_cast<unsigned char*>(hints),
                  5);
}

bool readFrameExtents(Display* display, Window window, FrameExtents& extents) {
  long values[4] = {};
  if (!readCardinals(display, window, "_NET_FRAME_EXTENTS", values, 4)) return false;
  extents = FrameExtents{values[0], values[1], values[2], values[3]};
  return true;
}

bool waitForFrameExtents(Display* display, Window window, FrameExtents& extents, bool askFirst) {
  // A window manager that does not give frame sizes at all, or not before a window is shown
  // (KWin), would only cost each window the wait.
  if (!windowManagerSupports(display, "_NET_FRAME_EXTENTS")) return false;
  if (askFirst) {
    if (!windowManagerSupports(display, "_NET_REQUEST_FRAME_EXTENTS")) return false;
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
    XSync(display, False);
    if (readFrameExtents(display, window, extents)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

unsigned long readUserTime(Display* display, Window window) {
  long time = 0;
  return readCardinals(display, window, "_NET_WM_USER_TIME", &time, 1) ? time & 0xFFFFFFFFul : 0;
}

bool serverTimeIsLater(unsigned long a, unsigned long b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b)) > 0;
}

bool clientOrigin(Display* display, Window window, int& x, int& y) {
  Window child = 0;
  return XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
}

void placeMappedFrame(Display* display, Window window, long left, long top, const FrameExtents& extents) {
  const long wantX = left + extents.left;
  const long wantY = top + extents.top;
  int x = 0;
  int y = 0;
  for (int waited = 0; waited < 300 && clientOrigin(display, window, x, y); waited += 5) {
    if (x == wantX && y == wantY) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (clientOrigin(display, window, x, y) && (x != wantX || y != wantY)) {
    XMoveWindow(display, window, static_cast<int>(left + (wantX - x)), static_cast<int>(top + (wantY - y)));
    XSync(display, False);
  }
}

void fitClientArea(long roomWidth, long roomHeight, const FrameExtents& frame, long across, long down,
                   long& width, long& height) {
  const long roomW = roomWidth - frame.left - frame.right;
  const long roomH = roomHeight - frame.top - frame.bottom;
  if (roomW <= 0 || roomH <= 0 || across <= 0 || down <= 0 || (width <= roomW && height <= roomH)) return;
  // Across or down, whichever is tighter, and the other side from the proportions, rounded.
  if (roomW * down <= roomH * across) {
    width = roomW;
    height = std::max(1L, (roomW * down + across / 2) / across);
  } else {
    height = roomH;
    width = std::max(1L, (roomH * across + down / 2) / down);
  }
}

long centredStart(long screenStart, long screenSize, long outerSize) {
  return screenStart + (screenSize - std::min(screenSize, outerSize)) / 2;
}

}  // namespace tv
