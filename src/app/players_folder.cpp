#include "app/players_folder.h"

namespace quib {

// The current directory, as the command line leaves it.
CommandLine withPlayersFolder(CommandLine options) { return options; }

}  // namespace quib
