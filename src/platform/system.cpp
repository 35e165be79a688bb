// Start and end of the platform as a whole, and the one message the player may be shown.
#include "system.h"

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

}  // namespace

bool gtkStarted() { return state.gtkStarted; }

bool startPlatform() {
  if (state.gtkStarted) return true;
  // The dialogs and the SDL game window share one X11 connection's window manager, frame hints and
  // focus rules; on a Wayland desktop both go through XWayland.
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) return false;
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
