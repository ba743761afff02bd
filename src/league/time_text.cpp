/*
 * Splits whole seconds and hundredths into clock fields by integer division, so nothing is rounded
 * up.
 */
#include "league/time_text.h"

#include <cstdio>

namespace quib::league {

std::string courseTime(int seconds) {
  char text[48];
  std::snprintf(text, sizeof text, "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

// For 7589987 the fields are 21, 04, 59 and 87, printed as 21:04:59.87.
std::string clockText(std::int64_t hundredths) {
  char text[48];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%02lld", static_cast<long long>(hundredths / 360000),
                static_cast<long long>(hundredths / 6000 % 60), static_cast<long long>(hundredths / 100 % 60),
                static_cast<long long>(hundredths % 100));
  return text;
}

}  // namespace quib::league
