// Start and end of the platform as a whole, and the one message the player may be shown.
#include "system.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "gtk_internal.h"

namespace tv {
namespace {

struct SystemState {
  bool gtkStarted = false;
};
SystemState state;

// Xlib calls this from whichever call found the display connection broken (the X server went
// away), for GTK's connection and the game window's alike, and ends the process if it returns.
// Nothing can be shown or cleaned up without a display, and exit handlers would talk to it again,
// so the game says why and ends at once, with the exit code of every other way out.
int endOnLostDisplay(Display*) {
  std::fputs("Tilvara cannot go on: the connection to the display was lost.\n", stderr);
  std::fflush(nullptr);
  _exit(0);
}

}  // namespace

bool gtkStarted() { return state.gtkStarted; }

bool startPlatform() {
  if (state.gtkStarted) return true;
  // The dialogs and the SDL game window share one X11 connection's window manager, frame hints and
  // focus rules; on a Wayland desktop both go through XWayland.
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) return false;
  // Replaces the handler GTK installed, which ends the process with exit code 1.
  XSetIOErrorHandler(endOnLostDisplay);
  // GTK takes the user's locale for its texts; numbers keep the C format they were written in.
  std::setlocale(LC_NUMERIC, "C");
  // The file dialog would otherwise record the chosen picture in the desktop's recent-files list;
  // the game writes no file. The dialog then starts in the working folder.
  g_object_set(gtk_settings_get_default(), "gtk-recent-files-enabled", FALSE, nullptr);
  installControlStyle();
  state.gtkStarted = true;
  return true;
}

void showErrorMessage(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  if (!state.gtkStarted) return;
  GtkWidget* dialog = gtk_message_dialog_new(activeGtkWindow(), GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

void endProcess() {
  std::fflush(nullptr);
  std::exit(0);
}

}  // namespace tv
