// Entry point: the game takes no arguments and always exits with code 0.
#include "shell/lifecycle.h"

int main() { tv::runGame(); }
