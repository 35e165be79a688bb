// What the GTK window, control, event and file-dialog files share inside the platform layer.
#pragma once
#include <gtk/gtk.h>

#include <cstdint>
#include <string>

#include "platform/handles.h"

namespace tv {

// True once GTK has been started on a display.
bool gtkStarted();

// Where a dialog window's controls go and how they are laid out: its container, its handle, the
// text scale it was made at, the scale of the controls' horizontal edges (the text scale, or more
// where words are longer than the layout was made for), the client width now, and whether its
// controls are mirrored for a right-to-left language.
struct ControlRoom {
  GtkWidget* layout = nullptr;
  Handle window = 0;
  double textScale = 1;
  double widthScale = 1;
  std::int64_t width = 0;
  std::int64_t baseWidth = 0;  // the client width the dialog asked for, at 96 dpi
  bool rightToLeft = false;
};

// The room of the window that controls go into; false when the current window is gone or cannot
// hold controls.
bool controlRoom(ControlRoom& room);

// The room of the dialog window; false for a handle that names none.
bool dialogRoom(Handle window, ControlRoom& room);

// Widens the dialog window so that its controls' horizontal edges are at widthScale, keeping it
// centred as it was; the controls themselves are moved by the caller. Smaller scales are ignored.
void widenDialog(Handle window, double widthScale);

// How much larger the desktop's text is than at the standard 96 dpi, 1 at or below it: dialog
// windows and their controls grow by this factor so that their text stays whole.
double dialogTextScale();

// A length of the dialogs' standard layout at the text scale, in whole pixels.
std::int64_t scaledToText(std::int64_t length, double textScale);

// Forgets the controls that lived in the window (GTK destroys them with it).
void forgetControlsOf(Handle window);

// Lets buttons and check boxes be as small as the dialogs place them, text still whole.
void installControlStyle();

// Readies a new top-level window for showing over the program's others: realized, stacked over the
// game window when there is one, and stamped with the time of the player's latest input in any of
// the program's windows, which it returns for presenting it. Window managers that prevent focus
// stealing give a new window the focus, and the top of the stack, only when its time is not older
// than the focused window's last input; GTK alone knows nothing of the clicks in the game window.
guint32 prepareToShow(GtkWidget* window);

// The error dialog's text: valid UTF-8 (a file name that is not is shown as file managers show it),
// at most 480 characters, a longer one (a path of thousands of characters) losing its middle so
// that its start and the reason at its end stay.
std::string dialogText(const std::string& text);

// Shows the dialogs made since the last call, each with the controls given it since.
void showWaitingWindows();

// The whole-number factor GTK draws its windows at (GDK_SCALE, or the desktop's XSETTINGS); the game
// window follows it so that the board keeps its size beside the dialogs.
std::int64_t desktopScale();

// A handle for a new top-level window; and the window the next controls go into.
Handle newWindowHandle();
void holdControlsIn(Handle window);

// True when makeWindow with these arguments is to make the game window: graphics are started and
// there is none, or one was made ahead; but only for the arguments prepareWindow was asked for, once
// it was (gtk/game_window_ahead.cpp).
bool gameWindowWanted(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                      const std::string& title, std::int64_t style);

// The game window for makeWindow's arguments: the one made ahead for them, shown, or else a new one;
// 0 when it cannot be made.
Handle makeGameWindow(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                      const std::string& title, std::int64_t style);

// The GTK window that has the keyboard focus, or nullptr.
GtkWindow* activeGtkWindow();

// The jobs given to runWhenIdle start once this top-level window has drawn its first frame, unless
// another window's frame started them first.
void startIdleJobsOnceDrawn(GtkWidget* window);

// Takes at most one system message, GTK's or the game window's, waiting up to timeoutMs for one.
bool takeOneSystemMessage(std::int64_t timeoutMs);

}  // namespace tv
