// A course whose window closed, resumed at the next start: replayed at full
// speed to the moment of the close, it stands exactly where a session never
// closed stands at that moment, and goes on to the same end.
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/course_watch.h"
#include "app/recordings_folder.h"
#include "app/script.h"
#include "app/script_player.h"
#include "app/verification.h"
#include "flow/quibroll.h"
#include "host/errors.h"
#include "host/pc.h"
#include "host/pc_settings.h"
#include "host/platform.h"
#include "host/screen_picture.h"
#include "manual_window_clock.h"
#include "platform/sdl/sdl_platform.h"

namespace quib {
namespace {

namespace fs = std::filesystem;

// A six-hole course: the first hole steered, paused and forfeited, each
// other one steered and forfeited; the farewell ends it.
std::string session() {
  std::string text = "clock 08:00:00\nfile QUIBSPED.DAT 2032323830200d0a\n";
  const auto key = [&](double t, const char* name) {
    char line[64];
    std::snprintf(line, sizeof line, "at %.1f\nkey %s\n", t, name);
    text += line;
  };
  key(12, "G");
  key(14, "1");
  key(16, "Space");
  key(19, "F");
  key(21, "P");
  key(24, "Space");
  double t = 26;
  for (int hole = 0; hole < 6; ++hole) {
    if (hole > 0) {
      key(t, "Space");  // Press Any Key to Begin
      key(t + 2, "D");
      t += 4;
    }
    key(t, "N");
    key(t + 1, "Y");
    t += 5;
    if (hole < 5) key(t - 2, "Space");  // the hole-end window
  }
  key(t, "N");
  key(t + 2, "Space");
  return text;
}

// What a session shows and where its clocks stand.
struct Moment {
  std::string screen;
  Nanos timeOfDay = 0;
  Nanos now = 0;
  std::int64_t frames = 0;
};

Moment momentOf(const Pc& pc) { return Moment{dumpScreen(pc), pc.timeOfDay(), pc.now(), pc.framesRun()}; }

struct Stopped {};

// The session never closed, headless, seen at the first host call at or
// after `at`, as a resumed window hands over.
class SeenAt final : public Platform {
 public:
  SeenAt(Script script, Nanos at) : player_(std::move(script), nullptr), at_(at) {}
  void sync(Pc& pc) override {
    player_.runDue(pc);
    if (pc.now() >= at_) see(pc);
  }
  void waitForKey(Pc& pc) override {
    for (;;) {
      player_.runDue(pc, true);
      if (!pc.keyBuffer().empty()) return;
      if (pc.now() >= at_) see(pc);
      const std::optional<Nanos> next = player_.nextCommandTime();
      pc.advanceTo(next ? std::min(*next, at_) : at_);
    }
  }
  void tone(const Tone&) override {}
  Moment seen;

