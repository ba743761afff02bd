/*
 * Runs the whole game with a player supplying the keys and throws Broken as soon as a rule is
 * violated. watchedRun steps through the flow states; during each one the game's host calls land
 * in WatchedPlatform, which checks first and then lets the player act. Both sides share the
 * platform's current flow and figures, and the platform reads the game's state through a pointer
 * set once the game exists. The data files are checked for form whenever their directory changes
 * and once more at the end. After each finished course the best scores are also compared, byte for
 * byte, with a table worked out independently here.
 */
#include "support/watch/watched_game.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "flow/quibroll.h"
#include "host/data_files.h"
#include "host/errors.h"
#include "host/pc.h"
#include "host/pc_settings.h"
#include "host/platform.h"
#include "state/game.h"

namespace quib::watch {

namespace {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr int kSpriteSize = 8;

std::optional<std::string> bytesOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // No value means the file could not be opened, while an empty file gives an empty string; the
  // lock file check and the best-scores comparison depend on that difference.
  if (!in) return std::nullopt;
  return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string flowName(Flow flow) {
  static constexpr const char* kNames[] = {
      "program start", "restart entry", "first-hole set-up",   "hole set-up", "play", "time-limit end",
      "hole end",      "course end",    "another-game prompt", "exit screen", "end"};
  // The names stand in the order of Flow's enumerators, and the index is not range checked, so a
  // change to the enum needs the same change here.
  return kNames[static_cast<int>(flow)];
}

// A number line as the game writes it: " 85 ", " 0 " or "-1 ", then CR LF.
bool isNumberLine(const std::string& line, std::int16_t* value = nullptr) {
  if (line.size() < 5 || !line.ends_with(" \r\n")) return false;
  // Drops the sign column in front and the blank, CR and LF behind: " 85 " with its line end is
  // six characters, and two remain. The limit of five digits then keeps stol from overflowing.
  const std::string digits = line.substr(1, line.size() - 4);
  if (digits.empty() || digits.size() > 5 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  const long v = (line[0] == '-' ? -1 : 1) * std::stol(digits);
  if (v < -32768 || v > 32767) return false;
  if (value != nullptr) *value = static_cast<std::int16_t>(v);
  // Writing the value out again and comparing rejects what the digit test lets through, such as
  // leading zeros or a first character that is neither blank nor minus.
  return line == DataFiles::numberForm(static_cast<std::int16_t>(v)) + "\r\n";
}

struct Record {
  std::string initials;
  std::string time;
  std::int16_t mazes = 0;
  bool empty() const { return initials == "---"; }
  std::string line() const { return initials + "," + time + "," + DataFiles::numberForm(mazes) + "\r\n"; }
};

bool isTime(const std::string& t) {
  const auto digit = [&](std::size_t i) { return t[i] >= '0' && t[i] <= '9'; };
  // The length is tested first, so the indexing stays in bounds. The fixed width of H:MM:SS also
  // lets times be ordered by plain string comparison.
  return t.size() == 7 && digit(0) && t[1] == ':' && digit(2) && t[2] <= '5' && digit(3) && t[4] == ':' && digit(5) &&
         t[5] <= '5' && digit(6);
}

// The best-scores table as the game writes it: five lines, real records in
// ascending order of time, then the empty entries. Empty when all is well.
std::string tableProblem(const std::string& bytes, std::vector<Record>* table = nullptr) {
  std::vector<Record> records;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) return "a line without its CR LF";
    const std::string line = bytes.substr(at, end + 2 - at);
    at = end + 2;
    const std::size_t first = line.find(',');
    // A missing first comma is carried over into second, so the one test below catches both cases.
    const std::size_t second = first == std::string::npos ? first : line.find(',', first + 1);
    if (second == std::string::npos) return "a line that is not a record: " + line;
    Record r{line.substr(0, first), line.substr(first + 1, second - first - 1), 0};
    if (!isNumberLine(line.substr(second + 1), &r.mazes)) return "a record without its number of mazes: " + line;
    const bool letters = r.initials.size() == 3 &&
                         std::all_of(r.initials.begin(), r.initials.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    // An empty entry must have zero time and zero mazes; any other needs three capitals, a valid
    // time and 6 or 12 mazes.
    if (r.empty() ? r.time != "0:00:00" || r.mazes != 0
                  : !letters || !isTime(r.time) || (r.mazes != 6 && r.mazes != 12)) {
      return "a record of another form: " + line;
    }
    if (!records.empty() && records.back().empty() && !r.empty()) return "a record after an empty entry: " + line;
    // Equal times pass; only a strictly smaller time after a larger one is out of order.
    if (!records.empty() && !r.empty() && r.time < records.back().time) return "records out of order: " + line;
    records.push_back(r);
  }
  if (records.size() != 5) return std::to_string(records.size()) + " records instead of five";
  if (table != nullptr) *table = records;
  return {};
}

// The table the best-scores step should leave: the old one with the new
// record put before every record that is not better, cut to five.
std::string expectedTable(std::optional<std::string> old, const Record& added) {
  std::vector<Record> table;
  if (!old) {
    table.assign(5, Record{"---", "0:00:00", 0});
    table[0] = added;
  } else {
    // Fills the table only if the old bytes are well formed; the code below relies on five
    // entries.
    tableProblem(*old, &table);
    const auto value = [](const Record& r) {
      // The time's digits are read as one number, so 1:23:45 becomes 12345. An empty entry counts
      // as 29999, so 2:59:59 (25959) can replace one but 3:00:00 (30000) cannot.
      const std::string t = r.empty() ? "29999" : r.time.substr(0, 1) + r.time.substr(2, 2) + r.time.substr(5, 2);
      return std::stoi(t);
    };
    // A tie with the fifth entry leaves the table unchanged.
    if (value(added) >= value(table[4])) return *old;
    // A tie higher up puts the new record ahead of the old one. Empty entries need their own test
    // because their 0:00:00 would otherwise compare as the best time.
    const auto place =
        std::find_if(table.begin(), table.end(), [&](const Record& r) { return r.empty() || !(r.time < added.time); });
    table.insert(place, added);
    table.resize(5);
  }
  std::string bytes;
  for (const Record& r : table) bytes += r.line();
  return bytes;
}

class WatchedPlatform final : public Platform {
 public:
  WatchedPlatform(std::filesystem::path directory, Player& player, Nanos timeLimit)
      : directory_(std::move(directory)), player_(player), timeLimit_(timeLimit) {}

