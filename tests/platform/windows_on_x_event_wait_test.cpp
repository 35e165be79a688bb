// The real event fetch on a private X server: one system message per call, a full and quiet wait
// when nothing arrives, and work for a quiet moment run between fetches.
#include <gtk/gtk.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/events.h"
#include "platform/sdl/game_window.h"
#include "platform/system.h"
#include "platform/testing/test_hooks.h"
#include "platform/window.h"
#include "windows_on_x_fixture.h"

namespace tv::test {
namespace {

class EventWaitTest : public OnXServerTest {
 protected:
  // What the close box sends: the window manager's WM_DELETE_WINDOW message.
  static void askToClose(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(sender_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(sender_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(sender_, window, False, NoEventMask, &event);
  }
};

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

TEST_F(EventWaitTest, EachCallTakesAtMostOneSystemMessage) {
  const Handle first = makeWindow(0, 0, 160, 310, "First dialog", CloseBox | CentreOnScreen);
  const Handle second = makeWindow(0, 0, 160, 310, "Second dialog", CloseBox | CentreOnScreen);
  ASSERT_NE(first, 0);
  ASSERT_NE(second, 0);
  drainSystemMessages();
  const Window firstX = topLevelTitled("First dialog");
  const Window secondX = topLevelTitled("Second dialog");
  ASSERT_NE(firstX, 0u);
  ASSERT_NE(secondX, 0u);

  // Each call takes one message, and the close request it queues comes out of the call after it:
  // never two close requests from one call, nor one without the call that took its message just
  // before. A message of GTK's own (a late repaint on a loaded machine) may come in between.
  const auto expectOneMessagePerCall = [&] {
    std::vector<Handle> closed;
    std::int64_t previous = NoEvent;
    for (int call = 0; call < 20 && closed.size() < 2; ++call) {
      const std::int64_t event = nextEvent(1000);
      ASSERT_TRUE(event == SystemMessage || event == CloseRequest) << "call " << call << " gave " << event;
      if (event == CloseRequest) {
        EXPECT_EQ(previous, SystemMessage) << "a close request came out of the call that took its message";
        closed.push_back(eventControl());
      }
      previous = event;
    }
    EXPECT_EQ(closed, (std::vector<Handle>{first, second}));
  };
  {
    SCOPED_TRACE("both waiting before the first call");
    askToClose(firstX);
    askToClose(secondX);
    XSync(sender_, False);
    expectOneMessagePerCall();
  }
  drainSystemMessages();
  {
    SCOPED_TRACE("both arriving while the first call waits");
    std::thread sender([&] {
      // Late enough for the call to be waiting; sent earlier, the case above is repeated.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      askToClose(firstX);
      askToClose(secondX);
      XSync(sender_, False);
    });
    expectOneMessagePerCall();
    sender.join();
  }
  disposeWindow(first);
  disposeWindow(second);
  drainSystemMessages();
}

// Whatever is open: a dialog; the game window made ahead and hidden while the player browses, or
// shown, after news on the connections the wait watches for it that is no message of its own (a
// property of the root window changed, which its screen watch hears).
TEST_F(EventWaitTest, AnIdleCallWaitsTheWholeTimeOutWithoutSpinning) {
  useVideoDriver("x11");
  const auto changeARootProperty = [] {
    const long value = 1;
    XChangeProperty(sender_, DefaultRootWindow(sender_), XInternAtom(sender_, "TILVARA_NUDGE", False),
                    XInternAtom(sender_, "CARDINAL", False), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    XSync(sender_, False);
  };
  for (const char* open : {"a dialog", "the game window made ahead", "the game window shown"}) {
    SCOPED_TRACE(open);
    const std::string what = open;
    Handle window = 0;
    if (what == "a dialog") {
      window = makeWindow(0, 0, 160, 310, "Idle dialog", CloseBox | CentreOnScreen);
    } else {
      ASSERT_TRUE(startGraphics());
      prepareWindow(0, 0, 1024, 768, "Idle game", CloseBox | CentreOnScreen);
      window = sdlWindowHandle();
      if (what == "the game window shown")
        window = makeWindow(0, 0, 1024, 768, "Idle game", CloseBox | CentreOnScreen);
    }
    ASSERT_NE(window, 0);
    drainSystemMessages();
    changeARootProperty();

    constexpr int kCalls = 10;
    const double cpuBefore = threadCpuMs();
    double wallMs = 0;
    for (int i = 0; i < kCalls; ++i) {
      const auto start = std::chrono::steady_clock::now();
      EXPECT_EQ(nextEvent(kWaitMs), NoEvent);
      const double callMs =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      EXPECT_GE(callMs, kWaitMs) << "call " << i << " came back before its time-out";
      wallMs += callMs;
    }
    // Waiting means sleeping in the system: a loop that polls again and again would use about as
    // much processor time as it waits.
    EXPECT_LT(threadCpuMs() - cpuBefore, wallMs / 4) << "over " << wallMs << " ms of waiting";
    disposeWindow(window);
    stopGraphics();
    drainSystemMessages();
  }
}

// Work for a quiet moment waits for a window of ours to be drawn (the file dialog's first frame,
// while the player browses), then runs on this thread, one job a fetch, in the order given, and
// never inside the call that hands it over.
TEST_F(EventWaitTest, IdleJobsStartOnceAWindowIsDrawnAndRunOneAFetchInTheirOrder) {
  static std::vector<int> ran;
  static int windowsDrawn = 0;
  static int drawnBeforeFirstJob = -1;
  ran.clear();
  gpointer windowClass = g_type_class_ref(GTK_TYPE_WINDOW);
  const gulong hook = g_signal_add_emission_hook(
      g_signal_lookup("draw", GTK_TYPE_WIDGET), 0,
      [](GSignalInvocationHint*, guint, const GValue* values, gpointer) -> gboolean {
        if (GTK_IS_WINDOW(g_value_get_object(&values[0]))) ++windowsDrawn;
        return TRUE;
      },
      nullptr, nullptr);
  drainSystemMessages();
  windowsDrawn = 0;
  runWhenIdle([] {
    drawnBeforeFirstJob = windowsDrawn;
    ran.push_back(1);
  });
  runWhenIdle([] { ran.push_back(2); });
  EXPECT_TRUE(ran.empty());
  // Quiet fetches with no window drawn run nothing, for longer than any fixed delay would wait.
  for (int i = 0; i < 20; ++i) nextEvent(kWaitMs);
  EXPECT_TRUE(ran.empty());

  ASSERT_NE(makeWindow(0, 0, 160, 310, "Drawn dialog", CloseBox | CentreOnScreen), 0);
  std::vector<std::size_t> runAfterEachFetch;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ran.size() < 2 && std::chrono::steady_clock::now() < deadline) {
    nextEvent(kWaitMs);
    runAfterEachFetch.push_back(ran.size());
  }
  g_signal_remove_emission_hook(g_signal_lookup("draw", GTK_TYPE_WIDGET), hook);
  g_type_class_unref(windowClass);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_GT(drawnBeforeFirstJob, 0) << "a job ran before the window was drawn";
  EXPECT_NE(std::find(runAfterEachFetch.begin(), runAfterEachFetch.end(), 1u), runAfterEachFetch.end());
}

}  // namespace
}  // namespace tv::test
