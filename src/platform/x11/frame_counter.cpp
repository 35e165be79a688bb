// The game window's frame counter. mutter (compositing X11 under Xvfb) missed the last frame of
// a quick run of frames in up to half of the runs, on a loaded machine or not, and showed the frame
// before it until the next change, whatever way a frame was put into the window (a shared-memory
// image, a plain XPutImage or OpenGL), although the window itself held the last frame;
// bench/last_frame.py shows it. A window that says when each
// frame begins and ends on the extended counter of _NET_WM_SYNC_REQUEST_COUNTER has mutter hold its
// damage while a frame is under way and take it all when the frame ends, and then no frame was
// missed. The window does not offer _NET_WM_SYNC_REQUEST in WM_PROTOCOLS, so no window manager
// asks it to answer resizes, and the _NET_WM_FRAME_DRAWN replies are left unread: nothing waits.
#include "platform/x11/frame_counter.h"

#include <X11/Xatom.h>
#include <X11/extensions/sync.h>

#include <cstdint>

namespace tv {
namespace {

struct FrameCounter {
  Display* display = nullptr;
  XSyncCounter plain = None;     // the basic counter, which the property must name first; unused
  XSyncCounter extended = None;  // odd while a frame is being put into the window, even between
  std::uint64_t value = 0;
};
FrameCounter counter;

XSyncValue syncValue(std::uint64_t value) {
  XSyncValue sync;
  XSyncIntsToValue(&sync, static_cast<unsigned>(value & 0xFFFFFFFFu), static_cast<int>(value >> 32));
  return sync;
}

void setTo(std::uint64_t value) {
  if (counter.extended == None) return;
  counter.value = value;
  XSyncSetCounter(counter.display, counter.extended, syncValue(value));
}

}  // namespace

void startFrameCounter(Display* display, Window window) {
  stopFrameCounter();
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!display || !XSyncQueryExtension(display, &eventBase, &errorBase) ||
      !XSyncInitialize(display, &major, &minor)) {
    return;
  }
  counter.display = display;
  counter.plain = XSyncCreateCounter(display, syncValue(0));
  counter.extended = XSyncCreateCounter(display, syncValue(0));
  const long ids[2] = {static_cast<long>(counter.plain), static_cast<long>(counter.extended)};
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_SYNC_REQUEST_COUNTER", False), XA_CARDINAL,
                  32, PropModeReplace, reinterpret_cast<const unsigned char*>(ids), 2);
}

void frameBegins() {
  if (counter.value % 2 == 0) setTo(counter.value + 1);
}

void frameEnds() {
  if (counter.value % 2 == 1) setTo(counter.value + 1);
  // The window manager hears of the whole frame now, not at the next request.
  if (counter.extended != None) XFlush(counter.display);
}

void stopFrameCounter() {
  if (counter.extended != None) {
    XSyncDestroyCounter(counter.display, counter.plain);
    XSyncDestroyCounter(counter.display, counter.extended);
  }
  counter = FrameCounter{};
}

}  // namespace tv
