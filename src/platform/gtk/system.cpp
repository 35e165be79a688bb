// Start and end of the platform as a whole, and the one message the player may be shown.
#include "platform/system.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "platform/gtk/shared.h"
#include "platform/sdl/game_window.h"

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

// Started with standard input, output or error closed, the next file or connection opened would
// take that number, and every message meant for standard error (ours, GTK's, the sound library's)
// would be written into it: into the X connection, which then breaks. Each closed one is opened
// on /dev/null instead, lowest first, as open takes the lowest free number.
void openClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

}  // namespace

bool gtkStarted() { return state.gtkStarted; }

bool startPlatform() {
  if (state.gtkStarted) return true;
  openClosedStandardStreams();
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
  // A picture chosen before the game window is made is decoded ahead for the desktop's scale.
  sdlExpectScale(desktopScale());
  return true;
}

std::string displayShortcoming() {
  if (!state.gtkStarted) return {};
  GdkVisual* visual = gdk_screen_get_system_visual(gdk_screen_get_default());
  const int depth = visual != nullptr ? gdk_visual_get_depth(visual) : 0;
  // The same depth the game window's screen is refused at, known here before the dialogs run.
  if (depth <= 0 || depth >= sdl::MinColourDepth) return {};
  return "the display shows only " + std::to_string(1L << depth) +
         " colours, and the game needs thousands (a colour depth of " + std::to_string(sdl::MinColourDepth) +
         " bits or more).";
}

std::string dialogText(const std::string& text) {
  constexpr glong MaxDialogCharacters = 480, Head = 160;
  // The game's own words are UTF-8, a path need not be: GTK would show no such text, and it could
  // not be cut at characters. It is shown as file managers show such names.
  std::string shown = text;
  if (!g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr)) {
    gchar* displayed = g_filename_display_name(text.c_str());
    shown = displayed;
    g_free(displayed);
  }
  const char* start = shown.c_str();
  const glong length = g_utf8_strlen(start, -1);
  if (length <= MaxDialogCharacters) return shown;
  const char* headEnd = g_utf8_offset_to_pointer(start, Head);
  const char* tailStart = g_utf8_offset_to_pointer(start, length - (MaxDialogCharacters - Head - 1));
  return std::string(start, headEnd) + "\u2026" + std::string(tailStart);
}

void showErrorMessage(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  if (!state.gtkStarted) return;
  sdl::endBusyPointer();
  GtkWidget* dialog = gtk_message_dialog_new(activeGtkWindow(), GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_OK, "%s", dialogText(text).c_str());
  // Wrapped inside words too, so that a long path without spaces cannot widen the dialog past the
  // screen.
  GList* labels = gtk_container_get_children(
      GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))));
  for (GList* item = labels; item != nullptr; item = item->next) {
    if (!GTK_IS_LABEL(item->data)) continue;
    gtk_label_set_line_wrap(GTK_LABEL(item->data), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(item->data), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_max_width_chars(GTK_LABEL(item->data), 60);
  }
  g_list_free(labels);
  const guint32 time = prepareToShow(dialog);
  gtk_widget_show(dialog);
  gtk_window_present_with_time(GTK_WINDOW(dialog), time);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

void endProcess() {
  // The windows destroyed so far leave the screen now: a read the system still holds (storage
  // that stopped answering) can keep the process, and its display connection, from ending.
  if (state.gtkStarted) gdk_display_flush(gdk_display_get_default());
  std::fflush(nullptr);
  std::exit(0);
}

}  // namespace tv
