#pragma once

#include <cstdio>
#include <string>

namespace quib::testing {

// A six-hole course as a script, each hole steered once and then forfeited,
// from the standard speed unless another speed file is given (its bytes in
// hex); the program's farewell ends it.
inline std::string forfeitedCourse(const std::string& clock = "08:00:00",
                                   const std::string& speedHex = "2032323830200d0a") {
  std::string text =
      "# quibroll 1.0.0\nclock " + clock + "\nfile QUIBSPED.DAT " + speedHex + "\nat 12\nkey G\nat 14\nkey 1\n";
  double t = 16;
  const auto key = [&](const char* name, double after) {
    char line[64];
    std::snprintf(line, sizeof line, "at %.1f\nkey %s\n", t, name);
    text += line;
    t += after;
  };
  for (int hole = 0; hole < 6; ++hole) {
    key("Space", 3);
    key("F", 2 + hole);
    key("N", 1);
    key("Y", 4);
    if (hole < 5) key("Space", 2);
  }
  key("N", 2);
  key("Space", 0);
  return text;
}

}  // namespace quib::testing
