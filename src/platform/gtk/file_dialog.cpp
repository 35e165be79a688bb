// The system's file-open dialog: the desktop's own through its portal when it has one, GTK's otherwise.
#include "platform/file_dialog.h"

#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/leak_check.h"
#include "platform/gtk/shared.h"
#include "platform/system.h"
#include "platform/text.h"

namespace tv {
namespace {

std::vector<std::string> splitAt(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  while (true) {
    const std::string::size_type end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// "*.jpg" becomes "*.[jJ][pP][gG]": camera files named IMG_0001.JPG show alongside lower-case ones.
std::string caseInsensitive(const std::string& pattern) {
  std::string result;
  for (const char c : pattern) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalpha(u) && u < 0x80) {
      result += '[';
      result += static_cast<char>(std::tolower(u));
      result += static_cast<char>(std::toupper(u));
      result += ']';
    } else {
      result += c;
    }
  }
  return result;
}

// A file type ("image/jpeg") rather than a name pattern: the desktop tells a file's type from its
// contents as well as its name.
bool isFileType(const std::string& pattern) {
  return pattern.find('/') != std::string::npos && pattern.find('*') == std::string::npos;
}

// Filters from "Name|*.a;*.b;type/sub|Name2|*.c"; the one at index is selected. Names are shown in
// the player's language.
void addFilters(GtkFileChooser* chooser, const std::string& filter, std::int64_t index) {
  if (filter.empty()) return;
  const std::vector<std::string> parts = splitAt(filter, '|');
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    GtkFileFilter* fileFilter = gtk_file_filter_new();
    gtk_file_filter_set_name(fileFilter, translated(parts[i].c_str()));
    for (const std::string& pattern : splitAt(parts[i + 1], ';')) {
      if (pattern.empty()) continue;
      if (isFileType(pattern))
        gtk_file_filter_add_mime_type(fileFilter, pattern.c_str());
      else
        gtk_file_filter_add_pattern(fileFilter, caseInsensitive(pattern).c_str());
    }
    gtk_file_chooser_add_filter(chooser, fileFilter);
    if (static_cast<std::int64_t>(i / 2) == index) gtk_file_chooser_set_filter(chooser, fileFilter);
  }
}

// The player's pictures and the game's samples beside the desktop's own places, where they exist.
void addPlaces(GtkFileChooser* chooser) {
  const gchar* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
  const std::string samples = installedDataFolder() + "/pictures";
  for (const std::string& folder : {std::string(pictures != nullptr ? pictures : ""), samples}) {
    if (folder.empty() || !g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR) || folder == g_get_home_dir())
      continue;
    gtk_file_chooser_add_shortcut_folder(chooser, folder.c_str(), nullptr);
  }
}

// An open dialog has no name box to prefill with a name that does not exist yet; an existing file
// is selected, otherwise the dialog starts in the path's folder. Without a path it starts in the
// working folder: where the player started the game (home, from the menu).
void startAt(GtkFileChooser* chooser, const std::string& defaultPath, const char* workingDirectory) {
  if (defaultPath.empty()) {
    if (workingDirectory != nullptr) gtk_file_chooser_set_current_folder(chooser, workingDirectory);
    return;
  }
  gchar* absolute = g_canonicalize_filename(defaultPath.c_str(), nullptr);
  if (g_file_test(absolute, G_FILE_TEST_IS_REGULAR)) {
    gtk_file_chooser_set_filename(chooser, absolute);
  } else {
    gchar* folder = g_path_get_dirname(absolute);
    if (g_file_test(folder, G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, folder);
    g_free(folder);
  }
  g_free(absolute);
}

// Run first in the dialog's own loop, once the dialog has been made and before it can be drawn: the
// player's time in it is used (runWhenIdle) from its first frame on. The desktop's own dialog,
// through its portal, is another program's window: the jobs then wait for the next of ours.
gboolean watchForTheDialogsFirstFrame(gpointer) {
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w != nullptr; w = w->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
      startIdleJobsOnceDrawn(GTK_WIDGET(w->data));
  g_list_free(windows);
  return G_SOURCE_REMOVE;
}

std::string chosenPath(GtkFileChooser* chooser) {
  std::string path;
  if (GFile* file = gtk_file_chooser_get_file(chooser)) {
    if (gchar* local = g_file_get_path(file)) {
      path = local;
      g_free(local);
    }
    g_object_unref(file);
  }
  return path;
}

}  // namespace

std::string askOpenFile(const std::string& title, const std::string& defaultPath, const std::string& filter,
                        std::int64_t filterIndex) {
  if (!gtkStarted()) return "";
  const LibraryLeaksIgnored chooserCaches;  // GTK drops the rows of files that leave the folder unfreed
  char* workingDirectory = getcwd(nullptr, 0);

  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(translated(title.c_str()), activeGtkWindow(),
                                                             GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_select_multiple(chooser, FALSE);
  addFilters(chooser, filter, filterIndex);
  addPlaces(chooser);
  startAt(chooser, defaultPath, workingDirectory);

  std::string path;
  g_idle_add_full(G_PRIORITY_HIGH, watchForTheDialogsFirstFrame, nullptr, nullptr);
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) path = chosenPath(chooser);
  gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(dialog));
  g_object_unref(dialog);

  if (workingDirectory != nullptr) {
    // Only fails when the folder was removed meanwhile; there is nothing better to go back to.
    [[maybe_unused]] const int restored = chdir(workingDirectory);
    std::free(workingDirectory);
  }
  return path;
}

std::string pathOfNamedFile(const std::string& name) {
  // A file manager or a menu entry may pass a URI; a name that exists, such as "IMG:1.jpg", which
  // reads as one, is still the file's.
  gchar* scheme = g_uri_parse_scheme(name.c_str());
  g_free(scheme);
  if (scheme == nullptr || g_file_test(name.c_str(), G_FILE_TEST_EXISTS)) return name;
  GFile* file = g_file_new_for_commandline_arg(name.c_str());
  gchar* path = g_file_get_path(file);  // null for a file that is not on this computer
  std::string local = path != nullptr ? path : "";
  g_free(path);
  g_object_unref(file);
  return local;
}

}  // namespace tv
