// The test platform behind every platform header, picked at link time instead of the real one.
#include "fake/fake_platform.h"

#include <cstdio>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/core/event_queue.h"
#include "platform/drawing.h"
#include "platform/events.h"
#include "platform/file_dialog.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/sprites.h"
#include "platform/system.h"
#include "platform/testing/test_hooks.h"
#include "platform/text.h"
#include "platform/window.h"
#include "shell/game_constants.h"
#include "shell/game_state.h"

namespace tv {
namespace fake {

// Created on first use and kept for the whole process; reset assigns new contents instead of
// replacing the object, so references to it taken earlier stay valid.
State& state() {
  static State s;
  return s;
}

// Clears the scripted state, the shared event queue and the game record together, so each test
// starts with no calls, no messages and no tiles.
void reset() {
  state() = State{};
  resetEventQueue();
  resetGameState();
}

// Calls come back in the order they were recorded.
std::vector<Call> callsOf(const std::string& op) {
  std::vector<Call> out;
  for (const Call& c : state().calls)
    if (c.op == op) out.push_back(c);
  return out;
}

// The sound handle is the first argument of each playWave call.
std::vector<Handle> soundsPlayed() {
  std::vector<Handle> out;
  for (const Call& c : callsOf("playWave")) out.push_back(c.args[0]);
  return out;
}

namespace {

void record(const std::string& op, std::vector<std::int64_t> args = {}, const std::string& text = "") {
  state().calls.push_back(Call{op, std::move(args), text});
}

// Post-increment, so each handle is the counter's value before the step and no two are equal.
Handle newHandle() { return state().nextHandle++; }

// A countdown of sprites still allowed. 0 refuses every one, and a negative count never fails. A
// positive count lets that many through: 2 lets two succeed and then fails the third.
bool spriteMayBeMade() {
  State& s = state();
  if (s.spritesBeforeFailure == 0) return false;
  if (s.spritesBeforeFailure > 0) --s.spritesBeforeFailure;
  return true;
}

// Takes one scripted message per call and returns true even when it queues no event. EscapePress
// only marks Escape as held, and readKeyboard copies that into the snapshot isKeyDown reads.
// IdleMoment runs the oldest job from runWhenIdle, if there is one. A ControlEvent on a check box
// flips its tick before the event is queued. Kind 0, EscapePress and IdleMoment never reach the
// event queue.
bool takeMessage(std::int64_t timeoutMs) {
  record("takeMessage", {timeoutMs});
  State& s = state();
  if (s.messages.empty()) return false;
  Message m = s.messages.front();
  s.messages.pop_front();
  if (m.kind == EscapePress) s.escapeDown = true;
  if (m.kind == IdleMoment && !s.idleJobs.empty()) {
    void (*job)() = s.idleJobs.front();
    s.idleJobs.erase(s.idleJobs.begin());
    job();
  }
  if (m.kind == ControlEvent) {
    auto it = s.controls.find(m.control);
    if (it != s.controls.end() && it->second.kind == "checkBox") it->second.checked ^= 1;
  }
  if (m.kind != 0 && m.kind != EscapePress && m.kind != IdleMoment)
    queueEvent(QueuedEvent{m.kind, m.window, m.control, 0});
  return true;
}

std::int64_t addControl(const std::string& kind, std::int64_t id, std::int64_t x, std::int64_t y,
                        std::int64_t w, std::int64_t h, const std::string& text, std::int64_t flags) {
  // A control added under an id already in use replaces the old one; the control belongs to the
  // window made last.
  record(kind, {id, x, y, w, h, flags}, text);
  state().controls[id] = Control{kind, text, x, y, w, h, flags, 0, state().currentWindow};
  return 1;
}

}  // namespace
}  // namespace fake

using fake::record;
using fake::state;
using fake::State;

// System.
bool startPlatform() {
  record("startPlatform");
  return state().platformWorks;
}
std::string displayShortcoming() { return state().displayShortcoming; }
void stopWindows() { record("stopWindows"); }
void stopImages() { record("stopImages"); }
// The text also goes to standard error, where a death test can read it after the process has
// ended.
void showErrorMessage(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  state().messagesShown.push_back(text);
  record("showErrorMessage", {}, text);
}
bool isFolder(const std::string& path) {
  record("isFolder", {}, path);
  for (const std::string& folder : state().folders)
    if (folder == path) return true;
  return false;
}
std::string installedDataFolder() { return state().dataFolder; }
void startTranslations() { record("startTranslations"); }
// An English text with no translation comes back as given; a translated one points into the map's
// string.
const char* translated(const char* english) {
  const auto it = state().translations.find(english);
  return it == state().translations.end() ? english : it->second.c_str();
}
// Prints every recorded operation in order on one line, flushes every stream and exits with code 0
// through _Exit. _Exit skips destructors and atexit handlers, so the flush must come first.
void endProcess() {
  // Death tests read the calls that led here from standard error.
  std::string trail;
  for (const fake::Call& c : state().calls) trail += " " + c.op;
  std::fprintf(stderr, "calls:%s\n", trail.c_str());
  std::fflush(nullptr);
  std::_Exit(0);
}

// Windows and events.
std::string askOpenFile(const std::string& title, const std::string& defaultPath, const std::string& filter,
                        std::int64_t filterIndex) {
  record("askOpenFile", {filterIndex}, title + "\n" + defaultPath + "\n" + filter);
  // The player browses: the program has moments with nothing to do inside the dialog.
  for (; state().idleMomentsChoosing > 0 && !state().idleJobs.empty(); --state().idleMomentsChoosing) {
    // Runs one job per idle moment, oldest first, while both moments and jobs remain: 2 moments
    // and 3 jobs run two, leaving the third for later messages.
    void (*job)() = state().idleJobs.front();
    state().idleJobs.erase(state().idleJobs.begin());
    job();
  }
  record("fileChosen");
  return state().fileChoice;
}
// A name with no entry is returned unchanged as its own path.
std::string pathOfNamedFile(const std::string& name) {
  record("pathOfNamedFile", {}, name);
  const auto it = state().namedFiles.find(name);
  return it == state().namedFiles.end() ? name : it->second;
}

void prepareWindow(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                   const std::string& title, std::int64_t style) {
  record("prepareWindow", {x, y, width, height, style}, title);
}

Handle makeWindow(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                  const std::string& title, std::int64_t style) {
  record("makeWindow", {x, y, width, height, style}, title);
  // Every window fails while windowsWork is false; otherwise windowsBeforeFailure counts down the
  // way the sprite countdown does.
  if (!state().windowsWork || state().windowsBeforeFailure == 0) return 0;
  if (state().windowsBeforeFailure > 0) --state().windowsBeforeFailure;
  Handle h = fake::newHandle();
  state().windows[h] = fake::Window{title, width, height, style, true};
  // Controls added after this call are attached to this window.
  state().currentWindow = h;
  return h;
}

void disposeWindow(Handle window) {
  // An unknown handle is only recorded. A known window is marked closed, loses its controls and
  // has its pending events removed, while its entry stays in the map.
  record("disposeWindow", {window});
  auto it = state().windows.find(window);
  if (it == state().windows.end()) return;
  it->second.open = false;
  std::erase_if(state().controls, [window](const auto& c) { return c.second.window == window; });
  removeWindowEvents(window);
}

void focusWindow(Handle window) { record("focusWindow", {window}); }
void setAccessibleName(Handle window, const std::string& name) {
  record("setAccessibleName", {window}, name);
}

std::int64_t nextEvent(std::int64_t timeoutMs) {
  // Events come from the shared queue, which draws scripted messages through takeMessage; the
  // returned kind is recorded beside the time-out.
  const std::int64_t kind = nextEventFrom(timeoutMs, fake::takeMessage);
  record("nextEvent", {timeoutMs, kind});
  return kind;
}

std::int64_t eventControl() { return currentEventControl(); }

void runWhenIdle(void (*job)()) {
  record("runWhenIdle");
  state().idleJobs.push_back(job);
}

std::int64_t addButton(std::int64_t id, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h,
                       const std::string& text) {
  return fake::addControl("button", id, x, y, w, h, text, 0);
}
std::int64_t addLabel(std::int64_t id, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h,
                      const std::string& text) {
  return fake::addControl("label", id, x, y, w, h, text, 0);
}
std::int64_t addCheckBox(std::int64_t id, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h,
                         const std::string& text, std::int64_t flags) {
  return fake::addControl("checkBox", id, x, y, w, h, text, flags);
}
void setChecked(std::int64_t id, std::int64_t checked) {
  auto it = state().controls.find(id);
  if (it != state().controls.end()) it->second.checked = checked != 0 ? 1 : 0;
}
std::int64_t isChecked(std::int64_t id) {
  auto it = state().controls.find(id);
  return it == state().controls.end() ? 0 : it->second.checked;
}

// Every read of either axis is counted, so a test can see how often the pointer was read within
// one frame.
std::int64_t pointerX(Handle) {
  ++state().pointerReads;
  return state().pointerX;
}
std::int64_t pointerY(Handle) {
  ++state().pointerReads;
  return state().pointerY;
}

// Screen and sprites.
bool startGraphics() {
  record("startGraphics");
  return state().graphicsWork;
}
bool attachScreen(Handle window, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
  record("attachScreen", {window, x, y, w, h});
  return state().screenWorks;
}
void stopScreen() { record("stopScreen"); }
void stopGraphics() { record("stopGraphics"); }
void fillScreen(Colour colour) { record("fillScreen", {colour}); }
std::int64_t presentFrame() {
  record("presentFrame");
  return 1;
}

Handle newSprite(std::int64_t width, std::int64_t height) {
  record("newSprite", {width, height});
  // Non-positive sizes return 0 before the countdown is asked, so they do not use up an allowed
  // sprite.
  if (width <= 0 || height <= 0 || !fake::spriteMayBeMade()) return 0;
  // Sprite handles carry bit 32, which sets them apart from the window and image handles taken
  // from the same counter without it.
  Handle h = (Handle{1} << 32) + fake::newHandle();
  state().sprites[h] = fake::Sprite{width, height, Black, 0.0f};
  return h;
}

Handle copyToSprite(std::int64_t slot, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
  record("copyToSprite", {slot, x, y, w, h});
  // The rectangle must lie inside the 1024 by 768 screen; one that does not returns 0 without
  // using up the countdown.
  if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > ScreenWidth || y + h > ScreenHeight) return 0;
  if (!fake::spriteMayBeMade()) return 0;
  // With NewSprite, a fresh handle is made and returned; any other slot is overwritten in place
  // and the call gives 1.
  Handle handle = slot == NewSprite ? (Handle{1} << 32) + fake::newHandle() : slot;
  state().sprites[handle] = fake::Sprite{w, h, Black, 0.0f};
  return slot == NewSprite ? handle : 1;
}

