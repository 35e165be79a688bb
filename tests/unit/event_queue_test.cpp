// The one event queue: order, one event per fetch, merging, eventControl and a window's removal,
// fed by a scripted stand-in for the system's messages.
#include "platform/core/event_queue.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <vector>

#include "platform/events.h"

namespace tv {
namespace {

// The handles only need to differ from each other.
constexpr Handle kDialog = 0x10000;
constexpr Handle kGameWindow = 0x10001;

// Each scripted message is taken by one fetch; handling it may queue an event.
struct Script {
  // An empty optional is a system message that queues no event.
  std::deque<std::optional<QueuedEvent>> messages;
  std::vector<std::int64_t> timeouts;  // the time-out of every call that reached the system
};
// Shared by takeScripted and the tests, and cleared in SetUp.
Script script;

// Stands for one trip to the system: it records the time-out, returns false when the script has
// run dry (a time-out), and otherwise takes one message, queueing its event if it has one.
bool takeScripted(std::int64_t timeoutMs) {
  script.timeouts.push_back(timeoutMs);
  if (script.messages.empty()) return false;
  if (script.messages.front()) queueEvent(*script.messages.front());
  script.messages.pop_front();
  return true;
}

// Every fetch waits up to 16 ms.
std::int64_t fetch() { return nextEventFrom(16, takeScripted); }

class EventQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetEventQueue();
    script = {};
  }
};

TEST_F(EventQueueTest, AMessageReachesTheGameInTheFetchAfterTheOneThatTookIt) {
  // Traced: fetch 1 takes the click (SystemMessage) and fetch 2 returns it. Fetches 3 and 4 take
  // the empty message and the release, and fetch 5 returns the release. Fetch 6 takes the close,
  // fetch 7 returns it, and fetch 8 finds the script empty (NoEvent). Only fetches 1, 3, 4, 6 and
  // 8 reach the system.
  script.messages = {QueuedEvent{ControlEvent, kDialog, 3, 0}, std::nullopt,
                     QueuedEvent{LeftRelease, kGameWindow, 0, 0}, QueuedEvent{CloseRequest, kDialog, 0, 0}};
  const std::vector<std::int64_t> expected = {SystemMessage, ControlEvent,  SystemMessage, SystemMessage,
                                              LeftRelease,   SystemMessage, CloseRequest,  NoEvent};
  std::vector<std::int64_t> kinds;
  for (std::size_t i = 0; i < expected.size(); ++i) kinds.push_back(fetch());
  EXPECT_EQ(kinds, expected);
  // A fetch that found an event waiting did not go to the system.
  EXPECT_EQ(script.timeouts, std::vector<std::int64_t>(5, 16));
}

// Events queued directly are returned without the system; only the final fetch, finding the queue
// empty, reaches it once.
TEST_F(EventQueueTest, WaitingEventsComeOutOldestFirstOnePerFetch) {
  queueEvent({ControlEvent, kDialog, 12, 0});
  queueEvent({RightRelease, kGameWindow, 0, 0});
  queueEvent({ControlEvent, kDialog, 5, 0});
  EXPECT_EQ(fetch(), ControlEvent);
  EXPECT_EQ(eventControl(), 12);
  EXPECT_EQ(fetch(), RightRelease);
  EXPECT_EQ(fetch(), ControlEvent);
  EXPECT_EQ(eventControl(), 5);
  EXPECT_EQ(fetch(), NoEvent);
  EXPECT_EQ(script.timeouts.size(), 1u);
}

// An event merges only when kind, window, control and data all equal the newest waiting event; the
// double click between two releases keeps all three.
TEST_F(EventQueueTest, OnlyAnEventEqualToTheNewestWaitingOneIsMerged) {
  const QueuedEvent click{ControlEvent, kDialog, 4, 0};
  const QueuedEvent release{LeftRelease, kGameWindow, 0, 0};
  struct Case {
    const char* name;
    std::vector<QueuedEvent> queued;
    std::size_t delivered;
  } cases[] = {
      {"identical twice", {click, click}, 1},
      {"identical thrice", {click, click, click}, 1},
      {"double click's two releases apart", {release, {LeftDoubleClick, kGameWindow, 0, 0}, release}, 3},
      {"same kind, other control", {click, {ControlEvent, kDialog, 5, 0}}, 2},
      {"same kind, other window", {release, {LeftRelease, kDialog, 0, 0}}, 2},
      {"same kind, other data", {release, {LeftRelease, kGameWindow, 0, 1}}, 2},
  };
  for (const Case& c : cases) {
    resetEventQueue();
    for (const QueuedEvent& event : c.queued) queueEvent(event);
    std::size_t delivered = 0;
    while (fetch() != NoEvent) ++delivered;
    EXPECT_EQ(delivered, c.delivered) << c.name;
  }
}

