// Top-level windows: GTK windows for the dialogs, the SDL game window through sdl/game_window.h; exact
// client sizes, frame hints the window manager reads, centring, and the events their frames report.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/event_queue.h"
#include "platform/events.h"
#include "platform/gtk/shared.h"
#include "platform/sdl/game_window.h"
#include "platform/testing/test_hooks.h"
#include "platform/text.h"
#include "platform/window.h"
#include "platform/x11/window_manager.h"

namespace tv {
namespace {

struct Rect {
  std::int64_t x = 0, y = 0, width = 0, height = 0;
};

// How a dialog was centred, kept until it is shown: the frame it was centred with may not be the
// one it gets.
struct Centring {
  std::int64_t style = 0;
  std::optional<Rect> active;
  FrameExtents assumed;
};

struct DialogWindow {
  GtkWidget* window = nullptr;
  GtkWidget* layout = nullptr;
  std::int64_t width = 0;  // of the client area, grown with the text
  std::int64_t height = 0;
  std::int64_t baseWidth = 0;  // as the dialog asked, at 96 dpi
  double textScale = 1;        // what the controls' rectangles are scaled by
  double widthScale = 1;       // what their left and right edges are scaled by: more for longer words
  bool placed = false;         // a frame position has been seen, so the next different one is a move
  gint x = 0;
  gint y = 0;
  gint frameWidth = 0;  // the size the last configure event gave, so that a change is a resize
  gint frameHeight = 0;
  std::optional<Centring> centring;  // until the window is first shown
};

void centreWithRealFrame(GtkWidget* widget, Handle handle);

struct DialogWindows {
  std::map<Handle, DialogWindow> dialogs;
  // Far above every control id, so the dialogs can tell a window from a control by value alone.
  Handle nextHandle = 0x10000;
  Handle current = 0;
  std::map<std::int64_t, FrameExtents> extentsByStyle;  // the window manager's last answer per style
  std::vector<Handle> toShow;  // made, and shown once the program next waits for events
};
DialogWindows state;

bool waitsToShow(Handle window) {
  return std::find(state.toShow.begin(), state.toShow.end(), window) != state.toShow.end();
}

gpointer handleData(Handle handle) { return reinterpret_cast<gpointer>(static_cast<std::intptr_t>(handle)); }
Handle handleOf(gpointer data) { return static_cast<Handle>(reinterpret_cast<std::intptr_t>(data)); }

gboolean onDelete(GtkWidget*, GdkEvent*, gpointer data) {
  queueEvent({CloseRequest, handleOf(data), 0, 0});
  return TRUE;  // the program decides whether the window goes
}

// Tracks the frame's position from the moment the window is on the screen; every later change of
// it is a move. The window manager's own placement while mapping is not one.
void trackPosition(GtkWidget* widget, gpointer data, bool mapping) {
  auto it = state.dialogs.find(handleOf(data));
  if (it == state.dialogs.end()) return;
  gint x = 0;
  gint y = 0;
  gdk_window_get_root_origin(gtk_widget_get_window(widget), &x, &y);
  DialogWindow& dialog = it->second;
  if (!mapping && dialog.placed && (x != dialog.x || y != dialog.y))
    queueEvent({WindowMoved, it->first, 0, 0});
  dialog.placed = dialog.placed || mapping;
  dialog.x = x;
  dialog.y = y;
}

gboolean onMap(GtkWidget* widget, GdkEvent*, gpointer data) {
  centreWithRealFrame(widget, handleOf(data));
  trackPosition(widget, data, true);
  return FALSE;
}

gboolean onConfigure(GtkWidget* widget, GdkEventConfigure* event, gpointer data) {
  trackPosition(widget, data, false);
  auto it = state.dialogs.find(handleOf(data));
  if (it != state.dialogs.end() && it->second.placed &&
      (event->width != it->second.frameWidth || event->height != it->second.frameHeight) &&
      it->second.frameWidth != 0)
    queueEvent({WindowResized, it->first, 0, 0});
  if (it != state.dialogs.end()) {
    it->second.frameWidth = event->width;
    it->second.frameHeight = event->height;
  }
  return FALSE;
}

gboolean onFocusIn(GtkWidget*, GdkEventFocus*, gpointer data) {
  queueEvent({WindowActivated, handleOf(data), 0, 0});
  return FALSE;
}

gboolean onFocusOut(GtkWidget*, GdkEventFocus*, gpointer data) {
  queueEvent({WindowDeactivated, handleOf(data), 0, 0});
  return FALSE;
}

gboolean onDraw(GtkWidget*, cairo_t*, gpointer data) {
  queueEvent({WindowRedrawn, handleOf(data), 0, 0});
  return FALSE;
}

gboolean onButtonPress(GtkWidget* layout, GdkEventButton* event, gpointer data) {
  if (event->window != gtk_layout_get_bin_window(GTK_LAYOUT(layout))) return FALSE;
  if (event->type == GDK_2BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY)
    queueEvent({LeftDoubleClick, handleOf(data), 0, 0});
  return FALSE;
}

gboolean onButtonRelease(GtkWidget* layout, GdkEventButton* event, gpointer data) {
  auto it = state.dialogs.find(handleOf(data));
  if (it == state.dialogs.end()) return FALSE;
  // Releases on a button or check box belong to that control, not to the window; and the implicit
  // grab delivers releases from anywhere, of which only those over the client area count.
  if (event->window != gtk_layout_get_bin_window(GTK_LAYOUT(layout))) return FALSE;
  const DialogWindow& dialog = it->second;
  if (event->x < 0 || event->y < 0 || event->x >= dialog.width || event->y >= dialog.height) return FALSE;
  if (event->button == GDK_BUTTON_PRIMARY) queueEvent({LeftRelease, it->first, 0, 0});
  if (event->button == GDK_BUTTON_SECONDARY) queueEvent({RightRelease, it->first, 0, 0});
  return FALSE;
}

// The frame the window manager will put around this realized, still unmapped window. Asking before
// the window is shown lets it appear at its centred place at once instead of jumping there.
FrameExtents askFrameExtents(GtkWidget* window, std::int64_t style) {
  const FrameExtents known = state.extentsByStyle[style];
  GdkWindow* gdkWindow = gtk_widget_get_window(window);
  if (!GDK_IS_X11_WINDOW(gdkWindow)) return known;
  GdkScreen* screen = gdk_window_get_screen(gdkWindow);
  if (!gdk_x11_screen_supports_net_wm_hint(screen,
                                           gdk_atom_intern_static_string("_NET_REQUEST_FRAME_EXTENTS")))
    return known;

  FrameExtents extents;
  if (!waitForFrameExtents(GDK_WINDOW_XDISPLAY(gdkWindow), GDK_WINDOW_XID(gdkWindow), extents, true))
    return known;
  // The window manager answers in device pixels; windows are placed in GTK's logical ones.
  const long scale = std::max(1, gdk_window_get_scale_factor(gdkWindow));
  extents = {extents.left / scale, extents.right / scale, extents.top / scale, extents.bottom / scale};
  state.extentsByStyle[style] = extents;
  return extents;
}

GdkMonitor* primaryMonitor() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return nullptr;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  return monitor != nullptr ? monitor : gdk_display_get_monitor(display, 0);
}

// In logical pixels, as every GTK window is placed.
Rect primaryScreen() {
  GdkMonitor* monitor = primaryMonitor();
  if (monitor == nullptr) return {};
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  return {area.x, area.y, area.width, area.height};
}

// The outer frame of whichever of the program's windows has the keyboard focus.
std::optional<Rect> activeFrame() {
  if (GtkWindow* active = activeGtkWindow()) {
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(active)), &frame);
    return Rect{frame.x, frame.y, frame.width, frame.height};
  }
  const Handle game = sdlWindowHandle();
  Rect frame;
  if (game != 0 && sdlWindowActive(game) && sdlWindowFrame(game, frame.x, frame.y, frame.width, frame.height))
    return frame;
  return std::nullopt;
}