void setSpriteKeyColour(Handle sprite, Colour colour) {
  record("setSpriteKeyColour", {sprite, colour});
  auto it = state().sprites.find(sprite);
  // Only the low 24 bits of the colour are kept.
  if (it != state().sprites.end()) it->second.key = colour & 0xFFFFFF;
}

namespace {
// Records the sprite's angle as it is at the moment of drawing, because setSpriteAngle leaves no
// call of its own. A draw of an unknown sprite is still recorded but returns 0.
std::int64_t recordDraw(const std::string& op, Handle sprite, std::int64_t x, std::int64_t y,
                        std::int64_t intensity) {
  auto it = state().sprites.find(sprite);
  fake::Call call{op, {sprite, x, y, intensity}, ""};
  call.angle = it == state().sprites.end() ? 0.0f : it->second.angle;
  state().calls.push_back(call);
  return it == state().sprites.end() ? 0 : 1;
}
}  // namespace

std::int64_t drawSprite(Handle sprite, std::int64_t x, std::int64_t y) {
  // A plain draw is recorded at full intensity, 255, so it reads the same as a keyed draw at 255.
  return recordDraw("drawSprite", sprite, x, y, 255);
}
std::int64_t drawSpriteKeyed(Handle sprite, std::int64_t x, std::int64_t y, std::int64_t intensity) {
  return recordDraw("drawSpriteKeyed", sprite, x, y, intensity);
}
void setSpriteAngle(Handle sprite, float degrees) {
  auto it = state().sprites.find(sprite);
  if (it != state().sprites.end()) it->second.angle = degrees;
}

