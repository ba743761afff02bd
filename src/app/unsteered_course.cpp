/*
 * Writes the whole recording as text: header, clock, then pairs of at and key lines whose times
 * keep rising.
 */
#include "app/unsteered_course.h"

#include "app/version.h"

namespace quib {

std::string unsteeredCourse(const std::string& clock, int holes, const std::string& initials) {
  std::string text = "# quibroll " + std::string(kVersion) + "\nclock " + clock + "\n";
  const auto key = [&](long long at, const std::string& name) {
    text += "at " + std::to_string(at) + "\nkey " + name + "\n";
  };
  key(15, "G");
  key(20, holes == 12 ? "2" : "1");
  long long at = 25;
  for (int h = 1; h <= holes; ++h, at += 600) {
    key(at, "Space");                       // Press Any Key to Begin
    if (h < holes) key(at + 540, "Space");  // the hole is complete
  }
  // With twelve holes at is 7225 here, so the first initial comes at 7255, 630 after the last
  // hole's Space.
  at += 30;
  for (const char c : initials) key(at++, std::string(1, c));
  key(at + 5, "N");
  key(at + 10, "Space");
  return text;
}

}  // namespace quib
