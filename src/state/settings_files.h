#pragma once

#include <cstdint>
#include <string_view>

namespace quib {

class DataFiles;

// The settings the game keeps between games and between runs.
inline constexpr std::string_view kSpeedFile = "QUIBSPED.DAT";  // the speed count
inline constexpr std::string_view kSnowFile = "QUIBFLKR.DAT";   // snow suppression is on while it exists
inline constexpr std::string_view kSoundFile = "TEMPQUIB.DAT";  // the sound flag, across a new game
inline constexpr std::string_view kBestScoresFile = "QUIBROLL.DAT";
// Where a best-scores file that the game could not read whole is kept before
// the game writes its own table over it.
inline constexpr std::string_view kBestScoresCopy = "QUIBROLL.BAK";
// Held while a game brings its course into the best-scores table, so that
// games sharing the folder take their turns.
inline constexpr std::string_view kBestScoresLock = "QUIBROLL.LCK";

// Tells the files what each of the game's files means to the player, so that
// a damaged or unwritable one is reported in the player's words.
void describeDataFiles(DataFiles& files);

// At the start of every game: describes the files, clears away what killed
// games left of their writes, and ends the game at once, with a message
// naming the file and what to do, when one of the game's files is there but
// cannot be read (no permission, a named pipe or a device in its place), so
// that it is never taken for missing and written over after a whole course.
// A directory is the game's "no file" for the settings, as it always was; in
// place of the best-scores table it is told here too.
void openDataFolder(DataFiles& files);

// A settings file of one number on one line.
void writeSettingNumber(DataFiles& files, std::string_view name, std::int16_t value);
std::int16_t readSettingNumber(DataFiles& files, std::string_view name);

}  // namespace quib
