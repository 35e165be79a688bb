// The game's texts in the player's language, from the message catalogue that startTranslations
// opened: the C library's gettext, so that every facility may translate what it tells the player.
#include <libintl.h>

#include "platform/core/text_domain.h"
#include "platform/text.h"

namespace tv {
namespace {

bool englishOnly = false;

}  // namespace

void keepToEnglish() { englishOnly = true; }

const char* translated(const char* english) {
  // The empty text's entry in a catalogue is its header, never a translation.
  if (englishOnly || english[0] == '\0') return english;
  // An entry left empty (a catalogue cut short, a translator's slip) would blank the text.
  const char* words = dgettext(TextDomain, english);
  return words[0] == '\0' ? english : words;
}

}  // namespace tv