bool beginDrawing(Handle target) {
  record("beginDrawing", {target});
  return state().drawingWorks;
}
void endDrawing() { record("endDrawing"); }
void setDrawOutlined(bool on) { record("setDrawOutlined", {on ? 1 : 0}); }
void drawBox(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, Colour colour) {
  record("drawBox", {x, y, w, h, colour});
}
void pasteImage(Handle image, std::int64_t x, std::int64_t y) { record("pasteImage", {image, x, y}); }

std::int64_t startKeyboard() {
  record("startKeyboard");
  return 1;
}
void stopKeyboard() { record("stopKeyboard"); }
std::int64_t readKeyboard() {
  record("readKeyboard");
  // Nothing here clears escapeDown, so once Escape is pressed it stays held in every later
  // snapshot until reset.
  state().escapeInSnapshot = state().escapeDown;
  return 1;
}
// Only scan code 1 can be down, and only when the last snapshot held Escape.
std::int64_t isKeyDown(std::int64_t scanCode) { return scanCode == 1 && state().escapeInSnapshot ? 1 : 0; }
std::int64_t startPointer() {
  record("startPointer");
  return 1;
}
void stopPointer() { record("stopPointer"); }

// Images: a picture is only its size here.
Handle decodeImage(const std::string& path, NextSize) {
  record("decodeImage", {}, path);
  // An unscripted path fails with 0; a known one gets a new handle whose image holds the scripted
  // width and height.
  auto it = state().pictures.find(path);
  if (it == state().pictures.end()) return 0;
  Handle h = fake::newHandle();
  state().images[h] = it->second;
  return h;
}
void prepareImage(const std::string& path, NextSize) { record("prepareImage", {}, path); }
bool imageProgress(std::int64_t& done, std::int64_t& total) {
  // Each call before the end pops one scripted step. With steps (1,4) and (4,4), the first two
  // calls report progress and return false; the third finds the script empty and returns true with
  // 0 of 0.
  std::deque<std::pair<std::int64_t, std::int64_t>>& script = state().loadingScript;
  done = total = 0;
  if (script.empty()) {
    record("imageProgress", {1});
    return true;
  }
  done = script.front().first;
  total = script.front().second;
  script.pop_front();
  record("imageProgress", {0, done, total});
  return false;
}
std::string lastImageError() { return state().imageError; }
std::int64_t widthOfImage(Handle image) {
  auto it = state().images.find(image);
  return it == state().images.end() ? 0 : it->second.first;
}
std::int64_t heightOfImage(Handle image) {
  auto it = state().images.find(image);
  return it == state().images.end() ? 0 : it->second.second;
}
bool rescaleImage(Handle image, std::int64_t width, std::int64_t height) {
  record("rescaleImage", {image, width, height});
  auto it = state().images.find(image);
  // A missing image or a non-positive size leaves the image as it was and returns false.
  if (it == state().images.end() || width <= 0 || height <= 0) return false;
  it->second = {width, height};
  return true;
}

