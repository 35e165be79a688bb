// Where the install put the game's data and message catalogues, and opening the catalogue of the
// player's language.
#include <glib.h>
#include <libintl.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/catalogue_check.h"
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

// gettext's spelling of a locale name's codeset: letters lowered, digits kept, the rest dropped, and
// "iso" before one made of digits only ("UTF-8" -> "utf8", "8859-1" -> "iso88591").
std::string normalisedCodeset(const std::string& codeset) {
  std::string out;
  bool digitsOnly = true;
  for (const char c : codeset) {
    if (g_ascii_isalpha(c)) {
      out += g_ascii_tolower(c);
      digitsOnly = false;
    } else if (g_ascii_isdigit(c)) {
      out += c;
    }
  }
  return digitsOnly ? "iso" + out : out;
}

// Every catalogue of the game's that gettext may open for the player: it reads LANGUAGE's list of
// languages unless the messages' locale is C (then nothing is translated), else that locale's name,
// and tries each with and without its territory, codeset (as written and normalised) and modifier.
std::vector<std::string> candidateCatalogues(const std::string& folder) {
  std::vector<std::string> files;
  const char* messages = std::setlocale(LC_MESSAGES, nullptr);
  if (messages == nullptr || std::strcmp(messages, "C") == 0 || std::strcmp(messages, "POSIX") == 0)
    return files;
  const char* language = g_getenv("LANGUAGE");
  gchar** names = g_strsplit(language != nullptr && language[0] != '\0' ? language : messages, ":", -1);
  const std::string file = std::string("LC_MESSAGES/") + TextDomain + ".mo";
  for (gchar** name = names; *name != nullptr; ++name) {
    gchar** variants = g_get_locale_variants(*name);
    for (gchar** variant = variants; *variant != nullptr; ++variant) {
      std::string spelling = *variant;
      files.push_back(folder + "/" + spelling + "/" + file);
      const std::size_t dot = spelling.find('.');
      if (dot == std::string::npos) continue;
      const std::size_t end = std::min(spelling.find('@', dot), spelling.size());
      const std::string codeset = spelling.substr(dot + 1, end - dot - 1);
      if (normalisedCodeset(codeset) == codeset) continue;
      files.push_back(folder + "/" + spelling.replace(dot + 1, end - dot - 1, normalisedCodeset(codeset)) +
                      "/" + file);
    }
    g_strfreev(variants);
  }
  g_strfreev(names);
  return files;
}

// The first damaged catalogue among those gettext may open, with what is wrong with it; "" when all
// that exist are whole.
std::string damagedCatalogue(const std::string& folder, std::string& fault) {
  for (const std::string& path : candidateCatalogues(folder)) {
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) continue;
    fault = catalogueFault(std::string_view(contents, length));
    g_free(contents);
    if (!fault.empty()) return path;
  }
  return "";
}

}  // namespace

bool isFolder(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_IS_DIR); }

std::string installedDataFolder() { return installedFolder(TILVARA_DATA_FROM_PROGRAM, TILVARA_DATA_DIR); }

void startTranslations() {
  std::setlocale(LC_ALL, "");
  // GTK takes the user's locale for its texts too; numbers keep the C format they were written in.
  std::setlocale(LC_NUMERIC, "C");
  const std::string folder = installedFolder(TILVARA_LOCALE_FROM_PROGRAM, TILVARA_LOCALE_DIR);
  // gettext believes every offset in a catalogue: one that points past the file's end crashes the
  // first lookup, and a truncated one gives "" for the texts it lost. Such a catalogue is never
  // opened; the game speaks English and says which file it passed over.
  std::string fault;
  const std::string damaged = damagedCatalogue(folder, fault);
  if (!damaged.empty()) {
    std::fprintf(stderr, "tilvara: ignoring the damaged message catalogue %s: %s\n", damaged.c_str(),
                 fault.c_str());
    keepToEnglish();
    return;
  }
  bindtextdomain(TextDomain, folder.c_str());
  bind_textdomain_codeset(TextDomain, "UTF-8");
}

}  // namespace tv
