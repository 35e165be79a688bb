// A private Xvfb for a suite of platform tests that need a real X server, and the environment that
// keeps GTK to it: no session bus, accessibility bridge or portals.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/events.h"

namespace tv::test {

struct PrivateDisplay {
  pid_t xvfb = 0;
  std::string name;  // ":N" once the server has told its number

  static bool available() { return access("/usr/bin/Xvfb", X_OK) == 0; }

  // Starts Xvfb with one screen of the given geometry ("1024x768x24"), told its display number
  // through a pipe, and points DISPLAY at it; false when none could be started. Started with
  // -terminate, it ends by itself when the process's connections close.
  bool start(const char* screen) {
    if (!available()) return false;
    int fds[2];
    if (pipe(fds) != 0) return false;
    xvfb = fork();
    if (xvfb == 0) {
      close(fds[0]);
      setsid();
      const std::string fd = std::to_string(fds[1]);
      if (freopen("/dev/null", "w", stderr) == nullptr) _exit(127);
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
            "-terminate", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (xvfb > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;  // EOF: Xvfb failed
    close(fds[0]);
    if (number.empty()) return false;
    name = ":" + number;
    setenv("DISPLAY", name.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tilvara-no-bus", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GTK_USE_PORTAL", "0", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    return true;
  }

  // Stops the server when nothing connected to it; one with connections ends with them.
  void stopUnused(bool connected) {
    if (xvfb > 0 && !connected) {
      kill(xvfb, SIGTERM);
      waitpid(xvfb, nullptr, 0);
    }
  }
};

// Lets the windows' messages (map, expose, configure, a change of style) run out: true once three
// waits of 50 ms in a row found none.
inline bool fallQuiet() {
  int quiet = 0;
  for (int i = 0; i < 500 && quiet < 3; ++i) quiet = nextEvent(50) == NoEvent ? quiet + 1 : 0;
  return quiet == 3;
}

}  // namespace tv::test
