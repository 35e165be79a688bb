// The screen's size and work area read from the X server, and the watch that hears them change.
// SDL keeps the monitors' sizes it found at start and never updates them on a mode change, so the
// window's refit asks the server itself.
#include "platform/x11/screen_watch.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

namespace tv {
namespace {

// What the watch listens for on the root window: its size (a RandR resize reconfigures it) and its
// properties (_NET_WORKAREA among them).
constexpr long RootEvents = StructureNotifyMask | PropertyChangeMask;

struct ScreenWatch {
  Display* client = nullptr;
  long clientMask = 0;  // what the client had asked of the root window before
  Display* display = nullptr;
  Atom workArea = None;
  int randrEvents = -1;  // RandR's first event code on the watch's connection, -1 without RandR
  bool readable = true;  // the event wait found the connection readable since it was last read
};
ScreenWatch watch;

// The primary monitor, else the first; false without RandR 1.5 or without a monitor.
bool primaryMonitor(Display* display, ScreenRect& screen) {
  int events = 0, errors = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(display, &events, &errors) || !XRRQueryVersion(display, &major, &minor) ||
      major < 1 || (major == 1 && minor < 5))
    return false;
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  if (!monitors) return false;
  const XRRMonitorInfo* chosen = nullptr;
  for (int i = 0; i < count && !chosen; ++i)
    if (monitors[i].primary) chosen = &monitors[i];
  if (!chosen && count > 0) chosen = &monitors[0];
  if (chosen) screen = {chosen->x, chosen->y, chosen->width, chosen->height};
  XRRFreeMonitors(monitors);
  return chosen && screen.width > 0 && screen.height > 0;
}

// The first desktop's work area; false when the window manager sets none.
bool firstWorkArea(Display* display, ScreenRect& area) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool read =
      XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_WORKAREA", False), 0,
                         4, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data && type == XA_CARDINAL && format == 32 && count >= 4;
  // Xlib hands 32-bit values back as longs.
  if (read) {
    const long* values = reinterpret_cast<const long*>(data);
    area = {values[0], values[1], values[2], values[3]};
  }
  if (data) XFree(data);
  return read && area.width > 0 && area.height > 0;
}

// Reads everything the watch's connection holds, without blocking; true when any of it is a change
// of the screen or the work area.
bool readAll() {
  bool changed = false;
  while (XEventsQueued(watch.display, QueuedAfterReading) > 0) {
    XEvent event;
    XNextEvent(watch.display, &event);
    if (event.type == ConfigureNotify ||
        (event.type == PropertyNotify && event.xproperty.atom == watch.workArea)) {
      changed = true;
    } else if (watch.randrEvents >= 0 && event.type >= watch.randrEvents &&
               event.type <= watch.randrEvents + RRNotify) {
      XRRUpdateConfiguration(&event);
      changed = true;
    }
  }
  return changed;
}

}  // namespace

bool readScreenRoom(Display* display, ScreenRect& screen, ScreenRect& area) {
  if (!display) return false;
  if (!primaryMonitor(display, screen)) {
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &width, &height, &border, &depth))
      return false;
    screen = {0, 0, static_cast<long>(width), static_cast<long>(height)};
  }
  ScreenRect work;
  if (!firstWorkArea(display, work)) {
    area = screen;
    return true;
  }
  // The work area spans every monitor; the window goes on this one.
  const long left = std::max(screen.x, work.x);
  const long top = std::max(screen.y, work.y);
  const long right = std::min(screen.x + screen.width, work.x + work.width);
  const long bottom = std::min(screen.y + screen.height, work.y + work.height);
  area = right > left && bottom > top ? ScreenRect{left, top, right - left, bottom - top} : screen;
  return true;
}

void startScreenWatch(Display* client) {
  stopScreenWatch();
  if (!client) return;
  Display* display = XOpenDisplay(XDisplayString(client));
  if (!display) return;
  watch.display = display;
  watch.workArea = XInternAtom(display, "_NET_WORKAREA", False);
  XSelectInput(display, DefaultRootWindow(display), RootEvents);
  int errors = 0;
  if (XRRQueryExtension(display, &watch.randrEvents, &errors)) {
    XRRSelectInput(display, DefaultRootWindow(display),
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  } else {
    watch.randrEvents = -1;
  }
  XSync(display, False);
  // The client hears the root window's changes too, only to wake whatever waits on its connection;
  // SDL passes over events of windows not its own.
  XWindowAttributes attributes;
  if (XGetWindowAttributes(client, DefaultRootWindow(client), &attributes)) {
    watch.client = client;
    watch.clientMask = attributes.your_event_mask;
    XSelectInput(client, DefaultRootWindow(client), watch.clientMask | RootEvents);
    XFlush(client);
  }
}

void stopScreenWatch() {
  if (watch.client) {
    XSelectInput(watch.client, DefaultRootWindow(watch.client), watch.clientMask);
    XFlush(watch.client);
  }
  if (watch.display) XCloseDisplay(watch.display);
  watch = ScreenWatch{};
}

int screenWatchFd() { return watch.display ? ConnectionNumber(watch.display) : -1; }

void screenWatchReadable() { watch.readable = true; }

bool screenMayHaveChanged() {
  if (!watch.display) return false;
  // Nothing but events reaches this connection after the start, and readAll takes them all: with
  // nothing queued and nothing seen by the event wait there is nothing to read.
  if (!watch.readable && XEventsQueued(watch.display, QueuedAlready) == 0) return false;
  watch.readable = false;
  return readAll();
}

}  // namespace tv
