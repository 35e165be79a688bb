// The calls of the frame being drawn and those of the frame last sent. A resting board makes the
// very calls of the frame on screen every refresh: kept as plain records, they tell that frame
// from one that shows anything new without drawing either. While a frame's calls are those the
// last frame began with, they are only counted against that frame's records, not kept again.
// Calls are drawn through the render path the screen hands over; this file draws nothing itself.
#include "platform/sdl/frame_record.h"

#include <algorithm>
#include <cmath>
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

// The rectangle a sprite's call covers, turned about its centre, with a pixel to spare on each side
// for a rasteriser's rounding.
SDL_Rect footprint(const DrawCall& call) {
  const double halfWidth = static_cast<double>(call.width) / 2;
  const double halfHeight = static_cast<double>(call.height) / 2;
  const double centreX = static_cast<double>(call.x) + halfWidth;
  const double centreY = static_cast<double>(call.y) + halfHeight;
  const double reachX = std::abs(halfWidth * call.cosine) + std::abs(halfHeight * call.sine);
  const double reachY = std::abs(halfWidth * call.sine) + std::abs(halfHeight * call.cosine);
  const auto left = static_cast<int>(std::floor(centreX - reachX)) - 1;
  const auto top = static_cast<int>(std::floor(centreY - reachY)) - 1;
  return {left, top, static_cast<int>(std::ceil(centreX + reachX)) + 1 - left,
          static_cast<int>(std::ceil(centreY + reachY)) + 1 - top};
}

}  // namespace

bool changedArea(SDL_Rect& area) {
  if (!record.showsLast || record.drawn != 0 || record.calls == 0 || record.sent.empty()) return false;
  const DrawCall& first = callAt(0);
  if (!first.fills || !(record.sent.front() == first)) return false;
  area = {0, 0, 0, 0};
  const std::size_t longer = std::max(record.calls, record.sent.size());
  for (std::size_t i = 1; i < longer; ++i) {
    const bool inNew = i < record.calls;
    const bool inOld = i < record.sent.size();
    if (inNew && inOld && callAt(i) == record.sent[i]) continue;
    const DrawCall* both[] = {inNew ? &callAt(i) : nullptr, inOld ? &record.sent[i] : nullptr};
    for (const DrawCall* call : both) {
      if (call == nullptr) continue;
      if (call->fills) return false;
      const SDL_Rect covered = footprint(*call);
      if (SDL_RectEmpty(&area)) {
        area = covered;
      } else {
        SDL_UnionRect(&area, &covered, &area);
      }
    }
  }
  return !SDL_RectEmpty(&area);
}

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
