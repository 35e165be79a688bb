// The program's one event queue, fed by every window's handling and read by nextEvent.
#pragma once
#include <cstdint>

#include "platform/handles.h"

namespace tv {

struct QueuedEvent {
  std::int64_t kind = 0;
  Handle window = 0;
  std::int64_t control = 0;
  std::int64_t data = 0;
};

// Appends the event unless it equals the newest one still waiting.
void queueEvent(const QueuedEvent& event);

// Takes the oldest waiting event into event and makes it the current one for eventControl;
// false when the queue is empty (the current event then stays as it was).
bool takeQueuedEvent(QueuedEvent& event);

// Removes every waiting event of the window.
void removeWindowEvents(Handle window);

// Empties the queue and forgets the current event.
void resetEventQueue();

// Takes at most one system message, waiting up to timeoutMs for one; true when one was taken.
using MessageTaker = bool (*)(std::int64_t timeoutMs);

// The queue's half of nextEvent: the oldest waiting event's kind, else SystemMessage when
// takeMessage took one message, else NoEvent.
std::int64_t nextEventFrom(std::int64_t timeoutMs, MessageTaker takeMessage);

// eventControl's value: the control or window of the last event taken from the queue.
std::int64_t currentEventControl();

}  // namespace tv
