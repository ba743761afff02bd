/*
 * Turns script text into timed commands, and writes single script lines from values. readScript
 * loads a file's bytes and hands them to parseScript, which runs one Parser over the text line by
 * line; the first bad line ends the run and only its error comes back. Time is a running total
 * that wait and at move forward, and key, shot, dump and quit are stamped with its current value.
 * The line writers near the end use forms the parser accepts, so a change on one side must be
 * matched on the other.
 */
#include "app/script.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/version.h"
#include "host/file_calls.h"
#include "host/key_names.h"

namespace quib {

namespace {

// Holds times before they are checked against the limit. The largest product, in tickNanos, is
// below 10^24 * 65536 * 10^9, about 6.6 * 10^37, and the type reaches about 1.7 * 10^38.
__extension__ using Wide = __int128;

// No script needs more than a few hours; the bound keeps every sum of times
// far from overflowing.
constexpr Nanos kLatestScriptTime = 1'000'000'000 * kSecond;

// One tick lasts kTickDivisor / kPitClock seconds, about 54.9254 ms. It is kept as a fraction
// because it is no whole number of nanoseconds.
constexpr std::int64_t kPitClock = 1193182;
constexpr std::int64_t kTickDivisor = 65536;

// The words are views into the line, so the text must outlive them. A carriage return counts as
// blank, which lets lines ending in CR LF parse like those ending in LF.
std::vector<std::string_view> wordsOf(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (at < line.size()) {
    while (at < line.size() && blank(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !blank(line[at])) ++at;
    // Nothing is added when trailing blanks ran to the end, so no word is ever empty and front()
    // on one has a character to read.
    if (at > start) words.push_back(line.substr(start, at - start));
  }
  return words;
}

// The words before the comment, if any. `key #` names the key, so the word
// right after `key` is never taken for a comment when it is a lone '#'.
std::vector<std::string_view> commandWords(std::string_view line) {
  std::vector<std::string_view> words = wordsOf(line);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i].front() != '#') continue;
    // `key # # note` keeps its first '#' and is cut at the second. `key #a` is cut at once, leaves
    // `key` alone and fails for want of a key.
    if (i == 1 && words[0] == "key" && words[1] == "#") continue;
    words.resize(i);
    break;
  }
  return words;
}

// A plain decimal number "12", "12.5", ".5" or "12." as value / 10^digits.
struct Decimal {
  Wide value = 0;
  int digits = 0;
};

// Both "12.5" and "12.50" are accepted, as 125 with 1 digit and 1250 with 2. A sign, an exponent
// or a second point is refused, and so is a lone "." because it has no figures.
std::optional<Decimal> parseDecimal(std::string_view text) {
  Decimal d;
  bool point = false;
  int figures = 0;
  for (const char c : text) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      // More figures than this cannot be a sensible time, and a length in
      // ticks of more would overflow the 128 bits it is worked out in.
      if (++figures > 24) return std::nullopt;
      d.value = d.value * 10 + (c - '0');
      if (point) ++d.digits;
    } else {
      return std::nullopt;
    }
  }
  if (figures == 0) return std::nullopt;
  return d;
}