// Where the outer frame's top-left corner goes for the style.
void framePosition(std::int64_t style, const std::optional<Rect>& active, std::int64_t outerWidth,
                   std::int64_t outerHeight, std::int64_t& x, std::int64_t& y) {
  if ((style & CentreOnActiveWindow) && active) {
    x = std::max<std::int64_t>(0, active->x + (active->width - outerWidth) / 2);
    y = std::max<std::int64_t>(0, active->y + (active->height - outerHeight) / 2);
  } else if (style & (CentreOnScreen | CentreOnActiveWindow)) {
    // With none of the program's windows active, the screen's centre is as good a place as any.
    const Rect screen = primaryScreen();
    x = centredStart(screen.x, screen.width, outerWidth);
    y = centredStart(screen.y, screen.height, outerHeight);
  }
}

// A window manager that cannot tell a frame before the window is shown (KWin) gives it only now;
// where it differs from the one assumed, the window is centred again with it, and the next window
// of the style knows it beforehand.
void centreWithRealFrame(GtkWidget* widget, Handle handle) {
  auto dialog = state.dialogs.find(handle);
  if (dialog == state.dialogs.end() || !dialog->second.centring) return;
  const Centring centring = *dialog->second.centring;
  dialog->second.centring.reset();
  GdkWindow* gdkWindow = gtk_widget_get_window(widget);
  FrameExtents real;
  if (!(centring.style & (CentreOnScreen | CentreOnActiveWindow)) || !GDK_IS_X11_WINDOW(gdkWindow) ||
      !waitForFrameExtents(GDK_WINDOW_XDISPLAY(gdkWindow), GDK_WINDOW_XID(gdkWindow), real, false))
    return;
  const long scale = std::max(1, gdk_window_get_scale_factor(gdkWindow));
  real = {real.left / scale, real.right / scale, real.top / scale, real.bottom / scale};
  state.extentsByStyle[centring.style] = real;
  const FrameExtents& was = centring.assumed;
  if (real.left == was.left && real.right == was.right && real.top == was.top && real.bottom == was.bottom)
    return;
  std::int64_t x = 0;
  std::int64_t y = 0;
  framePosition(centring.style, centring.active, dialog->second.width + real.left + real.right,
                dialog->second.height + real.top + real.bottom, x, y);
  gtk_window_move(GTK_WINDOW(widget), static_cast<gint>(x), static_cast<gint>(y));
}

