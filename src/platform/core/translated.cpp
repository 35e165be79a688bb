// The game's texts in the player's language, from the message catalogue that startTranslations
// opened: the C library's gettext, so that every facility may translate what it tells the player.
#include <libintl.h>

#include "platform/core/text_domain.h"
#include "platform/text.h"

namespace tv {

const char* translated(const char* english) {
  // The empty text's entry in a catalogue is its header, never a translation.
  return english[0] == '\0' ? english : dgettext(TextDomain, english);
}

}  // namespace tv
