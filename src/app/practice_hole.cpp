/*
 * Reads and writes the short text for one maze played alone. The parser folds the key to upper
 * case, so both formatters print the stored letter as it stands, and practiceHoleText's result for
 * a valid hole parses back to the same hole.
 */
#include "app/practice_hole.h"

#include "app/command_line.h"

namespace quib {

std::optional<PracticeHole> parsePracticeHole(std::string_view text) {
  const std::size_t comma = text.find(',');
  const std::optional<int> maze = wholeNumber(text.substr(0, comma), 1, 12);
  if (!maze) return std::nullopt;
  PracticeHole hole{*maze, std::nullopt};
  // Without a comma the whole text was the maze; "12," goes on and fails below on its empty key.
  if (comma == std::string_view::npos) return hole;
  const std::string_view key = text.substr(comma + 1);
  if (key.size() != 1) return std::nullopt;
  const char upper = key[0] >= 'a' && key[0] <= 'z' ? static_cast<char>(key[0] - 'a' + 'A') : key[0];
  if (upper != 'E' && upper != 'D' && upper != 'S' && upper != 'F') return std::nullopt;
  hole.startKey = upper;
  return hole;
}

std::string practiceHoleText(const PracticeHole& hole) {
  return std::to_string(hole.maze) + (hole.startKey ? std::string(",") + *hole.startKey : std::string());
}

std::string practiceHoleWords(const PracticeHole& hole) {
  return "maze " + std::to_string(hole.maze) + ", " +
         (hole.startKey ? std::string("start key ") + *hole.startKey : std::string("the start key the game drew"));
}

}  // namespace quib
