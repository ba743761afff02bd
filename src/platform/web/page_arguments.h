#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "host/time.h"

namespace quib {

// What web/page.js hands the game as its command line: a few of the
// program's own options, the only ones a page has use for.
//   --data-dir DIR    the data folder
//   --record FILE     the session's recording, for download
//   --clock HH:MM:SS[.hh]  the time of day at start
//   --replay FILE     a recording to watch, with the playback keys
//   --ghost FILE      a recording or script to race
struct PageArguments {
  std::filesystem::path dataDirectory = ".";
  std::optional<std::filesystem::path> record;
  std::optional<Nanos> clock;
  std::optional<std::filesystem::path> replay;
  std::optional<std::filesystem::path> ghost;
};

// The arguments, or what is wrong with them in plain words.
std::variant<PageArguments, std::string> readPageArguments(std::span<const std::string_view> arguments);

}  // namespace quib