 private:
  [[noreturn]] void see(const Pc& pc) {
    seen = momentOf(pc);
    throw Stopped{};
  }
  ScriptPlayer player_;
  Nanos at_;
};

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string windowTitle() {
  for (Uint32 id = 1; id < 16; ++id) {
    if (SDL_Window* window = SDL_GetWindowFromID(id)) return SDL_GetWindowTitle(window);
  }
  return "";
}

class Resume : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  void SetUp() override {
    folder = fs::temp_directory_path() / ("quibroll-resume-test-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "closed");
    fs::create_directories(folder / "resumed");
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
};

TEST_F(Resume, AClosedCourseGoesOnFromWhereItStood) {
  const std::string whole = session();
  const Script full = parseScript(whole).script.value();
  const Verification unclosed = verifyRecording(whole);
  ASSERT_EQ(unclosed.result, Verification::Result::Finished) << unclosed.reason;

  const struct {
    const char* moment;
    double at;
  } moments[] = {
      {"during play", 20.0},
      {"in a dialog (paused)", 22.5},
      {"at the hole-end window", 29.5},
      {"between holes (Press Any Key to Begin)", 31.5},
      {"in the forfeit dialog", 26.5},
  };
  for (const auto& m : moments) {
    SCOPED_TRACE(m.moment);
    const Nanos closedAt = static_cast<Nanos>(m.at * kSecond);

    // The session never closed, at that moment.
    SeenAt reference(full, closedAt);
    {
      Pc pc(reference, PcSettings{*full.clock, folder / "closed"});
      for (const DataFileImage& f : full.files) std::ofstream(folder / "closed" / f.name, std::ios::binary) << *f.bytes;
      EXPECT_THROW(runQuibRoll(pc), Stopped);
    }

    // What the closed window left: its keys up to the close, then "at T" and quit.
    std::string closed;
    for (const ScriptCommand& c : full.commands) {
      if (c.at <= closedAt) closed += keyLines(KeyPress{c.key.code, c.key.scan, c.at, 0});
    }
    char end[64];
    std::snprintf(end, sizeof end, "at %.1f\nquit\n", m.at);
    closed = headerLine() + clockLine(*full.clock) + fileLine(full.files[0]) + closed + end;
    std::vector<std::string> refused;
    Resumption resumption = resumptionOf(parseScript(closed).script.value(), refused);
    EXPECT_EQ(resumption.at, closedAt);

    // The next start resumes it in a window, recording afresh.
    const fs::path recording = folder / "resumed" / "again.txt";
    Moment handedOver;
    WindowOptions options{resumption.script.clock, recording, resumption.script};
    options.recordFiles = resumption.script.files;
    options.resumeAt = resumption.at;
    {
      options.resumed = [] { throw RunEnded{0, "handed over"}; };
      SdlPlatform platform(std::move(options));
      Pc pc(platform, PcSettings{platform.startOfDay(), folder / "resumed"});
      for (const DataFileImage& f : full.files)
        std::ofstream(folder / "resumed" / f.name, std::ios::binary) << *f.bytes;
      CourseWatch watch(pc);
      try {
        watch.run();
        ADD_FAILURE() << "the game ended before the moment of the close";
      } catch (const RunEnded& ended) {
        EXPECT_EQ(ended.message, "handed over");
        handedOver = momentOf(pc);
        EXPECT_EQ(windowTitle(), "QuibRoll (resumed)");
        EXPECT_TRUE(watch.inCourse());
      }
    }
    EXPECT_EQ(handedOver.now, reference.seen.now);
    EXPECT_EQ(handedOver.timeOfDay, reference.seen.timeOfDay);
    EXPECT_EQ(handedOver.frames, reference.seen.frames);
    EXPECT_EQ(handedOver.screen, reference.seen.screen);

    // Its new recording holds the course so far; with the keys the player
    // goes on with, it ends as the session never closed.
    std::string goesOn = readAll(recording);
    EXPECT_TRUE(goesOn.starts_with(headerLine() + clockLine(*full.clock) + fileLine(full.files[0])));
    for (const ScriptCommand& c : full.commands) {
      if (c.at > closedAt) goesOn += keyLines(KeyPress{c.key.code, c.key.scan, c.at, 0});
    }
    const Verification resumed = verifyRecording(goesOn);
    EXPECT_EQ(resumed.result, Verification::Result::Finished) << resumed.reason;
    EXPECT_EQ(verificationJson(resumed).substr(0, verificationJson(resumed).find("recordingDigest")),
              verificationJson(unclosed).substr(0, verificationJson(unclosed).find("recordingDigest")));
    EXPECT_EQ(resumed.finalDigest, unclosed.finalDigest);
    fs::remove(recording);
  }
}

}  // namespace
}  // namespace quib

namespace quib {
namespace {

// Replays a script at the host calls its keys name, as --verify does.
class ReplayOnly final : public Platform {
 public:
  explicit ReplayOnly(Script script) : player_(std::move(script), nullptr) {}
  void sync(Pc& pc) override { player_.runDue(pc); }
  void waitForKey(Pc& pc) override {
    player_.runDue(pc, true);
    if (pc.keyBuffer().empty()) throw RunEnded{0, ""};
  }
  void tone(const Tone&) override {}