// The frame's boxes as the game window has them, and the fixed size.
void setFrameHints(GdkWindow* window, std::int64_t width, std::int64_t height, std::int64_t style) {
  setFrameStyle(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window), (style & CloseBox) != 0);
  // GTK sets these itself while showing, but the window manager must see them when it is asked
  // for the frame, which is earlier.
  GdkGeometry size{};
  size.min_width = size.max_width = static_cast<gint>(width);
  size.min_height = size.max_height = static_cast<gint>(height);
  gdk_window_set_geometry_hints(window, &size, GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

// GTK sends its requests when its main loop next runs; while the game window's messages keep the
// loop busy that can be a while, so a window shown or destroyed must not wait for it.
void flushRequests() {
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
}

// The X server time of the player's latest input in any of the program's windows: the later of
// what GTK saw and what the game window saw, whose clicks reach SDL, not GTK.
guint32 latestUserTime(GdkWindow* window) {
  guint32 time = gdk_x11_display_get_user_time(gdk_window_get_display(window));
  std::uint64_t game = 0;
  std::uint32_t gameTime = 0;
  if (sdlX11Window(game, gameTime) && gameTime != 0 && (time == 0 || serverTimeIsLater(gameTime, time)))
    time = gameTime;
  return time;
}

}  // namespace

std::int64_t desktopScale() {
  GdkMonitor* monitor = gtkStarted() ? primaryMonitor() : nullptr;
  return monitor != nullptr ? std::max(1, gdk_monitor_get_scale_factor(monitor)) : 1;
}

Handle newWindowHandle() { return state.nextHandle++; }

void holdControlsIn(Handle window) { state.current = window; }

guint32 prepareToShow(GtkWidget* window) {
  gtk_widget_realize(window);
  GdkWindow* gdkWindow = gtk_widget_get_window(window);
  if (!GDK_IS_X11_WINDOW(gdkWindow)) return GDK_CURRENT_TIME;
  std::uint64_t game = 0;
  std::uint32_t gameTime = 0;
  if (sdlX11Window(game, gameTime))
    XSetTransientForHint(GDK_WINDOW_XDISPLAY(gdkWindow), GDK_WINDOW_XID(gdkWindow),
                         static_cast<Window>(game));
  const guint32 time = latestUserTime(gdkWindow);
  if (time != GDK_CURRENT_TIME) gdk_x11_window_set_user_time(gdkWindow, time);
  return time;
}

