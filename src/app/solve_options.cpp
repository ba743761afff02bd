/*
 * Checks the values of the solver's command-line options and stores them in SolveOptions.
 * isSolveOption tells whether a name belongs here; takeSolveOption then converts the value,
 * returning nothing on success or a message for the user.
 */
#include "app/solve_options.h"

#include <array>
#include <charconv>
#include <cstdlib>

#include "app/command_line.h"

namespace quib {

namespace {

// A name listed here needs its own branch in takeSolveOption, since one that matches no branch
// returns no message, just as success does.
constexpr std::array<std::string_view, 7> kNames{"--holes",    "--course",    "--seconds", "--jobs",
                                                 "--initials", "--start-key", "--beam"};

}  // namespace

bool isSolveOption(std::string_view name) {
  for (const std::string_view known : kNames) {
    if (name == known) return true;
  }
  return false;
}

std::optional<std::string> takeSolveOption(SolveOptions& options, std::string_view name, std::string_view value) {
  const auto refuse = [&](std::string_view what) {
    return std::string(name) + " takes " + std::string(what) + ", not '" + std::string(value) + "'";
  };
  if (name == "--holes") {
    // Stored before the check, so a refused value leaves holes empty, not at an earlier choice.
    options.holes = wholeNumber(value, 1, 12);
    if (!options.holes) return refuse("a number of holes from 1 to 12");
  } else if (name == "--course") {
    const std::optional<int> course = wholeNumber(value, 6, 12);
    // The range still lets 7 to 11 through, so 8 is refused here; an empty result equals neither
    // number and is refused too.
    if (course != 6 && course != 12) return refuse("6 or 12");
    options.course = *course;
  } else if (name == "--seconds") {
    const std::string text(value);
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    // The whole text must be used up, so "5s" is refused. The negated range test also refuses NaN,
    // for which every comparison is false.
    if (text.empty() || end != text.c_str() + text.size() || !(seconds > 0 && seconds <= 3600)) {
      return refuse("a number of seconds above 0, at most 3600");
    }
    options.seconds = seconds;
  } else if (name == "--jobs") {
    const std::optional<int> jobs = wholeNumber(value, 1, 256);
    if (!jobs) return refuse("a number of threads from 1 to 256");
    options.jobs = *jobs;
  } else if (name == "--beam") {
    const std::optional<int> beam = wholeNumber(value, 16, 65536);
    if (!beam) return refuse("a number of lines of play from 16 to 65536");
    options.beam = *beam;
  } else if (name == "--initials") {
    std::string initials;
    // Lower case goes to upper by the ASCII distance, 'a' 97 to 'A' 65; other characters pass
    // unchanged to the check below.
    for (const char c : value) initials += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (initials.size() != 3 || initials.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos) {
      return refuse("three letters");
    }
    options.initials = initials;
  } else if (name == "--start-key") {
    // The length is tested first, so value[0] is never read from an empty value.
    if (value.size() != 1 || std::string_view("EDSFedsf").find(value[0]) == std::string_view::npos) {
      return refuse("E, D, S or F");
    }
    options.startKey = static_cast<char>(value[0] >= 'a' ? value[0] - 32 : value[0]);
  }
  return std::nullopt;
}

}  // namespace quib