Wide powerOfTen(int n) {
  Wide p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// A length in `unit` nanoseconds, exact to the nanosecond.
std::optional<Wide> exactNanos(const Decimal& d, std::int64_t unit) {
  // For 2.5s this is 25 * 10^9 / 10, or 2500000000. For 0.0000001ms it is 10^6 / 10^7, which
  // leaves a remainder, so the length is refused rather than rounded.
  const Wide scaled = d.value * unit;
  const Wide divisor = powerOfTen(d.digits);
  if (scaled % divisor != 0) return std::nullopt;
  return scaled / divisor;
}

// Ticks are rounded up to the nanosecond, so that a whole number of ticks
// from the start lands on the tick boundary itself, as the timer sees it.
Wide tickNanos(const Decimal& d) {
  const Wide num = d.value * kTickDivisor * kSecond;
  const Wide den = powerOfTen(d.digits) * kPitClock;
  // Adding den - 1 makes the division round up: 1t is 54925401.15 ns and becomes 54925402. Each
  // wait is rounded by itself, so 18t gives 988657221 while eighteen waits of 1t add up to
  // 988657236.
  return (num + den - 1) / den;
}

// Nine decimals keep the whole nanosecond count, so parseAt reads back exactly the time written:
// 12.5 s becomes 12.500000000. The time must not be negative, or both parts would carry a sign.
std::string secondsText(Nanos t) {
  char text[40];
  std::snprintf(text, sizeof text, "%lld.%09lld", static_cast<long long>(t / kSecond),
                static_cast<long long>(t % kSecond));
  return text;
}

// A word of the script as a message shows it: a control character in it is
// written as \xNN, so that it cannot act on the terminal the message goes to.
std::string quoted(std::string_view word) {
  std::string text = "\"";
  for (const char c : word) {
    // Without the cast, a char of 0x80 or more could be negative and count as a control character.
    // As it is, the bytes of UTF-8 letters pass through unchanged.
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code == 0x7f) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", code);
      text += escape;
    } else {
      text += c;
    }
  }
  return text + "\"";
}

