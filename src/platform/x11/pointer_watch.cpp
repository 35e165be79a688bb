// Reads the pointer against the game window without asking the X server every frame. The client's
// connection belongs to SDL, which reads and translates everything that arrives on it; the watch's
// own connection is read only here.
#include "platform/x11/pointer_watch.h"

#include <X11/extensions/XInput2.h>

namespace tv {
namespace {

struct PointerWatch {
  Display* client = nullptr;
  Window window = 0;
  Display* display = nullptr;  // the watch's own connection
  bool news = true;            // heard of since the pointer was last asked for
  int clientQueued = 0;        // events the client's connection held unread just after that
  bool known = false;          // the last answer
  int x = 0;
  int y = 0;
  bool looked = false;  // looked for news since the last event fetch: the answer stands
  int width = 0;        // the window's size, kept from its ConfigureNotify
  int height = 0;
  int looksSinceAsked = 0;
};
PointerWatch watch;

// A pointer last seen over the window is asked for again after this many looks without news: one
// parked just as the window showed reached neither connection as a crossing or a motion, and the
// tile it had been over stayed shaded until some other event of the window came.
constexpr int AskAgainAfterLooks = 30;

// Reads everything the watch's connection holds, without blocking; true when there was anything.
bool readAll() {
  bool any = false;
  while (XEventsQueued(watch.display, QueuedAfterReading) > 0) {
    XEvent event;
    XNextEvent(watch.display, &event);
    if (event.type == ConfigureNotify && event.xconfigure.window == watch.window) {
      watch.width = event.xconfigure.width;
      watch.height = event.xconfigure.height;
    }
    any = true;
  }
  return any;
}

// Raw motion reaches a client whatever grabs the pointer only from XInput 2.1 on.
bool watchRawMotion(Display* display) {
  int opcode = 0, firstEvent = 0, firstError = 0;
  int major = 2, minor = 2;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &firstEvent, &firstError) ||
      XIQueryVersion(display, &major, &minor) != Success || (major == 2 && minor < 1)) {
    return false;
  }
  unsigned char bits[XIMaskLen(XI_RawMotion)] = {};
  XISetMask(bits, XI_RawMotion);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
  return XISelectEvents(display, DefaultRootWindow(display), &mask, 1) == Success;
}

Display* openWatch(Display* client, Window window) {
  Display* display = XOpenDisplay(XDisplayString(client));
  if (!display) return nullptr;
  if (!watchRawMotion(display)) {
    XCloseDisplay(display);
    return nullptr;
  }
  // Crossings and moves reach every client that asks. Motion over the window itself does only when
  // no client takes it through XInput 2, as SDL does, so the client tells of that; it is also all
  // that a warp or a test tool's absolute motion makes, neither of which makes raw motion.
  XSelectInput(display, window, PointerMotionMask | EnterWindowMask | LeaveWindowMask | StructureNotifyMask);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes)) {
    watch.width = attributes.width;
    watch.height = attributes.height;
  }
  XSync(display, False);
  return display;
}

// Whether anything was heard since the pointer was last asked for. Events the client's connection
// held unread then were read with that answer; more of them are news, and so is whatever the event
// wait found on either connection (pointerWatchReadable, notePointerNews), read without a system
// call. Bytes that arrive after that wait wake the next one at once, and events that a wait for a
// reply took off the client's connection (SDL's XSync after showing a frame) are translated by
// SDL's next pump: the pointer follows those a frame late at most.
bool heardNews() {
  if (!watch.display) return true;
  const bool heard = watch.news || XEventsQueued(watch.display, QueuedAlready) > 0 ||
                     XEventsQueued(watch.client, QueuedAlready) > watch.clientQueued;
  if (heard) readAll();
  return heard;
}

}  // namespace

void startPointerWatch(Display* client, Window window) {
  stopPointerWatch();
  watch.client = client;
  watch.window = window;
  watch.display = openWatch(client, window);
}

void stopPointerWatch() {
  if (watch.display) XCloseDisplay(watch.display);
  watch = PointerWatch{};
}

void notePointerNews() { watch.news = true; }

bool watchedPointer(int& x, int& y) {
  if (!watch.client) return false;
  if (!watch.looked) {
    watch.looked = true;
    const bool over =
        watch.known && watch.x >= 0 && watch.y >= 0 && watch.x < watch.width && watch.y < watch.height;
    if (heardNews() || (over && ++watch.looksSinceAsked >= AskAgainAfterLooks)) {
      watch.looksSinceAsked = 0;
      watch.news = false;
      Window root = 0, child = 0;
      int rootX = 0, rootY = 0;
      unsigned int buttons = 0;
      watch.known = XQueryPointer(watch.client, watch.window, &root, &child, &rootX, &rootY, &watch.x,
                                  &watch.y, &buttons) != False;
      watch.clientQueued = XEventsQueued(watch.client, QueuedAlready);
    }
  }
  x = watch.x;
  y = watch.y;
  return watch.known;
}

void endPointerLook() { watch.looked = false; }

int pointerWatchFd() { return watch.display ? ConnectionNumber(watch.display) : -1; }

void pointerWatchReadable() {
  if (!watch.display) return;
  readAll();
  watch.news = true;
}

}  // namespace tv