  void watch(const Game& game) { game_ = &game; }
  void enter(Flow flow) {
    flow_ = flow;
    player_.entering(flow);
  }
  Flow flow() const { return flow_; }
  Figures& figures() { return figures_; }

  void sync(Pc& pc) override {
    check(pc);
    if (pc.now() >= timeLimit_) throw RunEnded{0, ""};
    const int before = pc.keyBuffer().size();
    player_.meanwhile(Moment{pc, game_->state, flow_});
    // Only growth of the buffer counts, so a player who removes keys does not lower the figure.
    figures_.keys += std::max(0, pc.keyBuffer().size() - before);
  }

  void waitForKey(Pc& pc) override {
    check(pc);
    player_.answer(Moment{pc, game_->state, flow_});
    if (pc.keyBuffer().empty()) fail(pc, "the player was asked for a key and gave none");
    figures_.keys += pc.keyBuffer().size();
    // Tested after the answer, since the player may have advanced the clock while deciding.
    if (pc.now() >= timeLimit_) throw RunEnded{0, ""};
  }

  void tone(const Tone&) override {}

  [[noreturn]] void fail(const Pc& pc, const std::string& what) const {
    throw Broken("in the " + flowName(flow_) + " at " + std::to_string(pc.now() / kMillisecond) +
                 " ms of emulated time: " + what);
  }

  // Everything that must hold whatever the player does.
  void check(const Pc& pc) {
    const GameState& s = game_->state;
    // The counter is remembered in every flow state, so a change made outside play is not counted
    // as a frame when play begins.
    if (flow_ == Flow::Play && s.frameCounter != lastFrameCounter_) ++figures_.frames;
    lastFrameCounter_ = s.frameCounter;
    const auto onScreen = [](const Point& p) {
      // Positions are top-left corners, so the largest are 312 and 192, where an 8-pixel sprite
      // still fits entirely.
      return p.x >= 0 && p.y >= 0 && p.x <= kScreenWidth - kSpriteSize && p.y <= kScreenHeight - kSpriteSize;
    };
    if (!onScreen(s.ball))
      fail(pc, "the ball is off the screen at " + std::to_string(s.ball.x) + "," + std::to_string(s.ball.y));
    if (!onScreen(s.pusher)) {
      fail(pc, "the pusher is off the screen at " + std::to_string(s.pusher.x) + "," + std::to_string(s.pusher.y));
    }
    // The files are looked at whenever the directory has changed.
    struct stat info {};
    if (::stat(directory_.c_str(), &info) != 0) fail(pc, "the data directory is gone");
    // A directory's modification time moves when entries are created, removed or renamed, not when
    // a file is rewritten in place; the check at the end of watchedRun does not depend on it.
    const auto changed = static_cast<std::int64_t>(info.st_mtim.tv_sec) * kSecond + info.st_mtim.tv_nsec;
    if (changed != directoryChanged_) {
      directoryChanged_ = changed;
      if (const std::string problem = dataFilesProblem(directory_); !problem.empty()) fail(pc, problem);
    }
  }