// Parses one text and is then used up, since run moves the script out. The line number, the time,
// the host call and anyCommand_ carry over from line to line, so the lines must be taken in order.
class Parser {
 public:
  ParsedScript run(std::string_view text) {
    std::size_t start = 0;
    // The test is <= so that an empty text still counts as one blank line and gives an empty
    // script. A text ending in a line end gets one more blank line, which does nothing.
    while (start <= text.size()) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      ++line_;
      // The header has to be taken from the raw line, because commandWords drops it as a comment.
      // The first line is still parsed afterwards like the others.
      if (line_ == 1) takeHeader(text.substr(start, end - start));
      if (!parseLine(commandWords(text.substr(start, end - start)))) return ParsedScript{std::nullopt, error_};
      start = end + 1;
    }
    // The end is the time reached, not that of the last command, so a closing wait or at lengthens
    // the script even with nothing after it.
    script_.end = now_;
    return ParsedScript{std::move(script_), std::nullopt};
  }

 private:
  // Returns false so that a parse method can record its error and stop in one statement. The error
  // gets the number of the line being parsed.
  bool fail(std::string message) {
    error_ = ScriptError{line_, std::move(message)};
    return false;
  }

  // "# quibroll VERSION" on the first line names the program that recorded it.
  void takeHeader(std::string_view line) {
    static constexpr std::string_view kHeader = "# quibroll ";
    if (!line.starts_with(kHeader)) return;
    const std::vector<std::string_view> words = wordsOf(line.substr(kHeader.size()));
    // Anything but a single word after the prefix is taken for an ordinary comment and leaves the
    // version unset.
    if (words.size() == 1) script_.version = std::string(words[0]);
  }

  bool parseLine(const std::vector<std::string_view>& words) {
    if (words.empty()) return true;
    const std::string_view command = words[0];
    if (command == "clock") return parseClock(words);
    if (command == "file") return parseDataFile(words);
    if (command == "practice") return parsePractice(words);
    // clock, file and practice have returned by now, so they may stand in any order among
    // themselves. Once a line gets here, even a wait, each of them is refused.
    anyCommand_ = true;
    if (command == "key") return parseKey(words);
    if (command == "wait") return parseWait(words);
    if (command == "at") return parseAt(words);
    if (command == "shot") return parseFile(words, ScriptCommand::Kind::Shot);
    if (command == "dump") return parseFile(words, ScriptCommand::Kind::Dump);
    if (command == "quit") {
      if (words.size() != 1) return fail("quit takes no argument");
      add(ScriptCommand{ScriptCommand::Kind::Quit, now_, {}, {}, line_});
      return true;
    }
    return fail("unknown command " + quoted(command) + " (known: key, wait, at, clock, file, practice, shot, dump, quit)");
  }

  bool parseClock(const std::vector<std::string_view>& words) {
    if (anyCommand_ || script_.clock) return fail("clock must come before every other command");
    if (words.size() != 2) return fail("clock takes one time of day, HH:MM:SS or HH:MM:SS.hh");
    script_.clock = parseTimeOfDay(words[1]);
    if (!script_.clock) return fail("bad time of day " + quoted(words[1]) + ": write it as HH:MM:SS or HH:MM:SS.hh");
    return true;
  }

  bool parsePractice(const std::vector<std::string_view>& words) {
    if (anyCommand_ || script_.practice) return fail("practice must come once, before every command but clock and file");
    if (words.size() != 2) return fail("practice takes a maze and a start key, MAZE or MAZE,KEY (12,F)");
    script_.practice = parsePracticeHole(words[1]);
    if (!script_.practice) {
      return fail("bad practice hole " + quoted(words[1]) + ": a maze from 1 to 12, and a start key E, D, S or F");
    }
    return true;
  }

  bool parseDataFile(const std::vector<std::string_view>& words) {
    if (anyCommand_) return fail("file must come before every command but clock");
    if (words.size() != 3) {
      return fail("file takes a file name and its bytes in hexadecimal, or the word empty or absent");
    }
    if (!isDataFileName(words[1])) {
      return fail("file names one of the game's files, QUIBROLL.DAT, QUIBSPED.DAT, QUIBFLKR.DAT or TEMPQUIB.DAT, not " +
                  quoted(words[1]));
    }
    for (const DataFileImage& earlier : script_.files) {
      if (earlier.name == words[1]) return fail("file " + std::string(words[1]) + " is given twice");
    }
    // The bytes have three states: none means the file is absent, an empty string means it exists
    // with nothing in it, and otherwise they are its content. fileLine writes the same three.
    DataFileImage file{std::string(words[1]), std::nullopt, line_};
    const std::string_view content = words[2];
    if (content == "empty") {
      file.bytes = std::string();
    } else if (content != "absent") {
      // Two digits make a byte, hence the factor 2. Checking the length first avoids building a
      // string that would be refused anyway.
      if (content.size() > 2 * kLargestDataFile) {
        return fail("file " + file.name + " holds more than " + std::to_string(kLargestDataFile) + " bytes");
      }
      file.bytes = bytesOfHex(content);
      if (!file.bytes) return fail("the bytes of " + file.name + " must be pairs of hexadecimal digits");
    }
    script_.files.push_back(std::move(file));
    return true;
  }

  // The digits may be in either case: "4a" and "4A" both give the byte 74. An odd number of digits
  // or any other character gives none.
  static std::optional<std::string> bytesOfHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    const auto digit = [](char c) {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
      const int high = digit(hex[i]);
      const int low = digit(hex[i + 1]);
      if (high < 0 || low < 0) return std::nullopt;
      bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
  }

  bool parseKey(const std::vector<std::string_view>& words) {
    if (words.size() != 2) {
      return fail(
          "key takes one key: a printable character, Space, Up, Down, Left, Right, PgUp, PgDn, "
          "Home, End, Ins, Del, Enter, Esc, Backspace, Tab or F1 to F10");
    }
    const auto key = keyFromName(words[1]);
    if (!key) return fail("unknown key " + quoted(words[1]));
    ScriptCommand command{ScriptCommand::Kind::Key, now_, *key, {}, line_};
    add(std::move(command));
    return true;
  }

  bool parseWait(const std::vector<std::string_view>& words) {
    static constexpr const char* kForm = ": write it as 2.5s, 300ms or 18t";
    if (words.size() != 2) return fail(std::string("wait takes one duration") + kForm);
    const std::string_view word = words[1];
    std::optional<Wide> length;
    bool known = true;
    // "ms" must be tried before "s", since 300ms ends in both; the other way round, "300m" would
    // reach parseDecimal and be refused.
    if (word.ends_with("ms")) {
      const auto d = parseDecimal(word.substr(0, word.size() - 2));
      known = d.has_value();
      if (d) length = exactNanos(*d, kMillisecond);
    } else if (word.ends_with("s")) {
      const auto d = parseDecimal(word.substr(0, word.size() - 1));
      known = d.has_value();
      if (d) length = exactNanos(*d, kSecond);
    } else if (word.ends_with("t")) {
      const auto d = parseDecimal(word.substr(0, word.size() - 1));
      known = d.has_value();
      if (d) length = tickNanos(*d);
    } else {
      known = false;
    }
    // A word that is no duration and one that is too fine get different messages: known is false
    // for the first, while the second parsed but left length empty.
    if (!known) return fail("bad duration " + quoted(word) + kForm);
    if (!length) return fail("duration " + quoted(word) + " is finer than a nanosecond");
    // The sum is made in 128 bits and checked in moveTo before it is narrowed, so even a wait of
    // 24 figures is reported as too late rather than wrapping round.
    return moveTo(now_ + *length, word);
  }

  bool parseAt(const std::vector<std::string_view>& words) {
    if (words.size() != 2 && words.size() != 3) {
      return fail("at takes one time in seconds from the start, such as 12.5, and perhaps the host call there");
    }
    // 0 stands for a line that gives no call; a written call starts at 1.
    std::int64_t call = 0;
    if (words.size() == 3) {
      const auto d = parseDecimal(words[2]);
      if (!d || d->digits != 0 || d->value < 1 || d->value > 1'000'000'000) {
        return fail("bad call " + quoted(words[2]) + ": write the host call at that time as a whole number from 1");
      }
      call = static_cast<std::int64_t>(d->value);
    }
    const auto d = parseDecimal(words[1]);
    if (!d) return fail("bad time " + quoted(words[1]) + ": write the seconds from the start, such as 12.5");
    const auto t = exactNanos(*d, kSecond);
    if (!t) return fail("time " + quoted(words[1]) + " is finer than a nanosecond");
    // An equal time is allowed, so several at lines can name the same moment with different calls.
    if (*t < now_) {
      return fail("at " + std::string(words[1]) + " is earlier than the script time, " + secondsText(now_) + " s");
    }
    if (!moveTo(*t, words[1])) return false;
    // Set after moveTo, which clears the call whenever the time changes. An at without a call also
    // resets it to 0, even when the time stays the same.
    call_ = call;
    return true;
  }

  bool parseFile(const std::vector<std::string_view>& words, ScriptCommand::Kind kind) {
    const bool shot = kind == ScriptCommand::Kind::Shot;
    if (words.size() != 2) return fail(shot ? "shot takes one file name ending in .png" : "dump takes one file name");
    // A bare ".png" is refused because a name must come before the ending. Mixed case such as
    // ".Png" is refused too.
    if (shot && !(words[1].size() > 4 && (words[1].ends_with(".png") || words[1].ends_with(".PNG")))) {
      return fail("shot writes a PNG file: its name must end in .png, not " + quoted(words[1]));
    }
    add(ScriptCommand{kind, now_, {}, std::string(words[1]), line_});
    return true;
  }

  // Checks only the upper limit. That time never runs backwards rests on the callers: a wait
  // cannot be negative, and parseAt refuses an earlier time.
  bool moveTo(Wide t, std::string_view word) {
    if (t > kLatestScriptTime) return fail("time " + quoted(word) + " goes past the latest script time, 1000000000 s");
    // A call belongs to the time it was given with.
    if (static_cast<Nanos>(t) != now_) call_ = 0;
    now_ = static_cast<Nanos>(t);
    return true;
  }

  // Gives the command the current host call, so each command after `at 12.5 3` carries call 3
  // until the time moves or another at line comes.
  void add(ScriptCommand command) {
    command.call = call_;
    script_.commands.push_back(std::move(command));
  }

  Script script_;
  ScriptError error_;
  Nanos now_ = 0;
  std::int64_t call_ = 0;
  int line_ = 0;
  bool anyCommand_ = false;
};

