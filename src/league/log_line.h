#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quib::league {

// One line of the league's log: a JSON object on standard output, its time
// (UTC, to the millisecond) and its event first, then the members added.
// A journal or a log shipper reads one event a line; lines written by
// several threads at once never interleave.
class LogLine {
 public:
  explicit LogLine(std::string_view event);

  LogLine& text(std::string_view name, std::string_view value);
  LogLine& number(std::string_view name, std::int64_t value);
  LogLine& flag(std::string_view name, bool value);

  // The object as written, without its newline.
  std::string line() const { return text_ + "}"; }
  // Writes the line and its newline in one write; a log nobody reads (a
  // closed pipe) is no reason to stop.
  void write() const;

 private:
  void name(std::string_view name);
  std::string text_;
};

}  // namespace quib::league
