// Entry point: answers --help and --version, or plays a game (with the picture the command line
// names, if any) and exits with code 0; a command line it cannot read gives exit code 2, an answer
// it cannot write 1.
#include <string>
#include <vector>

#include "platform/text.h"
#include "shell/command_line.h"
#include "shell/lifecycle.h"

int main(int argc, char** argv) {
  tv::startTranslations();
  const tv::CommandLine line =
      tv::parseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  if (line.action != tv::CommandAction::Play) return tv::answerCommandLine(line);
  tv::runGame(line);
}
