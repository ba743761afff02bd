/*
 * Keeps a setting as a single number in a file of its own.
 */
#include "game/settings_files.h"

#include "host/data_files.h"

namespace quib {

void writeSettingNumber(DataFiles& files, std::string_view name, std::int16_t value) {
  files.OPENFILE(name, DataFiles::Mode::Output);
  files.WRITEINTLINE(value);
  // The old file stays until this close renames the new one over it.
  files.CLOSEFILE();
}

std::int16_t readSettingNumber(DataFiles& files, std::string_view name) {
  files.OPENFILE(name, DataFiles::Mode::Input);
  const std::int16_t value = files.READINT();
  files.CLOSEFILE();
  return value;
}

}  // namespace quib