Handle makeWindow(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                  const std::string& title, std::int64_t style) {
  if (width <= 0 || height <= 0 || width > G_MAXSHORT || height > G_MAXSHORT) return 0;
  if (gameWindowWanted(x, y, width, height, title, style))
    return makeGameWindow(x, y, width, height, title, style);
  if (!gtkStarted()) return 0;
  // A dialog is laid out for text at 96 dpi; at a larger text size it grows with the text.
  const double textScale = dialogTextScale();
  const std::int64_t baseWidth = width;
  width = scaledToText(width, textScale);
  height = scaledToText(height, textScale);
  if (width > G_MAXSHORT || height > G_MAXSHORT) return 0;

  const std::optional<Rect> active = activeFrame();
  const Handle handle = state.nextHandle++;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), translated(title.c_str()));
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_window_set_deletable(GTK_WINDOW(window), (style & CloseBox) != 0);

  // A layout has exactly the size asked of it whatever its children need, and clips those that
  // reach past its edge, so the client area never grows to fit a control.
  GtkWidget* layout = gtk_layout_new(nullptr, nullptr);
  gtk_widget_set_size_request(layout, static_cast<gint>(width), static_cast<gint>(height));
  gtk_widget_add_events(layout, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
  gtk_container_add(GTK_CONTAINER(window), layout);
  gtk_widget_show(layout);

  g_signal_connect(window, "delete-event", G_CALLBACK(onDelete), handleData(handle));
  g_signal_connect(window, "map-event", G_CALLBACK(onMap), handleData(handle));
  g_signal_connect(window, "configure-event", G_CALLBACK(onConfigure), handleData(handle));
  g_signal_connect(window, "focus-in-event", G_CALLBACK(onFocusIn), handleData(handle));
  g_signal_connect(window, "focus-out-event", G_CALLBACK(onFocusOut), handleData(handle));
  g_signal_connect(window, "draw", G_CALLBACK(onDraw), handleData(handle));
  startIdleJobsOnceDrawn(window);
  g_signal_connect(layout, "button-press-event", G_CALLBACK(onButtonPress), handleData(handle));
  g_signal_connect(layout, "button-release-event", G_CALLBACK(onButtonRelease), handleData(handle));

  gtk_widget_realize(window);
  setFrameHints(gtk_widget_get_window(window), width, height, style);
  const FrameExtents frame = askFrameExtents(window, style);
  framePosition(style, active, width + frame.left + frame.right, height + frame.top + frame.bottom, x, y);
  gtk_window_move(GTK_WINDOW(window), static_cast<gint>(x), static_cast<gint>(y));

  state.dialogs[handle] = DialogWindow{.window = window,
                                       .layout = layout,
                                       .width = width,
                                       .height = height,
                                       .baseWidth = baseWidth,
                                       .textScale = textScale,
                                       .widthScale = textScale,
                                       .centring = Centring{style, active, frame}};
  state.current = handle;
  // The caller fills the window with its controls next; it is shown whole, when the program next
  // waits for events. Mapped empty and filled afterwards, its later frames sometimes never reached
  // the screen under mutter, though the window itself held them.
  state.toShow.push_back(handle);
  return handle;
}

void showWaitingWindows() {
  if (state.toShow.empty()) return;
  const std::vector<Handle> waiting = std::exchange(state.toShow, {});
  for (const Handle handle : waiting) {
    auto it = state.dialogs.find(handle);
    if (it == state.dialogs.end()) continue;
    GtkWidget* window = it->second.window;
    const guint32 time = prepareToShow(window);
    gtk_widget_show(window);
    gtk_window_present_with_time(GTK_WINDOW(window), time);
  }
  flushRequests();
}

void disposeWindow(Handle window) {
  if (sdlOwnsWindow(window)) {
    sdlDisposeWindow(window);
  } else if (auto it = state.dialogs.find(window); it != state.dialogs.end()) {
    forgetControlsOf(window);
    GtkWidget* widget = it->second.window;
    state.dialogs.erase(it);
    gtk_widget_destroy(widget);
    flushRequests();
  } else {
    return;
  }
  if (state.current == window) state.current = 0;
  removeWindowEvents(window);
}

