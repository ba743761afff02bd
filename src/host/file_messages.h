#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace quib {

// The words with which a failed file operation ends the game. For a file the
// game has described, they say in the player's words what is wrong and what
// the player can do: "QUIBSPED.DAT: the speed setting is empty; delete the
// file to restore the default". For any other file they name the failure.

// What a file means to the player, and what the player can do when its
// content is damaged.
struct FileMeaning {
  std::string what;    // "the speed setting"
  std::string remedy;  // "delete the file to restore the default"
};

enum class FileAction { Open, Read, Write, Delete };

enum class ReadProblem { Empty, EndsEarly, NotANumber, OutOfRange, TooLarge };

// A system call that failed with `error`.
std::string fileFailureText(std::string_view name, const FileMeaning* meaning, FileAction action, int error);

// Something that is not a file stands at the name (or a file, where a folder
// should be): `type` is its st_mode.
std::string inTheWayText(std::string_view name, const FileMeaning* meaning, FileAction action, mode_t type);

// The content could not be read as the game reads it.
std::string readFailureText(std::string_view name, const FileMeaning* meaning, ReadProblem problem);

}  // namespace quib
