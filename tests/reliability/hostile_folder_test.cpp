// The released program in a data folder that a hostile world has prepared:
// named pipes, devices and links at the game's names, files the player may
// not read, a file-size limit, a script with control characters or a
// byte-order mark. Each ends as the table says, without a hang, and leaves
// the files as the table says; nothing outside the folder is touched.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "support/best_score_lines.h"
#include "support/folder_listing.h"
#include "support/game_files.h"
#include "support/test_machine.h"

namespace quib {
namespace {

namespace fs = std::filesystem;

using testing::record;
const std::string kEmpty = record("---", "0:00:00", 0);
const std::string kOldTable = record("AAA", "0:10:00", 6) + kEmpty + kEmpty + kEmpty + kEmpty;
const std::string kNewTable = record("AAA", "0:10:00", 6) + record("ABC", "0:48:00", 6) + kEmpty + kEmpty + kEmpty;
const std::string kFirstTable = record("ABC", "0:48:00", 6) + kEmpty + kEmpty + kEmpty + kEmpty;
const std::string kSpeed = " 2280 \r\n";

using testing::whatIsIn;

// A word for the shell, whatever it holds.
std::string shellWord(const std::string& text) {
  std::string word = "'";
  for (const char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

enum class Script { Course, Start, Text };

struct Hostile {
  const char* what;
  std::string setUp;  // shell commands run in the folder first ($OUT is a folder outside it)
  Script script;
  std::string scriptText;  // for Script::Text
  bool asPlayer;           // run as an unprivileged user, whom file permissions bind
  std::string limits;      // shell commands before the program, such as ulimit -f 0
  int status;
  std::string errors;  // what the program says on its error stream
  std::map<std::string, std::string> after;
};

const std::string kPipeInTheWay = "a named pipe of that name is in the way; move it away and start the game again";

const std::vector<Hostile> kHostile = {
    {"pipe_as_the_speed",
     "mkfifo QUIBSPED.DAT",
     Script::Start,
     "",
     false,
     "",
     1,
     "QUIBSPED.DAT: cannot read the speed setting: " + kPipeInTheWay,
     {{"QUIBSPED.DAT", "<pipe>"}}},
    {"pipe_as_the_snow_setting",
     "mkfifo QUIBFLKR.DAT",
     Script::Start,
     "",
     false,
     "",
     1,
     "QUIBFLKR.DAT: cannot read the snow-suppression setting: " + kPipeInTheWay,
     {{"QUIBFLKR.DAT", "<pipe>"}}},
    {"pipe_as_the_table",
     "mkfifo QUIBROLL.DAT",
     Script::Start,
     "",
     false,
     "",
     1,
     "QUIBROLL.DAT: cannot read the best-scores table: " + kPipeInTheWay,
     {{"QUIBROLL.DAT", "<pipe>"}}},
    {"pipe_as_the_sound_setting",
     "mkfifo TEMPQUIB.DAT",
     Script::Start,
     "",
     false,
     "",
     1,
     "TEMPQUIB.DAT: cannot read the sound setting: " + kPipeInTheWay,
     {{"TEMPQUIB.DAT", "<pipe>"}}},
    {"device_as_the_table",
     "ln -s /dev/zero QUIBROLL.DAT",
     Script::Course,
     "",
     false,
     "",
     1,
     "QUIBROLL.DAT: cannot read the best-scores table: a device of that name is in the way; move it away and start "
     "the game again",
     {{"QUIBROLL.DAT", "<link to zero>"}}},
    {"directory_as_the_table",
     "mkdir QUIBROLL.DAT",
     Script::Course,
     "",
     false,
     "",
     1,
     "QUIBROLL.DAT: cannot read the best-scores table: a directory of that name is in the way; move the directory "
     "away and start the game again",
     {{"QUIBROLL.DAT", "<directory>"}}},
    {"links_at_the_temporary_names",
     "printf precious >\"$OUT/target\"; for f in QUIBROLL.DAT QUIBSPED.DAT; do ln -s \"$OUT/target\" .$f.tmp; done; "
     "ln -s \"$OUT/missing\" .TEMPQUIB.DAT.tmp; ln -s \"$OUT/target\" .QUIBROLL.DAT.0123abcd.tmp",
     Script::Course,
     "",
     false,
     "",
     0,
     "",
     {{".QUIBROLL.DAT.tmp", "<link to target>"},
      {".QUIBSPED.DAT.tmp", "<link to target>"},
      {".TEMPQUIB.DAT.tmp", "<link to missing>"},
      {".QUIBROLL.DAT.0123abcd.tmp", "<link to target>"},
      {"QUIBROLL.DAT", kFirstTable},
      {"QUIBROLL.LCK", ""},
      {"QUIBSPED.DAT", kSpeed}}},
    {"link_at_the_old_temporary_name_of_a_laid_down_file",
     "printf precious >\"$OUT/target\"; ln -s \"$OUT/target\" QUIBSPED.DAT.new",
     Script::Text,
     "file QUIBSPED.DAT 2032323830200d0a\nwait 1s\nquit\n",
     false,
     "",
     0,
     "",
     {{"QUIBSPED.DAT.new", "<link to target>"}, {"QUIBSPED.DAT", kSpeed}}},
    {"unreadable_speed",
     "printf ' 85 \\r\\n' >QUIBSPED.DAT; chmod 000 QUIBSPED.DAT",
     Script::Start,
     "",
     true,
     "",
     1,
     "QUIBSPED.DAT: cannot read the speed setting: permission denied; make the file readable, or start the game in "
     "another directory",
     {{"QUIBSPED.DAT", "<unreadable>"}}},
    {"unreadable_table",
     "printf '" + std::string("AAA,0:10:00, 6 \\r\\n") + "' >QUIBROLL.DAT; chmod 000 QUIBROLL.DAT",
     Script::Course,
     "",
     true,
     "",
     1,
     "QUIBROLL.DAT: cannot read the best-scores table: permission denied; make the file readable, or start the game "
     "in another directory",
     {{"QUIBROLL.DAT", "<unreadable>"}}},
    {"unreadable_snow_setting",
     "touch QUIBFLKR.DAT; chmod 000 QUIBFLKR.DAT",
     Script::Start,
     "",
     true,
     "",
     1,
     "QUIBFLKR.DAT: cannot read the snow-suppression setting: permission denied; make the file readable, or start "
     "the game in another directory",
     {{"QUIBFLKR.DAT", "<unreadable>"}}},
    {"a_lock_file_another_player_made",
     "printf ' 2280 \\r\\n' >QUIBSPED.DAT; cp \"$OUT/table\" QUIBROLL.DAT; touch QUIBROLL.LCK; chmod 444 QUIBROLL.LCK",
     Script::Course,
     "",
     true,
     "",
     0,
     "",
     {{"QUIBSPED.DAT", kSpeed}, {"QUIBROLL.DAT", kNewTable}, {"QUIBROLL.LCK", ""}}},
    {"size_limit_at_the_course_end",
     "printf ' 2280 \\r\\n' >QUIBSPED.DAT; cp \"$OUT/table\" QUIBROLL.DAT",
     Script::Course,
     "",
     false,
     "ulimit -f 0; ",
     1,
     "QUIBROLL.DAT: cannot save the best-scores table: the file would pass the size limit for files; raise the limit "
     "and start the game again",
     {{"QUIBSPED.DAT", kSpeed}, {"QUIBROLL.DAT", kOldTable}, {"QUIBROLL.LCK", ""}}},
    {"size_limit_at_a_first_start",
     "",
     Script::Start,
     "",
     false,
     "ulimit -f 0; ",
     1,
     "QUIBSPED.DAT: cannot save the speed setting: the file would pass the size limit for files; raise the limit and "
     "start the game again",
     {}},
    {"leftovers_of_a_killed_run",
     "printf half >.QUIBROLL.DAT.0123abcd.tmp; touch -d '2 hours ago' .QUIBROLL.DAT.0123abcd.tmp; "
     "printf half >.QUIBSPED.DAT.tmp; touch -d '2 hours ago' .QUIBSPED.DAT.tmp; printf now "
     ">.QUIBROLL.DAT.4567cdef.tmp; "
     "printf mine >.notes.tmp; touch -d '2 hours ago' .notes.tmp",
     Script::Start,
     "",
     false,
     "",
     0,
     "",
     {{".QUIBROLL.DAT.4567cdef.tmp", "now"}, {".notes.tmp", "mine"}, {"QUIBSPED.DAT", kSpeed}}},
    {"escape_sequence_in_the_script",
     "",
     Script::Text,
     "\x1b]0;TITLE\x07 1\n",
     false,
     "",
     2,
     "run.script:1: unknown command \"\\x1b]0;TITLE\\x07\" (known: …",
     {}},
    {"byte_order_mark_before_the_script",
     "cp \"$OUT/table\" QUIBROLL.DAT",
     Script::Text,
     "\xEF\xBB\xBF",
     false,
     "",
     0,
     "",
     {{"QUIBSPED.DAT", kSpeed}, {"QUIBROLL.DAT", kNewTable}, {"QUIBROLL.LCK", ""}}},
};

class HostileFolder : public ::testing::TestWithParam<Hostile> {
 protected:
  HostileFolder() : folder(testing::TestMachine::freshDirectory()), outside(testing::TestMachine::freshDirectory()) {
    // Open to the unprivileged player too, so that only the file in question stops it.
    fs::permissions(folder, fs::perms::all);
    fs::permissions(outside, fs::perms::all);
    testing::writeBytes(outside / "table", kOldTable);
  }
  ~HostileFolder() override {
    fs::remove_all(folder);
    fs::remove_all(outside);
  }

  std::string scriptFile(const Hostile& c) const {
    // The script lies where the unprivileged player can read it: the source
    // tree may be in a folder only its owner may enter.
    const fs::path course = fs::path(QUIBROLL_SOURCE_DIR) / "bench" / "expiring_course.script";
    std::string text = "wait 10s\nkey g\nwait 1s\nkey 1\nwait 3s\nkey Space\nwait 10s\nquit\n";
    if (c.script == Script::Course) text = testing::readBytes(course);
    // The byte-order mark goes before the whole course.
    if (c.script == Script::Text)
      text = c.scriptText == "\xEF\xBB\xBF" ? c.scriptText + testing::readBytes(course) : c.scriptText;
    testing::writeBytes(outside / "run.script", text);
    fs::permissions(outside / "run.script", fs::perms::all);
    return (outside / "run.script").string();
  }

  fs::path folder;
  fs::path outside;
};

TEST_P(HostileFolder, EndsAsItShouldAndLeavesTheFilesAsTheyShouldBe) {
  const Hostile& c = GetParam();
  const std::string setUp = "cd " + shellWord(folder.string()) + " && OUT=" + shellWord(outside.string()) + " && " +
                            (c.setUp.empty() ? std::string(":") : c.setUp);
  ASSERT_EQ(testing::reliability::shell(setUp), 0);
  const auto planted = whatIsIn(outside);
  // Root is not bound by file permissions: the player is the user nobody.
  const std::string player =
      c.asPlayer && ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  // What the program says comes through a pipe, which no file-size limit
  // holds up; a hang fails the case.
  const std::string script = scriptFile(c);
  // So is the program: the build tree may be in a folder only its owner may enter.
  fs::path program = QUIBROLL_BINARY;
  if (!player.empty()) {
    program = outside / "quibroll";
    fs::copy_file(QUIBROLL_BINARY, program);
    fs::permissions(program, fs::perms::all);
  }
  const std::string command =
      "cd '" + folder.string() + "' && (" + c.limits + player + "'" + program.string() + "' --headless --script '" +
      script + "' 2>&1 >/dev/null </dev/null; echo \"status $?\") | cat >'" + (outside / "said").string() + "'";
  ASSERT_EQ(testing::reliability::shell(command), 0) << "the program hung";
  std::string said = testing::readBytes(outside / "said");
  // The script's name as the program gives it.
  for (auto at = said.find(script); at != std::string::npos; at = said.find(script))
    said.replace(at, script.size(), "run.script");
  // "…" at the end of the message: what follows it (the list of script
  // commands, which grows) is not the point of the case.
  std::string wanted = c.errors;
  if (wanted.ends_with("…")) {
    wanted.resize(wanted.size() - std::string("…").size());
    const auto end = said.find('\n');
    if (said.starts_with(wanted) && end != std::string::npos) wanted = said.substr(0, end);
  }
  EXPECT_EQ(said, (wanted.empty() ? "" : wanted + "\n") + "status " + std::to_string(c.status) + "\n");
  EXPECT_EQ(said.find('\x1b'), std::string::npos) << "a control character reached the terminal";
  EXPECT_EQ(whatIsIn(folder), c.after);
  auto outsideNow = whatIsIn(outside);
  outsideNow.erase("said");
  outsideNow.erase("run.script");
  outsideNow.erase("quibroll");
  auto outsideBefore = planted;
  outsideBefore.erase("run.script");
  EXPECT_EQ(outsideNow, outsideBefore) << "a file outside the folder was touched";
}

INSTANTIATE_TEST_SUITE_P(EachSetUp, HostileFolder, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace quib
