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

// Tells the files what each of the game's files means to the player, so that
// a damaged or unwritable one is reported in the player's words.
void describeDataFiles(DataFiles& files);

// A settings file of one number on one line.
void writeSettingNumber(DataFiles& files, std::string_view name, std::int16_t value);
std::int16_t readSettingNumber(DataFiles& files, std::string_view name);

}  // namespace quib
