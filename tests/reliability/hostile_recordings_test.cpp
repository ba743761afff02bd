// The window's recordings folder as a hostile world may have prepared it:
// links, named pipes and folders at the names it uses. A session goes through
// the folder as the window does (it looks for a course to resume, makes its
// recording, prunes, marks its course unfinished and clears the mark, and
// renames a best one), in a child process so that a hang ends the test
// instead of holding it up. Each set-up ends as the table says, without a
// hang, and nothing outside the data folder is touched.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/recordings_folder.h"
#include "app/script.h"
#include "app/session_recorder.h"
#include "child_process.h"
#include "host/errors.h"
#include "support/folder_listing.h"
#include "support/game_files.h"
#include "support/local_moment.h"
#include "support/test_machine.h"

namespace quib {
namespace {

namespace fs = std::filesystem;

// What stands at each name under a folder, its folders looked into but not
// its links: a file's bytes, a recording, or what else it is.
std::map<std::string, std::string> whatIsUnder(const fs::path& folder) {
  auto found = testing::whatIsIn(folder, true);
  for (auto& [name, what] : found) {
    if (what.starts_with(headerLine())) what = "<recording>";
  }
  return found;
}

// 2026-12-24 09:30:15 local time: the session's recording is 2026-12-24-093015.txt.
std::time_t sessionStart() { return testing::localMoment(2026, 12, 24, 9, 30, 15); }

// The session, as the window goes through the folder; what it says goes to
// the standard error stream, as the window's does.
void playSession(const fs::path& data, const std::string& during) {
  const RecordingsFolder folder(data);
  if (const auto resumed = folder.unfinished()) std::fprintf(stderr, "resumes %s\n", resumed->filename().c_str());
  std::optional<fs::path> recording;
  try {
    recording = folder.newRecording(sessionStart());
  } catch (const FatalError& error) {
    std::fprintf(stderr, "%s; the game goes on without a recording\n", error.what());
  }
  if (!recording) {
    // Nothing is recorded; and whatever the folder is asked, it does
    // nothing through that name.
    folder.prune({});
    folder.markUnfinished(data / "recordings" / "2026-12-24-093015.txt");
    folder.markUnfinished(std::nullopt);
    return;
  }
  SessionRecorder recorder(*recording, 8 * 3600 * kSecond, {}, SessionRecorder::Opening::MadeForIt);
  recorder.stopOnFailure();
  folder.prune(recorder.file());
  folder.markUnfinished(recorder.file());  // the course begins
  if (!during.empty() && std::system(during.c_str()) != 0) std::fprintf(stderr, "the set-up failed\n");
  if (folder.unfinished() != recorder.file()) std::fprintf(stderr, "the course could not be resumed\n");
  recorder.record(KeyPress{'g', 0x22, kSecond, 0});
  folder.markUnfinished(std::nullopt);  // the course is over and entered the best scores
  recorder.rename(RecordingsFolder::bestName(recorder.file()));
}

// The session in a child process: what it said, and how it ended (a hang
// is ended by SIGALRM, and fails).
testing::reliability::ChildOutcome inChild(const fs::path& data, const std::string& during) {
  testing::reliability::ChildLimits limits;
  limits.errorStream = true;
  return testing::reliability::inChild([&] { playSession(data, during); }, limits);
}

// A word for the shell, whatever it holds.
std::string shellWord(const std::string& text) {
  std::string word = "'";
  for (const char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

struct Hostile {
  const char* what;
  std::string setUp;   // shell commands run in the data folder first ($OUT is a folder outside it)
  std::string during;  // run in the data folder while the course is under way
  std::string said;    // what the session says; $DATA stands for the data folder
  std::map<std::string, std::string> after;  // under the data folder
};

const std::string kRecordingsLink =
    "quibroll: $DATA/recordings: cannot save the session's recording: a symbolic link of that name is in the way; "
    "remove the "
    "link and start the game again; the game goes on without a recording\n";

// 102 recordings elsewhere, the two oldest of them beyond the newest hundred.
const std::string kManyElsewhere =
    "mkdir \"$OUT/elsewhere\"; for i in $(seq 1 102); do printf old >\"$OUT/elsewhere/$(printf "
    "'2020-01-01-%06d.txt' $i)\"; done; ";

// The recordings folder with a link to each of those 102.
std::map<std::string, std::string> withLinksElsewhere(std::map<std::string, std::string> found) {
  for (int i = 1; i <= 102; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "2020-01-01-%06d.txt", i);
    found["recordings/" + std::string(name)] = "<link to " + std::string(name) + ">";
  }
  return found;
}

const std::vector<Hostile> kHostile = {
    {"an_ordinary_folder",
     "",
     "",
     "",
     {{"recordings", "<directory>"}, {"recordings/2026-12-24-093015-best.txt", "<recording>"}}},
    {"pipe_at_the_mark",
     "mkdir recordings && mkfifo recordings/unfinished",
     "",
     "",
     {{"recordings", "<directory>"}, {"recordings/2026-12-24-093015-best.txt", "<recording>"}}},
    {"link_for_the_folder",
     kManyElsewhere + "ln -s \"$OUT/elsewhere\" recordings",
     "",
     kRecordingsLink,
     {{"recordings", "<link to elsewhere>"}}},
    {"link_to_nothing_for_the_folder",
     "ln -s \"$OUT/missing\" recordings",
     "",
     kRecordingsLink,
     {{"recordings", "<link to missing>"}}},
    {"file_for_the_folder",
     "printf mine >recordings",
     "",
     "quibroll: $DATA/recordings: cannot save the session's recording: a file of that name is in the way; move it away "
     "and "
     "start the game again; the game goes on without a recording\n",
     {{"recordings", "mine"}}},
    {"link_at_the_mark",
     "mkdir recordings && printf 'clock 08:00:00\\n' >recordings/2026-12-24-080000.txt && printf "
     "'2026-12-24-080000.txt\\n' >\"$OUT/mark\" && ln -s \"$OUT/mark\" recordings/unfinished",
     "",
     "",
     {{"recordings", "<directory>"},
      {"recordings/2026-12-24-080000.txt", "clock 08:00:00\n"},
      {"recordings/2026-12-24-093015-best.txt", "<recording>"}}},
    {"link_at_the_old_marks_temporary_name",
     "mkdir recordings && printf precious >\"$OUT/target\" && ln -s \"$OUT/target\" recordings/unfinished.new",
     "",
     "",
     {{"recordings", "<directory>"},
      {"recordings/unfinished.new", "<link to target>"},
      {"recordings/2026-12-24-093015-best.txt", "<recording>"}}},
    {"link_to_nothing_at_the_recordings_name",
     "mkdir recordings && ln -s \"$OUT/missing\" recordings/2026-12-24-093015.txt",
     "",
     "",
     {{"recordings", "<directory>"},
      {"recordings/2026-12-24-093015.txt", "<link to missing>"},
      {"recordings/2026-12-24-093015-2-best.txt", "<recording>"}}},
    {"link_at_the_recordings_name",
     "mkdir recordings && printf precious >\"$OUT/target\" && ln -s \"$OUT/target\" recordings/2026-12-24-093015.txt",
     "",
     "",
     {{"recordings", "<directory>"},
      {"recordings/2026-12-24-093015.txt", "<link to target>"},
      {"recordings/2026-12-24-093015-2-best.txt", "<recording>"}}},
    {"links_among_the_recordings_to_prune",
     kManyElsewhere + "mkdir recordings && for f in \"$OUT\"/elsewhere/*; do ln -s \"$f\" recordings/; done", "", "",
     withLinksElsewhere({{"recordings", "<directory>"}, {"recordings/2026-12-24-093015-best.txt", "<recording>"}})},
    {"folder_at_the_old_marks_temporary_name",
     "mkdir -p recordings/unfinished.new",
     "",
     "",
     {{"recordings", "<directory>"},
      {"recordings/unfinished.new", "<directory>"},
      {"recordings/2026-12-24-093015-best.txt", "<recording>"}}},
    {"folder_at_the_best_name_during_the_course",
     "",
     "mkdir recordings/2026-12-24-093015-best.txt",
     "quibroll: cannot rename the recording $DATA/recordings/2026-12-24-093015.txt to 2026-12-24-093015-best.txt: "
     "something of that name is in the way; it keeps its name\n",
     {{"recordings", "<directory>"},
      {"recordings/2026-12-24-093015-best.txt", "<directory>"},
      {"recordings/2026-12-24-093015.txt", "<recording>"}}},
    {"folder_at_the_mark",
     "mkdir -p recordings/unfinished/inside",
     "",
     "the course could not be resumed\n",
     {{"recordings", "<directory>"},
      {"recordings/unfinished", "<directory>"},
      {"recordings/unfinished/inside", "<directory>"},
      {"recordings/2026-12-24-093015-best.txt", "<recording>"}}},
};

void PrintTo(const Hostile& c, std::ostream* out) { *out << c.what; }

class HostileRecordings : public ::testing::TestWithParam<Hostile> {
 protected:
  HostileRecordings() : data(testing::TestMachine::freshDirectory()), outside(testing::TestMachine::freshDirectory()) {}
  ~HostileRecordings() override {
    fs::remove_all(data);
    fs::remove_all(outside);
  }
  fs::path data;
  fs::path outside;
};

TEST_P(HostileRecordings, EndAsTheyShouldWithoutTouchingAnythingOutside) {
  const Hostile& c = GetParam();
  const std::string inData = "cd " + shellWord(data.string()) + " && OUT=" + shellWord(outside.string()) + " && ";
  if (!c.setUp.empty()) {
    ASSERT_EQ(testing::reliability::shell(inData + c.setUp), 0);
  }
  const auto before = whatIsUnder(outside);
  const auto outcome = inChild(data, c.during.empty() ? "" : "sh -c " + shellWord(inData + c.during));
  EXPECT_EQ(outcome.signal, 0) << (outcome.signal == SIGALRM ? "the session hung" : "a signal ended the session");
  EXPECT_EQ(outcome.status, 0);
  std::string said = c.said;
  for (auto at = said.find("$DATA"); at != std::string::npos; at = said.find("$DATA"))
    said.replace(at, 5, data.string());
  EXPECT_EQ(outcome.message, said);
  EXPECT_EQ(whatIsUnder(data), c.after);
  EXPECT_EQ(whatIsUnder(outside), before) << "something outside the data folder was touched";
}

INSTANTIATE_TEST_SUITE_P(EachSetUp, HostileRecordings, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.what); });

// The released program's window start in some of those folders, under SDL's
// dummy video driver: a start that looks for a course to resume (--resume
// ends it when there is none), or a short session recorded.
struct WindowStart {
  const char* what;
  std::string setUp;
  bool resume;  // --resume, else a session that quits at once
  int status;
  std::string said;
  std::map<std::string, std::string> after;  // a new recording's name is given as <new>
};

const std::string kNothingToResume = "quibroll: there is no unfinished course to resume in $DATA/recordings\n";

const std::vector<WindowStart> kWindowStarts = {
    {"a_session_in_an_ordinary_folder",
     "",
     false,
     0,
     "",
     {{"recordings", "<directory>"}, {"recordings/<new>.txt", "<recording>"}}},
    {"pipe_at_the_mark",
     "mkdir recordings && mkfifo recordings/unfinished",
     true,
     2,
     kNothingToResume,
     {{"recordings", "<directory>"}, {"recordings/unfinished", "<pipe>"}}},
    {"link_at_the_mark",
     "mkdir recordings && printf 'clock 08:00:00\\n' >recordings/2026-12-24-080000.txt && printf "
     "'2026-12-24-080000.txt\\n' >\"$OUT/mark\" && ln -s \"$OUT/mark\" recordings/unfinished",
     true,
     2,
     kNothingToResume,
     {{"recordings", "<directory>"},
      {"recordings/2026-12-24-080000.txt", "clock 08:00:00\n"},
      {"recordings/unfinished", "<link to mark>"}}},
    {"link_for_the_folder",
     kManyElsewhere + "ln -s \"$OUT/elsewhere\" recordings",
     false,
     0,
     kRecordingsLink,
     {{"recordings", "<link to elsewhere>"}}},
};

void PrintTo(const WindowStart& c, std::ostream* out) { *out << c.what; }

class HostileRecordingsInTheWindow : public ::testing::TestWithParam<WindowStart> {
 protected:
  HostileRecordingsInTheWindow()
      : data(testing::TestMachine::freshDirectory()),
        outside(testing::TestMachine::freshDirectory()),
        scratch(testing::TestMachine::freshDirectory()) {}
  ~HostileRecordingsInTheWindow() override {
    fs::remove_all(data);
    fs::remove_all(outside);
    fs::remove_all(scratch);
  }
  fs::path data;
  fs::path outside;
  fs::path scratch;  // the session's script and what the program says
};

// The session's recording, named by the wall clock, as <new>.
std::map<std::string, std::string> withNewRecordingsNamed(const std::map<std::string, std::string>& found) {
  std::map<std::string, std::string> named;
  for (const auto& [name, what] : found) {
    const bool fresh = name.starts_with("recordings/") && what == "<recording>";
    named[fresh ? "recordings/<new>.txt" : name] = what;
  }
  return named;
}

TEST_P(HostileRecordingsInTheWindow, EndAsTheyShouldWithoutTouchingAnythingOutside) {
  const WindowStart& c = GetParam();
  const std::string inData = "cd " + shellWord(data.string()) + " && OUT=" + shellWord(outside.string()) + " && ";
  if (!c.setUp.empty()) {
    ASSERT_EQ(testing::reliability::shell(inData + c.setUp), 0);
  }
  const auto before = whatIsUnder(outside);
  testing::writeBytes(scratch / "quit.script", "quit\n");
  const std::string options = c.resume ? "--resume" : "--script " + shellWord((scratch / "quit.script").string());
  // A hang fails the case.
  const std::string command = "(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + shellWord(QUIBROLL_BINARY) +
                              " --data-dir " + shellWord(data.string()) + " " + options +
                              " 2>&1 >/dev/null </dev/null; echo \"status $?\") | cat >" +
                              shellWord((scratch / "said").string());
  ASSERT_EQ(testing::reliability::shell(command), 0) << "the window hung";
  const std::string said = testing::readBytes(scratch / "said");
  if (said.find("has no window") != std::string::npos) GTEST_SKIP() << "this build has no window";
  std::string wanted = c.said + "status " + std::to_string(c.status) + "\n";
  for (auto at = wanted.find("$DATA"); at != std::string::npos; at = wanted.find("$DATA"))
    wanted.replace(at, 5, data.string());
  EXPECT_EQ(said, wanted);
  EXPECT_EQ(withNewRecordingsNamed(whatIsUnder(data)), c.after);
  EXPECT_EQ(whatIsUnder(outside), before) << "something outside the data folder was touched";
}

INSTANTIATE_TEST_SUITE_P(EachSetUp, HostileRecordingsInTheWindow, ::testing::ValuesIn(kWindowStarts),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace quib
