// What the player asked for on the command line: a game, maybe with its picture, or only help or
// the version, as every GNU program answers them.
#pragma once
#include <string>
#include <vector>

namespace tv {

enum class CommandAction { Play, Help, Version, Misuse };

// The command line read: the action, the picture to open when one was named (even as ""), and for
// Misuse the first problem found, in the player's language.
struct CommandLine {
  CommandAction action = CommandAction::Play;
  bool pictureGiven = false;
  std::string picture;
  std::string problem;
};

// Reads the arguments after the program's name. --help (-h) and --version answer at once, in the
// order given; "--" ends the options, so that a picture may be named "-x.jpg"; a lone "-" is a
// name; any other word starting with '-' is an unknown option; a second picture is a misuse. A
// file:// URI names the picture at its path; a URI of anything else is a misuse.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// Prints the answer to Help or Version on standard output (exit code 0, or 1 with "write error" on
// standard error when it could not be written), or the problem and the short usage on standard
// error for Misuse (exit code 2); returns the exit code. Play prints nothing and gives 0.
int answerCommandLine(const CommandLine& line);

}  // namespace tv