void setAccessibleName(Handle window, const std::string& name) {
  auto it = state.dialogs.find(window);
  if (it == state.dialogs.end()) return;
  if (AtkObject* accessible = gtk_widget_get_accessible(it->second.window))
    atk_object_set_name(accessible, translated(name.c_str()));
}

void focusWindow(Handle window) {
  if (sdlOwnsWindow(window)) {
    sdlFocusWindow(window);
  } else if (auto it = state.dialogs.find(window); it != state.dialogs.end() && !waitsToShow(window)) {
    // A window still waiting to be shown is presented as it is shown.
    GtkWidget* widget = it->second.window;
    gtk_window_present_with_time(GTK_WINDOW(widget), latestUserTime(gtk_widget_get_window(widget)));
  }
}

void stopWindows() {
  while (!state.dialogs.empty()) disposeWindow(state.dialogs.begin()->first);
  if (const Handle game = sdlWindowHandle(); game != 0) disposeWindow(game);
  state.current = 0;
}

bool controlRoom(ControlRoom& room) { return dialogRoom(state.current, room); }

bool dialogRoom(Handle window, ControlRoom& room) {
  auto it = state.dialogs.find(window);
  if (it == state.dialogs.end()) return false;
  const DialogWindow& dialog = it->second;
  room = {dialog.layout,
          it->first,
          dialog.textScale,
          dialog.widthScale,
          dialog.width,
          dialog.baseWidth,
          gtk_widget_get_direction(dialog.window) == GTK_TEXT_DIR_RTL};
  return true;
}

void widenDialog(Handle window, double widthScale) {
  auto it = state.dialogs.find(window);
  if (it == state.dialogs.end() || widthScale <= it->second.widthScale) return;
  DialogWindow& dialog = it->second;
  const std::int64_t width = scaledToText(dialog.baseWidth, widthScale);
  if (width > G_MAXSHORT) return;
  const std::int64_t grown = width - dialog.width;
  dialog.widthScale = widthScale;
  dialog.width = width;
  GdkWindow* gdkWindow = gtk_widget_get_window(dialog.window);
  gtk_widget_set_size_request(dialog.layout, static_cast<gint>(width), static_cast<gint>(dialog.height));
  if (gdkWindow != nullptr) {
    GdkGeometry size{};
    size.min_width = size.max_width = static_cast<gint>(width);
    size.min_height = size.max_height = static_cast<gint>(dialog.height);
    gdk_window_set_geometry_hints(gdkWindow, &size, GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
  }
  gtk_window_resize(GTK_WINDOW(dialog.window), static_cast<gint>(width), static_cast<gint>(dialog.height));
  // It stays centred where it was centred: half the growth goes to each side.
  if (dialog.centring) {
    const FrameExtents& frame = dialog.centring->assumed;
    std::int64_t x = 0, y = 0;
    framePosition(dialog.centring->style, dialog.centring->active, width + frame.left + frame.right,
                  dialog.height + frame.top + frame.bottom, x, y);
    gtk_window_move(GTK_WINDOW(dialog.window), static_cast<gint>(x), static_cast<gint>(y));
  } else if (dialog.placed) {
    gint x = 0, y = 0;
    gtk_window_get_position(GTK_WINDOW(dialog.window), &x, &y);
    gtk_window_move(GTK_WINDOW(dialog.window), static_cast<gint>(std::max<std::int64_t>(0, x - grown / 2)),
                    y);
  }
  flushRequests();
}

bool dialogClientSize(Handle window, std::int64_t& width, std::int64_t& height) {
  auto it = state.dialogs.find(window);
  if (it == state.dialogs.end()) return false;
  width = gtk_widget_get_allocated_width(it->second.layout);
  height = gtk_widget_get_allocated_height(it->second.layout);
  return true;
}

GtkWindow* activeGtkWindow() {
  for (const auto& [handle, dialog] : state.dialogs)
    if (gtk_window_is_active(GTK_WINDOW(dialog.window))) return GTK_WINDOW(dialog.window);
  return nullptr;
}

}  // namespace tv
