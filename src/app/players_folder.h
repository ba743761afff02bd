#pragma once

#include "app/command_line.h"

namespace quib {

// The command line of a session in the window, with the folder of the
// player's files filled in where it names none. On Linux that is the
// current directory (the desktop entry starts the game in the player's XDG
// data folder); on Windows it is %APPDATA%\QuibRoll, or the program's own
// folder when a file named portable.txt lies beside the program (a copy
// carried on a stick keeps its files with it).
CommandLine withPlayersFolder(CommandLine options);

}  // namespace quib