// The caller must make sure that at + 1 lies inside the text. A result of -1 means that one of the
// two characters is no digit.
int twoDigits(std::string_view s, std::size_t at) {
  const char a = s[at];
  const char b = s[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  return 10 * (a - '0') + (b - '0');
}

}  // namespace

// With the mark left in place, the header would not be recognised, and a first line that is a
// comment would be reported as an unknown command.
ParsedScript parseScript(std::string_view text) {
  // An editor may start the text with a byte-order mark; it is no command.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return Parser{}.run(text);
}

// Lists the first word of each line that has one, in order and with repeats, without checking that
// it is a known command. The names are views into the text and must not outlive it.
std::vector<std::string_view> scriptCommandNames(std::string_view text) {
  std::vector<std::string_view> names;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::vector<std::string_view> words = commandWords(text.substr(start, end - start));
    if (!words.empty()) names.push_back(words.front());
    start = end + 1;
  }
  return names;
}

ParsedScript readScript(const std::filesystem::path& file) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(systemName(file).c_str(), "rb"), &std::fclose);
  const auto unreadable = [] {
    return ParsedScript{std::nullopt, ScriptError{0, std::string("cannot be read: ") + std::strerror(errno)}};
  };
  if (!in) return unreadable();
  std::string text;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) text.append(buffer, got);
  // fread returns 0 both at the end and on an error. Without this test, a file that failed halfway
  // would be parsed as a shorter script.
  if (std::ferror(in.get())) return unreadable();
  return parseScript(text);
}

