#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quib {

// One maze played as a hole of its own, again and again: its number and,
// when the player chose one, the key the pusher starts with. Written
// "MAZE[,KEY]" on the command line and in a practice recording's line.
struct PracticeHole {
  int maze = 0;                    // 1-12
  std::optional<char> startKey{};  // 'E', 'D', 'S' or 'F'
};

// "6", "12,F" or "12,f"; none for anything else.
std::optional<PracticeHole> parsePracticeHole(std::string_view text);
// "6" or "12,F".
std::string practiceHoleText(const PracticeHole& hole);
// "maze 12, start key F" or "maze 6, the start key the game drew".
std::string practiceHoleWords(const PracticeHole& hole);

}  // namespace quib
