/*
 * Prepares the data folder for a game and keeps settings of one number each. The descriptions are
 * given before the checks, which may need them to report a bad file. Reading and writing a setting
 * each open and close the file within the call.
 */
#include "state/settings_files.h"

#include "host/data_files.h"

namespace quib {

void describeDataFiles(DataFiles& files) {
  files.describe(kSpeedFile, {"the speed setting", "delete the file to restore the default"});
  files.describe(kSoundFile, {"the sound setting", "delete the file to start with the sounds on"});
  files.describe(kSnowFile, {"the snow-suppression setting", "delete the file to turn snow suppression off"});
  files.describe(kBestScoresFile, {"the best-scores table", "delete the file to start a new table"});
  files.describe(kBestScoresCopy, {"the copy of the old best-scores table", "delete the copy"});
}

void openDataFolder(DataFiles& files) {
  describeDataFiles(files);
  files.removeLeftovers({kSpeedFile, kSoundFile, kSnowFile, kBestScoresFile, kBestScoresCopy});
  // Only the settings pass true: a directory in their place counts as no file.
  for (const std::string_view setting : {kSpeedFile, kSoundFile, kSnowFile}) files.readableIfThere(setting, true);
  files.readableIfThere(kBestScoresFile);
}

void writeSettingNumber(DataFiles& files, std::string_view name, std::int16_t value) {
  files.OPENFILE(name, DataFiles::Mode::Output);
  files.WRITEINTLINE(value);
  files.CLOSEFILE();
}

// Opens the file without asking whether it exists; that is left to the caller.
std::int16_t readSettingNumber(DataFiles& files, std::string_view name) {
  files.OPENFILE(name, DataFiles::Mode::Input);
  const std::int16_t value = files.READINT();
  files.CLOSEFILE();
  return value;
}

}  // namespace quib
