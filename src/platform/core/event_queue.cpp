// The program's one event queue: first in, first out, one event per fetch, identical newest merged.
#include "platform/core/event_queue.h"

#include <deque>

#include "platform/events.h"

namespace tv {
namespace {

struct QueueState {
  std::deque<QueuedEvent> waiting;
  std::int64_t currentControl = 0;
};
QueueState queue;

bool sameEvent(const QueuedEvent& a, const QueuedEvent& b) {
  return a.kind == b.kind && a.window == b.window && a.control == b.control && a.data == b.data;
}

// Which value eventControl gives for an event: controls name themselves, close and move requests
// name their window, everything else gives 0.
std::int64_t controlOf(const QueuedEvent& event) {
  switch (event.kind) {
    case ControlEvent:
      return event.control;
    case CloseRequest:
    case WindowMoved:
      return event.window;
    default:
      return 0;
  }
}

}  // namespace

void queueEvent(const QueuedEvent& event) {
  if (!queue.waiting.empty() && sameEvent(queue.waiting.back(), event)) return;
  queue.waiting.push_back(event);
}

bool takeQueuedEvent(QueuedEvent& event) {
  if (queue.waiting.empty()) return false;
  event = queue.waiting.front();
  queue.waiting.pop_front();
  queue.currentControl = controlOf(event);
  return true;
}

void removeWindowEvents(Handle window) {
  std::erase_if(queue.waiting, [window](const QueuedEvent& e) { return e.window == window; });
}

void resetEventQueue() {
  queue.waiting.clear();
  queue.currentControl = 0;
}

std::int64_t nextEventFrom(std::int64_t timeoutMs, MessageTaker takeMessage) {
  QueuedEvent event;
  if (takeQueuedEvent(event)) return event.kind;
  return takeMessage(timeoutMs) ? SystemMessage : NoEvent;
}

std::int64_t currentEventControl() { return queue.currentControl; }

}  // namespace tv