 private:
  std::filesystem::path directory_;
  Player& player_;
  Nanos timeLimit_;
  // Null until watch is called, which must happen before the first check, since check reads
  // through it.
  const Game* game_ = nullptr;
  Flow flow_ = Flow::ProgramStart;
  Figures figures_;
  std::int16_t lastFrameCounter_ = 0;
  // Starts at -1 so that the first check normally examines the files.
  std::int64_t directoryChanged_ = -1;
};

}  // namespace

Figures& Figures::operator+=(const Figures& more) {
  runs += more.runs;
  courses += more.courses;
  unforfeited += more.unforfeited;
  frames += more.frames;
  keys += more.keys;
  emulated += more.emulated;
  return *this;
}

std::string dataFilesProblem(const std::filesystem::path& directory) {
  std::error_code error;
  // With an error code passed, a directory that cannot be opened yields an empty range, and the
  // failure is reported after the loop.
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    const std::string name = entry.path().filename().string();
    const std::optional<std::string> bytes = bytesOf(entry.path());
    if (!entry.is_regular_file() || !bytes) return name + ": not a file the game can read";
    if (name == "QUIBSPED.DAT") {
      if (!isNumberLine(*bytes)) return name + ": not one number line";
    } else if (name == "TEMPQUIB.DAT") {
      if (*bytes != " 0 \r\n" && *bytes != " 1 \r\n") return name + ": not a sound flag of 0 or 1";
    } else if (name == "QUIBFLKR.DAT") {
      if (*bytes != "SNOW SUPPRESSION ON\r\n") return name + ": not the snow-suppression line";
    } else if (name == "QUIBROLL.DAT") {
      if (const std::string problem = tableProblem(*bytes); !problem.empty()) return name + ": " + problem;
    } else if (name == "QUIBROLL.LCK") {
      if (!bytes->empty()) return name + ": the best scores' lock file, not empty";
    } else {
      return name + ": a file the game does not write";
    }
  }
  if (error) return "the data directory cannot be listed: " + error.message();
  return {};
}

Figures watchedRun(const std::filesystem::path& directory, Player& player, Nanos startOfDay, Nanos timeLimit) {
  WatchedPlatform platform(directory, player, timeLimit);
  Pc pc(platform, PcSettings{startOfDay, directory});
  Game game(pc);
  platform.watch(game);
  const std::filesystem::path scores = directory / "QUIBROLL.DAT";
  Flow flow = Flow::ProgramStart;
  try {
    while (flow != Flow::End) {
      platform.enter(flow);
      // Read before the state runs, because the course end may replace the file.
      const std::optional<std::string> before = flow == Flow::CourseEnd ? bytesOf(scores) : std::nullopt;
      const Flow next = runFlowState(game, flow);
      if (flow == Flow::CourseEnd) {
        // Reached only when the state returns, so a run ended partway through it neither counts
        // the course nor compares the table.
        ++platform.figures().courses;
        // Nothing is lost: the table is the old one, or the old one with
        // this course's record in its place.
        const GameState& s = game.state;
        if (s.forfeitFlag != 1) ++platform.figures().unforfeited;
        const std::optional<std::string> after = bytesOf(scores);
        const std::optional<std::string> wanted =
            s.forfeitFlag == 1 ? before
                               : expectedTable(before, Record{s.initials, s.courseTotal,
                                                              static_cast<std::int16_t>(s.endOfCourseIndex - 1)});
        // Two missing files compare equal; a file on one side only is a failure.
        if (after != wanted) {
          platform.fail(
              pc, "the best scores are " + after.value_or("(no file)") + " instead of " + wanted.value_or("(no file)"));
        }
      }
      flow = next;
    }
    platform.enter(Flow::End);
    // Covers whatever changed after the last host call. Broken is not caught below, so a failure
    // here still reaches the caller.
    platform.check(pc);
  } catch (const RunEnded&) {
    // The player or the time limit ended the run.
  }
  if (const std::string problem = dataFilesProblem(directory); !problem.empty()) platform.fail(pc, problem);
  Figures figures = platform.figures();
  figures.runs = 1;
  figures.emulated = pc.now();
  return figures;
}

}  // namespace quib::watch