std::string scriptErrorText(const std::filesystem::path& file, const ScriptError& error) {
  if (error.line == 0) return file.string() + ": " + error.message;
  return file.string() + ":" + std::to_string(error.line) + ": " + error.message;
}

std::optional<Nanos> parseTimeOfDay(std::string_view text) {
  // The length is settled first because the tests below read fixed positions. 09:30:15.25 gives
  // 34215 s plus 250 ms.
  if (text.size() != 8 && text.size() != 11) return std::nullopt;
  if (text[2] != ':' || text[5] != ':' || (text.size() == 11 && text[8] != '.')) return std::nullopt;
  const int hours = twoDigits(text, 0);
  const int minutes = twoDigits(text, 3);
  const int seconds = twoDigits(text, 6);
  const int hundredths = text.size() == 11 ? twoDigits(text, 9) : 0;
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59 || hundredths < 0) {
    return std::nullopt;
  }
  return ((hours * 60LL + minutes) * 60 + seconds) * kSecond + hundredths * 10 * kMillisecond;
}

std::string clockLine(Nanos timeOfDay) {
  Nanos t = timeOfDay % kDay;
  // The remainder of a negative time is negative, so a day is added: one second before midnight
  // comes out as 23:59:59.00.
  if (t < 0) t += kDay;
  // Anything finer than a hundredth is dropped, not rounded. An hour holds 360000 hundredths and a
  // minute 6000, so 3421525 gives 09:30:15.25.
  const long long hundredths = t / (10 * kMillisecond);
  char text[32];
  std::snprintf(text, sizeof text, "clock %02lld:%02lld:%02lld.%02lld\n", hundredths / 360000, hundredths / 6000 % 60,
                hundredths / 100 % 60, hundredths % 100);
  return text;
}

std::string keyLines(const KeyPress& key) {
  const std::string name = keyName(key.code, key.scan);
  // A key without a name cannot be written in a script, so it yields no lines at all, not even its
  // time.
  if (name.empty()) return {};
  // Call 1 is left out of the line, so it reads back as 0, the value for no call given.
  const std::string call = key.call > 1 ? " " + std::to_string(key.call) : "";
  return "at " + secondsText(key.stamp < 0 ? 0 : key.stamp) + call + "\nkey " + name + "\n";
}

std::string headerLine() { return "# quibroll " + std::string(kVersion) + "\n"; }

std::string fileLine(const DataFileImage& file) {
  std::string line = "file " + file.name + " ";
  if (!file.bytes) return line + "absent\n";
  if (file.bytes->empty()) return line + "empty\n";
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char c : *file.bytes) {
    // A negative char shifted right would give a negative index into kHex; the cast keeps both
    // halves within 0 to 15.
    const auto byte = static_cast<unsigned char>(c);
    line += kHex[byte >> 4];
    line += kHex[byte & 15];
  }
  return line + "\n";
}

std::string practiceLine(const PracticeHole& hole) { return "practice " + practiceHoleText(hole) + "\n"; }

// The match is exact, so a name in lower case is refused.
bool isDataFileName(std::string_view name) {
  return std::find(std::begin(kDataFileNames), std::end(kDataFileNames), name) != std::end(kDataFileNames);
}

}  // namespace quib
