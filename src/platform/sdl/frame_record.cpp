// The calls of the frame being drawn and those of the frame last sent. A resting board makes the
// very calls of the frame on screen every refresh: kept as plain records, they tell that frame
// from one that shows anything new without drawing either.
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/sdl/shared.h"

namespace tv::sdl {
namespace {

struct FrameRecord {
  // The calls of the frame being drawn, the first `drawn` of them drawn into the back buffer.
  std::vector<DrawCall> frame;
  std::size_t drawn = 0;
  // The calls of the frame last sent; showsLast while the back buffer holds that frame untouched.
  std::vector<DrawCall> sent;
  bool showsLast = false;
};
FrameRecord record;

}  // namespace

void recordDraw(const DrawCall& call) {
  if (screenRenderer()) record.frame.push_back(call);
}

void drawRecorded() {
  while (record.drawn < record.frame.size()) {
    const DrawCall call = record.frame[record.drawn++];
    record.showsLast = false;
    if (call.fills) {
      fillBackBuffer(call.fill);
    } else {
      drawSpriteCall(call);
    }
  }
}

void backBufferTouched() { record.showsLast = false; }

bool frameRepeatsLast() {
  return record.showsLast && !record.frame.empty() && record.frame.front().fills &&
         record.frame == record.sent;
}

void endFrame(bool sent) {
  if (sent) {
    std::swap(record.sent, record.frame);
    record.showsLast = true;
  }
  record.frame.clear();
  record.drawn = 0;
}

void forgetFrames() { record = FrameRecord{}; }

}  // namespace tv::sdl
