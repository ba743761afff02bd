#pragma once

#include <filesystem>
#include <string_view>

namespace quib {

// The script that --demo plays in the window: the committed solved course
// demos/twelve_holes.script, carried inside the program.
std::string_view demoCourse();

// The demo keeps the game's files in a folder of its own, removed when the
// program ends: it plays as in a first run, with the default speed and no best
// scores, and leaves the player's files alone.
const std::filesystem::path& demoDataFolder();

}  // namespace quib
