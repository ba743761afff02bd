#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quib::league {

// What a run's keys look like, shown beside it for whoever wants to judge
// how it was played; the league itself judges nothing by it.
struct InputSummary {
  int keys = 0;
  // The least emulated time between two keys one after the other, in
  // nanoseconds; none with fewer than two keys.
  std::optional<std::int64_t> shortestGap;
  // Keys stamped at the very start of a tick of the PC's timer, the one
  // regular clock the game reads: a program stepping the game lands there
  // far more often than a hand does.
  int atTickStarts = 0;
  // Keys that wait for a given host call at their time ("at T N"): placed
  // within a frame, which only a program can do.
  int onNumberedCalls = 0;
};

// The summary of a league recording's keys (its canonical form).
InputSummary summarizeInput(const std::string& recording);

// {"keys":..,"shortestGapMs":..,"keysAtTickStarts":..,"keysOnNumberedCalls":..}
std::string inputSummaryJson(const InputSummary& summary);

}  // namespace quib::league
