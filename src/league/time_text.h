#pragma once

#include <cstdint>
#include <string>

namespace quib::league {

// A course's total as the boards show it: "0:28:27".
std::string courseTime(int seconds);
// A start clock, in hundredths of a second since midnight, as a recording's
// clock line has it: "21:04:59.87".
std::string clockText(std::int64_t hundredths);

}  // namespace quib::league