 private:
  ScriptPlayer player_;
};

// A key that came at the game's second call at one emulated time, after the
// game had emptied the keyboard between the two, is not emptied away when
// the recording is replayed.
TEST_F(Resume, AKeyComesBackAtTheCallThatBroughtIt) {
  const fs::path recording = folder / "calls.txt";
  std::string polled;
  {
    ManualWindowClock clock;
    SdlPlatform platform(WindowOptions{8 * 3600 * kSecond, recording, {}}, clock);
    Pc pc(platform, PcSettings{platform.startOfDay(), folder / "closed"});
    pc.WAITTICKS(2);
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = SDL_SCANCODE_G;
    event.key.keysym.sym = SDLK_g;
    SDL_PushEvent(&event);
    clock.pass(5 * kMillisecond);
    pc.FLUSHKEYS();
    polled = pc.POLLKEY();
  }
  ASSERT_EQ(polled, "g");
  const std::string text = readAll(recording);
  EXPECT_NE(text.find(" 2\nkey g\n"), std::string::npos) << text;

  ReplayOnly replay(parseScript(text).script.value());
  Pc pc(replay, PcSettings{8 * 3600 * kSecond, folder / "resumed"});
  pc.WAITTICKS(2);
  pc.FLUSHKEYS();
  EXPECT_EQ(pc.POLLKEY(), "g");
}

}  // namespace
}  // namespace quib

namespace quib {
namespace {

// A window closed writes where it closed; resuming takes that moment and
// leaves the quit out.
TEST_F(Resume, AClosedWindowEndsItsRecordingWithTheMomentItClosed) {
  const fs::path recording = folder / "closed.txt";
  Nanos closedAt = 0;
  {
    ManualWindowClock clock;
    SdlPlatform platform(WindowOptions{8 * 3600 * kSecond, recording, {}}, clock);
    Pc pc(platform, PcSettings{platform.startOfDay(), folder / "closed"});
    pc.WAITTICKS(3);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    clock.pass(5 * kMillisecond);
    closedAt = pc.now();
    EXPECT_THROW(pc.POLLKEY(), RunEnded);
  }
  const std::string text = readAll(recording);
  char end[64];
  std::snprintf(end, sizeof end, "\nat %lld.%09lld\nquit\n", static_cast<long long>(closedAt / kSecond),
                static_cast<long long>(closedAt % kSecond));
  EXPECT_TRUE(text.ends_with(end)) << text;
  std::vector<std::string> refused;
  const Resumption resumption = resumptionOf(parseScript(text + "shot x.png\n").script.value(), refused);
  EXPECT_EQ(resumption.at, closedAt);
  EXPECT_TRUE(resumption.script.commands.empty());
  EXPECT_EQ(refused, std::vector<std::string>{"line 5: shot x.png"});
}

}  // namespace
}  // namespace quib

namespace quib {
namespace {

// The times of a recording's `at` lines, each with whether a key follows.
std::vector<std::pair<Nanos, bool>> timesOf(const std::string& text) {
  std::vector<std::pair<Nanos, bool>> times;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.starts_with("at ")) times.emplace_back(parseScript(line).script.value().end, false);
    if (line.starts_with("key ") && !times.empty()) times.back().second = true;
  }
  return times;
}

// What a game killed at any host call would leave: a recording that resumes
// less than a second of play before that call, and never after it; in play,
// in a long wait of one call and while the game waits for a key. The marks
// come no closer than a second after the line before them.
TEST_F(Resume, AtEveryHostCallTheRecordingStandsLessThanASecondBehindPlay) {
  const fs::path recording = folder / "killed.txt";
  ManualWindowClock clock;
  SdlPlatform platform(WindowOptions{8 * 3600 * kSecond, recording, {}}, clock);
  Pc pc(platform, PcSettings{platform.startOfDay(), folder / "closed"});
  const auto resumesAt = [&] {
    std::vector<std::string> refused;
    return resumptionOf(parseScript(readAll(recording)).script.value(), refused).at;
  };
  const auto standsBehind = [&](const char* when) {
    SCOPED_TRACE(when);
    const Nanos at = resumesAt();
    EXPECT_GT(at, pc.now() - kSecond);
    EXPECT_LE(at, pc.now());
  };
  // Five seconds of play at the default speed count.
  for (int frame = 0; frame < 350; ++frame) {
    pc.FRAMEDELAY(2280);
    standsBehind("in play");
    if (HasFailure()) return;
  }
  pc.WAITTICKS(30);  // as long as the instructions' pause
  standsBehind("after a long wait");
  pc.WAITTICKS(1);
  standsBehind("after a long wait");
  // A key after 3.5 s of waiting for it; it ends the recording.
  const Nanos waitFrom = pc.now();
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_G;
  key.key.keysym.sym = SDLK_g;
  clock.at(clock.now() + 3500 * kMillisecond, key);
  EXPECT_EQ(pc.GETKEY(), "g");
  EXPECT_EQ(resumesAt(), pc.now());

  const std::vector<std::pair<Nanos, bool>> times = timesOf(readAll(recording));
  int marksInTheWait = 0;
  Nanos before = 0;
  for (const auto& [at, keyed] : times) {
    if (!keyed) {
      EXPECT_GE(at - before, kSecond) << "a mark at " << at << " after a line at " << before;
      if (at > waitFrom) ++marksInTheWait;
    }
    before = at;
  }
  EXPECT_GE(marksInTheWait, 3);
  EXPECT_TRUE(times.back().second);
}

}  // namespace
}  // namespace quib
