/*
 * Reads and writes the small amount of JSON the league exchanges. Parsing is recursive descent
 * over a view of the text: one cursor moves forward through it, and the first failure returns an
 * empty optional that passes up through every level, so a caller gets a complete tree or nothing.
 * The lookups on a parsed value never fail: a missing member or a wrong kind gives a shared null,
 * an empty string, zero, false or an empty list. Writing covers string literals alone; callers
 * join the rest of their JSON by hand.
 */
#include "league/json.h"

#include <cstdio>
#include <cstdlib>

namespace quib::league {

namespace {

// Bounds the recursion, and so the stack a hostile or broken text can use. The outermost value has
// depth 0, so a number inside eight nested arrays is still read and one inside nine is refused.
constexpr int kDeepest = 8;

// The cursor at_ never passes the end of text_: it advances only over characters already seen to
// be there. take() relies on this, since substr throws when its start lies beyond the end.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<Json> document() {
    auto value = parse(0);
    skipBlanks();
    // Text left over after the value makes the whole document invalid, so "{} x" is refused and
    // not read as an empty object.
    if (!value || at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  void skipBlanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  // Moves the cursor only on a full match, so a failed try leaves the next alternative at the same
  // place. Nothing checks what follows the word: "truex" reads as true, and the caller then
  // refuses the "x".
  bool take(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  std::optional<Json> parse(int depth) {
    if (depth > kDeepest) return std::nullopt;
    skipBlanks();
    if (at_ >= text_.size()) return std::nullopt;
    const char c = text_[at_];
    if (c == '{') return object(depth);
    if (c == '[') return array(depth);
    if (c == '"') {
      auto s = string();
      if (!s) return std::nullopt;
      Json j;
      j.kind = Json::Kind::String;
      j.string = std::move(*s);
      return j;
    }
    if (take("true")) return flag(true);
    if (take("false")) return flag(false);
    // A parsed null is a Json of the default kind, not an empty optional, which here means
    // failure.
    if (take("null")) return Json{};
    return number();
  }

  static Json flag(bool value) {
    Json j;
    j.kind = Json::Kind::Boolean;
    j.boolean = value;
    return j;
  }

  // Gathers the characters a number may hold, then lets strtod judge them. It must use up the
  // whole word: "1-2" is gathered entire, but strtod stops at the "-" and the value is refused. A
  // stray letter gathers nothing and fails as well, which makes this the last resort of parse().
  std::optional<Json> number() {
    const std::size_t start = at_;
    while (at_ < text_.size() && std::string_view("+-0123456789.eE").find(text_[at_]) != std::string_view::npos) ++at_;
    if (at_ == start || at_ - start > 40) return std::nullopt;
    // strtod needs a terminating zero, which a view into the middle of the text does not have,
    // hence the copy.
    const std::string word(text_.substr(start, at_ - start));
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    if (end != word.c_str() + word.size()) return std::nullopt;
    Json j;
    j.kind = Json::Kind::Number;
    j.numeric = value;
    return j;
  }

  std::optional<std::string> string() {
    ++at_;  // the opening quote
    std::string out;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return out;
      // Control characters must come escaped. Without the cast, bytes from 0x80 up would be
      // negative where char is signed and be refused too.
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return std::nullopt;
      const char e = text_[at_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          if (at_ + 4 > text_.size()) return std::nullopt;
          const std::string hex(text_.substr(at_, 4));
          char* end = nullptr;
          const long code = std::strtol(hex.c_str(), &end, 16);
          if (end != hex.c_str() + 4) return std::nullopt;
          at_ += 4;
          // The verifier writes plain ASCII; anything wider is kept as '?'.
          out += code < 0x80 ? static_cast<char>(code) : '?';
          break;
        }
        default: return std::nullopt;
      }
    }
    // The text ended before the closing quote.
    return std::nullopt;
  }

  std::optional<Json> array(int depth) {
    ++at_;
    Json j;
    j.kind = Json::Kind::Array;
    skipBlanks();
    // The empty array is settled before the loop, because after that an item must follow: in
    // "[1,]" parse() meets the "]" and fails.
    if (take("]")) return j;
    while (true) {
      auto item = parse(depth + 1);
      if (!item) return std::nullopt;
      j.values.push_back(std::move(*item));
      skipBlanks();
      if (take("]")) return j;
      if (!take(",")) return std::nullopt;
    }
  }

  std::optional<Json> object(int depth) {
    ++at_;
    Json j;
    j.kind = Json::Kind::Object;
    skipBlanks();
    if (take("}")) return j;
    while (true) {
      skipBlanks();
      // string() skips its first character unseen, so the quote has to be checked here.
      if (at_ >= text_.size() || text_[at_] != '"') return std::nullopt;
      auto name = string();
      if (!name) return std::nullopt;
      skipBlanks();
      if (!take(":")) return std::nullopt;
      auto item = parse(depth + 1);
      if (!item) return std::nullopt;
      // Name and value are added together, and only once both are read, so that names[i] always
      // belongs to values[i].
      j.names.push_back(std::move(*name));
      j.values.push_back(std::move(*item));
      skipBlanks();
      if (take("}")) return j;
      if (!take(",")) return std::nullopt;
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// These outlive any parsed value, so the lookups below can return references to them, and a chain
// such as j["a"]["b"] works even when "a" is missing.
const Json kNull{};
const Json::Array kNoItems{};

}  // namespace

const Json& Json::operator[](std::string_view name) const {
  if (kind != Kind::Object) return kNull;
  // The last of two members of one name counts, as most readers have it.
  for (std::size_t i = names.size(); i-- > 0;) {
    if (names[i] == name) return values[i];
  }
  return kNull;
}

std::string Json::text() const { return kind == Kind::String ? string : std::string(); }
double Json::number() const { return kind == Kind::Number ? numeric : 0; }
bool Json::flag() const { return kind == Kind::Boolean && boolean; }
const Json::Array& Json::items() const { return kind == Kind::Array ? values : kNoItems; }

// The Reader's view of the text ends with this call; the tree returned holds its own copies.
std::optional<Json> parseJson(std::string_view text) { return Reader(text).document(); }

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char code[8];
          std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += code;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

}  // namespace quib::league
