// The test platform: records what the game asked of the system, answers from a script.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/handles.h"

namespace tv::fake {

// One call into the platform, with its numeric arguments and text.
struct Call {
  std::string op;
  std::vector<std::int64_t> args;
  std::string text;
  float angle = 0.0f;  // the sprite's angle at a draw
};

// A system message the next fetch takes: kind 0 stands for one that is not the game's, and
// EscapePress for the player pressing Escape (it queues nothing; the next readKeyboard sees it).
constexpr std::int64_t EscapePress = -1;
// IdleMoment for a moment when the program waits with nothing to do: the first job given to
// runWhenIdle then runs (it queues nothing).
constexpr std::int64_t IdleMoment = -2;

// The handle of the first window made on a fresh test platform; handles count up from it.
constexpr Handle FirstWindow = 0x10000;
struct Message {
  std::int64_t kind = 0;
  Handle window = 0;
  std::int64_t control = 0;
};

struct Sprite {
  std::int64_t width = 0, height = 0;
  Colour key = Black;
  float angle = 0.0f;
};

struct Control {
  std::string kind, text;
  std::int64_t x = 0, y = 0, width = 0, height = 0, flags = 0, checked = 0;
  Handle window = 0;
};

struct Window {
  std::string title;
  std::int64_t width = 0, height = 0, style = 0;
  bool open = true;
};

struct State {
  std::vector<Call> calls;
  std::deque<Message> messages;
  std::vector<void (*)()> idleJobs;      // given to runWhenIdle and not run yet
  std::int64_t idleMomentsChoosing = 0;  // idle jobs that run while the file dialog is open
  std::int64_t pointerX = -1, pointerY = -1;
  std::int64_t pointerReads = 0;
  bool escapeDown = false;                // the key itself
  bool escapeInSnapshot = false;          // as the last readKeyboard saw it; isKeyDown reads this
  std::deque<std::int64_t> randomScript;  // answers of randomUpTo before the generator takes over
  std::vector<std::int64_t> randomCalls;  // the n of every randomUpTo call
  std::mt19937_64 generator{12345};
  std::deque<std::int64_t> millisScript;  // answers of millis, in order; then the last one again
  std::int64_t lastMillis = 0;
  std::string fileChoice = "/pictures/picture.jpg";
  std::map<std::string, std::string> namedFiles;    // what pathOfNamedFile answers, else the name
  std::vector<std::string> folders = {"SOUNDS"};    // what isFolder finds
  std::string dataFolder = "/usr/share/tilvara";    // what installedDataFolder says
  std::map<std::string, std::string> translations;  // what translated answers, else the text
  bool platformWorks = true, graphicsWork = true, screenWorks = true, audioWorks = true;
  bool windowsWork = true, drawingWorks = true;
  std::int64_t windowsBeforeFailure = -1;  // windows made before makeWindow fails
  std::string displayShortcoming;          // what displayShortcoming says
  std::int64_t spritesBeforeFailure = -1;  // new sprites made before newSprite/copyToSprite fail
  std::map<std::string, std::pair<std::int64_t, std::int64_t>> pictures;  // path -> decoded size
  std::map<Handle, std::pair<std::int64_t, std::int64_t>> images;
  // What imageProgress answers, in order, as (done, total) while the picture still loads; once
  // empty, the picture has loaded. lastImageError's answer.
  std::deque<std::pair<std::int64_t, std::int64_t>> loadingScript;
  std::string imageError = "the file does not exist.";
  std::map<Handle, Sprite> sprites;  // fixed numbers and new handles
  std::map<Handle, Window> windows;
  std::map<std::int64_t, Control> controls;
  Handle currentWindow = 0;
  Handle nextHandle = FirstWindow;
  std::vector<std::string> messagesShown;
};

State& state();

// A fresh platform and a fresh game record.
void reset();

// Only the calls named op, in order.
std::vector<Call> callsOf(const std::string& op);

// The sounds started, in order.
std::vector<Handle> soundsPlayed();

}  // namespace tv::fake
