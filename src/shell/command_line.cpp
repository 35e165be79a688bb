// Reading the command line and the answers a GNU program gives to --help, --version and misuse.
#include "shell/command_line.h"

#include <cstdio>

#include "platform/file_dialog.h"
#include "platform/text.h"
#include "shell/version.h"

namespace tv {
namespace {

// An answer that never reached standard output (a full disk, a closed descriptor) is a failure, as
// GNU programs have it: said on standard error, exit code 1.
int answered() {
  // fflush reports a write that fails now, and ferror one that failed earlier while the text was
  // still buffered; either failure sends the message to standard error and gives 1.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::fprintf(stderr, "tilvara: %s\n", translated(N_("write error")));
  return 1;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool optionsEnded = false;
  // Words are read in order and the first deciding one returns, so "--version --help" prints the
  // version and "a.jpg --help" prints help; only words after "--" skip the option checks, so "--
  // --help" names a picture called "--help".
  for (const std::string& word : arguments) {
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (word == "--help" || word == "-h")) {
      return {CommandAction::Help, false, "", ""};
    } else if (!optionsEnded && word == "--version") {
      return {CommandAction::Version, false, "", ""};
    } else if (!optionsEnded && word.size() > 1 && word[0] == '-') {
      // Reached only for words longer than one character, so a lone "-" goes on to be a picture
      // name.
      return {CommandAction::Misuse, false, "", formatted(translated(N_("unrecognized option '%s'")), word)};
    } else if (line.pictureGiven) {
      return {CommandAction::Misuse, false, "",
              formatted(translated(N_("only one picture can be opened, not also '%s'")), word)};
    } else {
      // An empty word is taken as a picture named "" and passes; only a non-empty word whose path
      // comes back empty is refused.
      line.picture = pathOfNamedFile(word);
      line.pictureGiven = true;
      if (line.picture.empty() && !word.empty())
        return {CommandAction::Misuse, false, "",
                formatted(translated(N_("only files on this computer can be opened, not '%s'")), word)};
    }
  }
  // Reached when no word decided otherwise, so the action stays Play, with or without a picture.
  return line;
}

int answerCommandLine(const CommandLine& line) {
  switch (line.action) {
    case CommandAction::Play:
      return 0;
    case CommandAction::Help:
      std::fputs(translated(N_("Usage: tilvara [PICTURE]\n"
                               "Restore a picture cut into turned tiles.\n"
                               "\n"
                               "With PICTURE, a JPEG file, the game goes straight to the difficulty dialog;\n"
                               "without it, the game first asks for a picture in the file dialog.\n"
                               "\n"
                               "  -h, --help     show this help and exit\n"
                               "      --version  show the version and exit\n")),
                 stdout);
      // The keys are a text of their own, so that the usage above keeps its translations.
      std::fputs(translated(N_("\n"
                               "Keys in play, beside the pointer:\n"
                               "  arrow keys          move the keyboard cell over the tiles\n"
                               "  Space, Enter        pick or swap there, as a left click does\n"
                               "  R, Menu, Shift+F10  turn the tile there, as a right click does\n"
                               "  Escape              end the game\n")),
                 stdout);
      // Both help texts are flushed together, so a failed write of either one gives exit code 1.
      return answered();
    case CommandAction::Version:
      std::printf("%s\n", GameTitle);
      return answered();
    case CommandAction::Misuse:
      std::fprintf(stderr, "tilvara: %s\n", line.problem.c_str());
      std::fputs(translated(N_("Usage: tilvara [--help] [--version] [PICTURE]\n"
                               "Try 'tilvara --help' for more information.\n")),
                 stderr);
      // Misuse returns 2 without the flush check, since its text went to standard error.
      return 2;
  }
  // Reached only for an action value outside the four named ones.
  return 0;
}

}  // namespace tv