// Sound: a handle per loaded file, playWave recorded.
bool startAudio() {
  record("startAudio");
  return state().audioWorks;
}
Handle loadWave(const std::string& path) {
  record("loadWave", {}, path);
  // The handle is 100 plus the number of loadWave calls so far, this one included, so the five
  // sounds loaded in order get 101 to 105.
  return 100 + static_cast<Handle>(fake::callsOf("loadWave").size());
}
void playWave(Handle sound) { record("playWave", {sound}); }
void stopAudio() { record("stopAudio"); }

// Clock and chance.
std::int64_t millis() {
  State& s = state();
  // Each call takes the next scripted time; once the script is empty, the last value is returned
  // again, so time stands still.
  if (!s.millisScript.empty()) {
    s.lastMillis = s.millisScript.front();
    s.millisScript.pop_front();
  }
  return s.lastMillis;
}
std::int64_t randomUpTo(std::int64_t n) {
  State& s = state();
  // The bound is recorded on every call. Scripted values are returned as they are; otherwise the
  // draw is from 0 to n inclusive.
  s.randomCalls.push_back(n);
  if (!s.randomScript.empty()) {
    std::int64_t v = s.randomScript.front();
    s.randomScript.pop_front();
    return v;
  }
  return std::uniform_int_distribution<std::int64_t>(0, n)(s.generator);
}
// Reseeding makes later unscripted draws repeat.
void seedRandom(std::uint64_t seed) { state().generator.seed(seed); }

}  // namespace tv
