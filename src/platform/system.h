// Process-wide start and stop of the platform, and the one message the player may be shown.
// Implemented in gtk/system.cpp.
#pragma once
#include <string>

namespace tv {

// Starts GTK on the X display for the windows, controls and the file dialog; false when no display
// can be used.
// Standard input, output and error that were closed are first opened on /dev/null.
bool startPlatform();

// What keeps this display from showing the game, as far as can be told before graphics start
// (too few colours), said as the end of a sentence; empty when nothing is known against it.
std::string displayShortcoming();

// Tells the player what went wrong: on standard error, and in an error dialog when windowing works.
// Blocks until the dialog is dismissed.
void showErrorMessage(const std::string& text);

// True when the path names a folder (a symbolic link to one included); a relative path is taken
// from the working folder.
bool isFolder(const std::string& path);

// The folder the game's data (SOUNDS/, pictures/) was installed in, without a trailing '/': found
// beside the program as the install laid them out, or else where the build meant to install it.
std::string installedDataFolder();

// Ends the process with exit code 0 after releasing what is left.
[[noreturn]] void endProcess();

}  // namespace tv
