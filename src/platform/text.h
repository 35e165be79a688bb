// The player's language: the game's texts looked up in its message catalogue (GNU gettext, from the
// C library): opened in gtk/installation.cpp, looked up in core/translated.cpp.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Marks an English text for the catalogue where it is not translated at once: the dialogs' texts,
// which the platform translates as it shows them.
#define N_(text) text

namespace tv {

// Takes the player's language from the environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) and opens
// the game's catalogue for it; numbers keep the C format. Called first thing; without a catalogue
// for the language, or in the C locale, every text stays English. A damaged catalogue is never
// opened: every text stays English, and standard error names the file once.
void startTranslations();

// The player's words for an English text of the game's; the text itself when the catalogue has none
// or an empty one.
const char* translated(const char* english);

// The format with each "%s" replaced by the next argument, "%N$s" by the Nth (so that a translation
// may put them in another order) and "%%" by "%"; a missing argument reads as "".
inline std::string formattedList(const char* format, const std::vector<std::string>& arguments) {
  std::string out;
  std::size_t next = 0;
  for (const char* c = format; *c != '\0'; ++c) {
    if (c[0] == '%' && c[1] == '%') {
      out += '%';
      ++c;
    } else if (c[0] == '%' && c[1] == 's') {
      if (next < arguments.size()) out += arguments[next];
      ++next;
      ++c;
    } else if (c[0] == '%' && c[1] >= '1' && c[1] <= '9' && c[2] == '$' && c[3] == 's') {
      const std::size_t index = static_cast<std::size_t>(c[1] - '1');
      if (index < arguments.size()) out += arguments[index];
      c += 3;
    } else {
      out += *c;
    }
  }
  return out;
}

template <typename... Text>
std::string formatted(const char* format, const Text&... arguments) {
  return formattedList(format, {std::string(arguments)...});
}

}  // namespace tv
