#pragma once

#include <filesystem>

#include "host/time.h"

namespace quib {

class FileCalls;

// What a PC is started with: its clock and where its data files are.
struct PcSettings {
  Nanos startOfDay = 12 * 3600 * kSecond;  // the time of day when the PC starts
  std::filesystem::path dataDirectory = ".";
  FileCalls* fileCalls = nullptr;  // the data files' system calls; none: the system's own
};

}  // namespace quib
