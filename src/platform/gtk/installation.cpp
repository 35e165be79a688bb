// Where the install put the game's data and message catalogues, and opening the catalogue of the
// player's language.
#include <glib.h>
#include <libintl.h>

#include <clocale>
#include <string>

#include "platform/core/text_domain.h"
#include "platform/system.h"
#include "platform/text.h"

// The build says where it installs (absolute) and where that is from the installed program's own
// folder (relative), so that an install moved elsewhere, or unpacked from the package under another
// root, still finds its own files.
#ifndef TILVARA_DATA_DIR
#define TILVARA_DATA_DIR "/usr/local/share/tilvara"
#endif
#ifndef TILVARA_DATA_FROM_PROGRAM
#define TILVARA_DATA_FROM_PROGRAM "../share/tilvara"
#endif
#ifndef TILVARA_LOCALE_DIR
#define TILVARA_LOCALE_DIR "/usr/local/share/locale"
#endif
#ifndef TILVARA_LOCALE_FROM_PROGRAM
#define TILVARA_LOCALE_FROM_PROGRAM "../share/locale"
#endif

namespace tv {
namespace {

// The folder at the path relative to the running program's own folder when it exists, else the
// absolute one.
std::string installedFolder(const char* fromProgram, const char* absolute) {
  std::string found = absolute;
  if (gchar* program = g_file_read_link("/proc/self/exe", nullptr)) {
    gchar* folder = g_path_get_dirname(program);
    gchar* candidate = g_build_filename(folder, fromProgram, nullptr);
    gchar* clean = g_canonicalize_filename(candidate, nullptr);
    if (g_file_test(clean, G_FILE_TEST_IS_DIR)) found = clean;
    g_free(clean);
    g_free(candidate);
    g_free(folder);
    g_free(program);
  }
  return found;
}

}  // namespace

bool isFolder(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_IS_DIR); }

std::string installedDataFolder() { return installedFolder(TILVARA_DATA_FROM_PROGRAM, TILVARA_DATA_DIR); }

void startTranslations() {
  std::setlocale(LC_ALL, "");
  // GTK takes the user's locale for its texts too; numbers keep the C format they were written in.
  std::setlocale(LC_NUMERIC, "C");
  bindtextdomain(TextDomain, installedFolder(TILVARA_LOCALE_FROM_PROGRAM, TILVARA_LOCALE_DIR).c_str());
  bind_textdomain_codeset(TextDomain, "UTF-8");
}

}  // namespace tv
