// The calls of the frame being drawn and those of the frame last sent. A resting board makes the
// very calls of the frame on screen every refresh: kept as plain records, they tell that frame
// from one that shows anything new without drawing either. While a frame's calls are those the
// last frame began with, they are only counted against that frame's records, not kept again.
// Calls are drawn through the render path the screen hands over; this file draws nothing itself.
#include "platform/sdl/frame_record.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/sdl/render_path.h"
#include "platform/sdl/sprite_store.h"

namespace tv::sdl {
namespace {

struct FrameRecord {
  // The frame being drawn made `calls` calls, the first `drawn` of them drawn into the back buffer.
  // While `repeating`, they are the first `calls` of `sent`; from its first other call on, `frame`
  // holds them all.
  std::size_t calls = 0;
  std::size_t drawn = 0;
  bool repeating = true;
  std::vector<DrawCall> frame;
  // The calls of the frame last sent; showsLast while the back buffer holds that frame untouched.
  std::vector<DrawCall> sent;
  bool showsLast = false;
};
FrameRecord record;

const DrawCall& callAt(std::size_t index) {
  return record.repeating ? record.sent[index] : record.frame[index];
}

}  // namespace

void recordDraw(const DrawCall& call) {
  if (record.repeating) {
    if (record.calls < record.sent.size() && record.sent[record.calls] == call) {
      ++record.calls;
      return;
    }
    record.frame.assign(record.sent.begin(), record.sent.begin() + static_cast<std::ptrdiff_t>(record.calls));
    record.repeating = false;
  }
  record.frame.push_back(call);
  ++record.calls;
}

void drawRecorded(const RenderPath& path) {
  while (record.drawn < record.calls) {
    const DrawCall call = callAt(record.drawn++);
    record.showsLast = false;
    if (call.fills) {
      path.fill(call.fill);
    } else if (Sprite* sprite = findSprite(call.sprite)) {
      path.drawSprite(*sprite, call);
    }
  }
}

void backBufferTouched() { record.showsLast = false; }

bool frameRepeatsLast() {
  return record.showsLast && record.repeating && record.calls > 0 && record.calls == record.sent.size() &&
         record.sent.front().fills;
}

void endFrame(bool sent) {
  if (sent) {
    // A frame that made only the first of the last frame's calls is those calls.
    if (record.repeating) {
      record.sent.resize(record.calls);
    } else {
      std::swap(record.sent, record.frame);
    }
    record.showsLast = true;
  }
  record.frame.clear();
  record.calls = 0;
  record.drawn = 0;
  record.repeating = true;
}

void forgetFrames() { record = FrameRecord{}; }

}  // namespace tv::sdl
