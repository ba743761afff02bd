#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quib::league {

// Just enough JSON for the league: the verifier's one-line answer read in,
// the API's answers written out.
struct Json {
  enum class Kind { Null, Boolean, Number, String, Array, Object };
  using Array = std::vector<Json>;
  Kind kind = Kind::Null;
  bool boolean = false;
  double numeric = 0;
  std::string string;
  Array values;                    // an array's items, or an object's members' values
  std::vector<std::string> names;  // an object's members' names, beside their values

  // A member of an object, or null when this is no object or has no such member.
  const Json& operator[](std::string_view name) const;
  std::string text() const;    // a string's text, "" otherwise
  double number() const;       // a number, 0 otherwise
  bool flag() const;           // true only for true
  const Array& items() const;  // an array's items, none otherwise
  bool isObject() const { return kind == Kind::Object; }
};

// Parses one JSON value (with nothing but white space after it); none for
// anything else, or for nesting deeper than a verifier's answer needs.
std::optional<Json> parseJson(std::string_view text);

// A JSON string literal, quotes included.
std::string jsonString(std::string_view text);

}  // namespace quib::league
