// The one event fetch of the program: GTK's windows and the SDL game window served together on the
// one thread, one system message per call, waiting without spinning.
#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/core/event_queue.h"
#include "platform/events.h"
#include "platform/gtk/shared.h"
#include "platform/sdl/game_window.h"

namespace tv {
namespace {

// Polls fds (GTK's, or none) together with the game window's connections, which are added after
// them; returns which of those connections were found readable.
std::array<bool, 3> pollWithGameWindow(std::vector<GPollFD>& fds, const GameWindowFds& gameWindow,
                                       gint timeoutMs) {
  const std::size_t first = fds.size();
  for (const int fd : gameWindow) fds.push_back(GPollFD{fd, G_IO_IN | G_IO_HUP | G_IO_ERR, 0});
  std::array<bool, 3> readable{};
  if (g_poll(fds.data(), static_cast<guint>(fds.size()), timeoutMs) <= 0) return readable;
  for (std::size_t i = 0; i < readable.size(); ++i)
    readable[i] = gameWindow[i] >= 0 && fds[first + i].revents != 0;
  return readable;
}

// One manual main-loop iteration that also watches the game window's connections: GTK's sources
// are polled together with those descriptors, so both wake the wait without a source of our own
// (adding or removing a watched descriptor wakes the loop at once, which would make it spin).
// Returns whether a GTK source ran; readable tells which of the game window's descriptors were.
bool waitOnce(GMainContext* context, const GameWindowFds& gameWindow, gint timeoutMs,
              std::array<bool, 3>& readable) {
  readable = {};
  if (!g_main_context_acquire(context)) return false;
  gint maxPriority = 0;
  g_main_context_prepare(context, &maxPriority);
  std::vector<GPollFD> fds(8);
  gint gtkTimeout = -1;
  gint count = 0;
  while ((count = g_main_context_query(context, maxPriority, &gtkTimeout, fds.data(),
                                       static_cast<gint>(fds.size()))) > static_cast<gint>(fds.size()))
    fds.resize(static_cast<std::size_t>(count));
  fds.resize(static_cast<std::size_t>(count));
  const gint wait = gtkTimeout < 0 ? timeoutMs : std::min(gtkTimeout, timeoutMs);
  readable = pollWithGameWindow(fds, gameWindow, wait);
  const bool ready = g_main_context_check(context, maxPriority, fds.data(), count);
  if (ready) g_main_context_dispatch(context);
  g_main_context_release(context);
  return ready;
}

// A look at the game window's connections without waiting, for a fetch that does not wait.
bool gameWindowReadableNow() {
  const GameWindowFds gameWindow = sdlConnectionFds();
  if (gameWindow[0] < 0) return false;
  std::vector<GPollFD> fds;
  return sdlConnectionsReadable(pollWithGameWindow(fds, gameWindow, 0));
}

// Jobs for a quiet moment, and the source that runs them at GLib's lowest priority, one at a time,
// after every event, redraw and GTK timer that is due, so that a dialog is drawn and answers first.
// The source starts with the first frame drawn in a window of ours after the jobs were given (the
// file dialog's, while the player browses): not a guess at how long the window manager takes;
// before that frame the jobs would hold up the window's first drawing, after it they cost nothing.
struct IdleJobs {
  std::deque<void (*)()> waiting;
  guint source = 0;
};
IdleJobs idle;

gboolean runOneIdleJob(gpointer) {
  // What the windows drew reaches the X server before a job holds this thread.
  gdk_display_flush(gdk_display_get_default());
  if (!idle.waiting.empty()) {
    void (*job)() = idle.waiting.front();
    idle.waiting.pop_front();
    job();
  }
  if (!idle.waiting.empty()) return G_SOURCE_CONTINUE;
  idle.source = 0;
  return G_SOURCE_REMOVE;
}

gboolean startIdleJobsOnDraw(GtkWidget* window, cairo_t*, gpointer) {
  g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(startIdleJobsOnDraw), nullptr);
  if (idle.source == 0 && !idle.waiting.empty())
    idle.source = g_idle_add_full(G_PRIORITY_LOW, runOneIdleJob, nullptr, nullptr);
  return FALSE;
}

}  // namespace

void runWhenIdle(void (*job)()) {
  if (job == nullptr || !gtkStarted()) return;
  idle.waiting.push_back(job);
}

// GTK's "draw" of a top-level window comes with each frame it puts on the screen (GTK draws only
// windows that are shown); connected after the window's own handlers, it runs once the frame is
// drawn. (An emission hook on "draw" would miss windows without a handler of their own: GLib's
// fast path for those runs no hooks.)
void startIdleJobsOnceDrawn(GtkWidget* window) {
  if (window != nullptr) g_signal_connect_after(window, "draw", G_CALLBACK(startIdleJobsOnDraw), nullptr);
}

// At most one system message per call: the game window's first, else one GTK dispatch, else a wait
// for whichever comes first, up to the time-out.
bool takeOneSystemMessage(std::int64_t timeoutMs) {
  showWaitingWindows();
  if (sdlTakeOneMessage()) return true;
  if (!gtkStarted()) return false;
  GMainContext* context = g_main_context_default();
  // A wait serves a GTK source that is ready at once, as this would: asked first, it would poll
  // every connection twice a frame.
  if (timeoutMs <= 0) {
    if (gameWindowReadableNow() && sdlTakeOneMessage()) return true;
    return g_main_context_pending(context) && g_main_context_iteration(context, FALSE);
  }

  const gint64 deadline = g_get_monotonic_time() + timeoutMs * G_TIME_SPAN_MILLISECOND;
  for (gint64 now = g_get_monotonic_time(); now < deadline; now = g_get_monotonic_time()) {
    std::array<bool, 3> readable{};
    const gint remainingMs =
        static_cast<gint>((deadline - now + G_TIME_SPAN_MILLISECOND - 1) / G_TIME_SPAN_MILLISECOND);
    const bool gtkRan = waitOnce(context, sdlConnectionFds(), remainingMs, readable);
    // What the poll found on the game window's connections is noted whatever GTK did: a GTK source
    // ready every frame would otherwise keep the pointer's news from the game for as long.
    const bool gameWindowNews = sdlConnectionsReadable(readable);
    if (gtkRan) return true;
    // The connections can wake us for traffic that is no message of the window's (the pointer's
    // motion elsewhere, which the watch has read by now); keep waiting then.
    if (gameWindowNews && sdlTakeOneMessage()) return true;
  }
  return false;
}

std::int64_t nextEvent(std::int64_t timeoutMs) { return nextEventFrom(timeoutMs, takeOneSystemMessage); }

std::int64_t eventControl() { return currentEventControl(); }

}  // namespace tv
