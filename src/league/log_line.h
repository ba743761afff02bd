#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quib::league {

// One line of the league's log (LeagueLog writes it): a JSON object, its
// time (UTC, to the millisecond) and its event first, then the members
// added. A journal or a log shipper reads one event a line.
class LogLine {
 public:
  explicit LogLine(std::string_view event);

  LogLine& text(std::string_view name, std::string_view value);
  LogLine& number(std::string_view name, std::int64_t value);
  LogLine& flag(std::string_view name, bool value);
  LogLine& decimal(std::string_view name, double value);  // to the thousandth

  // The object as written, without its newline.
  std::string line() const { return text_ + "}"; }

 private:
  void name(std::string_view name);
  std::string text_;
};

}  // namespace quib::league