// The first click has already left the queue, so the second is queued anew rather than merged.
TEST_F(EventQueueTest, AnEventTakenAlreadyIsNotMergedWith) {
  const QueuedEvent click{ControlEvent, kDialog, 4, 0};
  queueEvent(click);
  EXPECT_EQ(fetch(), ControlEvent);
  queueEvent(click);
  EXPECT_EQ(fetch(), ControlEvent);
}

// eventControl gives the control id for a control event and the window for a close request or
// move; every other kind gives 0, as does control 0.
TEST_F(EventQueueTest, EventControlNamesTheControlOrWindowOfTheLastEventTaken) {
  struct Case {
    QueuedEvent event;
    std::int64_t control;
  } cases[] = {
      {{ControlEvent, kDialog, 7, 0}, 7},        {{CloseRequest, kGameWindow, 0, 0}, kGameWindow},
      {{WindowMoved, kDialog, 0, 0}, kDialog},   {{LeftRelease, kGameWindow, 0, 0}, 0},
      {{RightRelease, kGameWindow, 0, 0}, 0},    {{WindowActivated, kDialog, 0, 0}, 0},
      {{LeftDoubleClick, kGameWindow, 0, 0}, 0}, {{ControlEvent, kDialog, 0, 0}, 0},
  };
  EXPECT_EQ(eventControl(), 0) << "before any event";
  for (const Case& c : cases) {
    queueEvent({ControlEvent, kDialog, 99, 0});  // a different value before each case
    fetch();
    queueEvent(c.event);
    EXPECT_EQ(fetch(), c.event.kind);
    EXPECT_EQ(eventControl(), c.control) << c.event.kind;
  }
}

// A time-out and a message that queued nothing both leave eventControl at 9.
TEST_F(EventQueueTest, FetchesThatTakeNoEventLeaveEventControlAsItWas) {
  queueEvent({ControlEvent, kDialog, 9, 0});
  EXPECT_EQ(fetch(), ControlEvent);
  EXPECT_EQ(fetch(), NoEvent);  // time-out
  EXPECT_EQ(eventControl(), 9);
  script.messages = {std::nullopt};
  EXPECT_EQ(fetch(), SystemMessage);  // a message that queued nothing
  EXPECT_EQ(eventControl(), 9);
}

// All four dialog events go, and the two game window events keep their order.
TEST_F(EventQueueTest, RemovingAWindowsEventsKeepsEveryOtherEventInOrder) {
  queueEvent({ControlEvent, kDialog, 5, 0});
  queueEvent({LeftRelease, kGameWindow, 0, 0});
  queueEvent({ControlEvent, kDialog, 6, 0});
  queueEvent({CloseRequest, kDialog, 0, 0});
  queueEvent({RightRelease, kGameWindow, 0, 0});
  removeWindowEvents(kDialog);
  EXPECT_EQ(fetch(), LeftRelease);
  EXPECT_EQ(fetch(), RightRelease);
  EXPECT_EQ(fetch(), NoEvent);
}

// With the click removed, the first release is the newest waiting event again, so the second
// release merges into it and only one is delivered.
TEST_F(EventQueueTest, AfterARemovalTheNewestRemainingEventIsTheOneMergedWith) {
  const QueuedEvent release{LeftRelease, kGameWindow, 0, 0};
  queueEvent(release);
  queueEvent({ControlEvent, kDialog, 2, 0});
  removeWindowEvents(kDialog);
  queueEvent(release);  // equal to the newest waiting one now, so merged
  EXPECT_EQ(fetch(), LeftRelease);
  EXPECT_EQ(fetch(), NoEvent);
}

}  // namespace
}  // namespace tv
