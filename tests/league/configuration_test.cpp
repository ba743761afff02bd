/*
 * Checks how command-line arguments and a configuration file become the league's settings. Each
 * test hands a list of arguments to one helper and gets back either settings or an error text;
 * where a file is involved, it is first written as league.conf in a temporary folder and named
 * with --config. Together they fix the wording of errors, the precedence of flags over the file,
 * and that the usage text and the file's keys stay in step. No league is started.
 */
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "league/league_settings.h"
#include "league_support.h"

namespace quib::league {
namespace {

using testing::TestFolder;

ParsedLeagueSettings parse(std::vector<std::string> arguments) {
  // The views point into `arguments`, which this function owns until it returns, so callers may
  // pass a temporary list.
  const std::vector<std::string_view> views(arguments.begin(), arguments.end());
  return parseLeagueSettings(views);
}

// A configuration file that will not do is refused with its file and line
// and what is wrong there.
TEST(LeagueConfiguration, AFileThatWillNotDoNamesTheLineAndWhy) {
  struct Case {
    std::string text;
    std::string error;  // after "FILE:"
  };
  const std::vector<Case> cases{
      {"data = /srv/league\nworkers = many\n", "2: workers needs a number from 0 to 256"},
      {"# the league\n\nport 8017\n", "3: a line is `key = value`, or a comment after #"},
      {"colour = blue\n", "1: no setting is called colour"},
      {" = 4\n", "1: no setting is called ''"},
      {"data = here\nwork = maybe\n", "2: work is yes or no"},
      {"config = another.conf\n", "1: no setting is called config"},
      {"backup = copy.sqlite\n", "1: no setting is called backup"},
      {"port = 70000\n", "1: port needs a number from 0 to 65535"},
      {"data =\n", "1: data needs a folder"},
  };
  TestFolder folder;
  for (const Case& c : cases) {
    folder.write("league.conf", c.text);
    const std::string file = (folder.path() / "league.conf").string();
    const ParsedLeagueSettings parsed = parse({"--config", file});
    EXPECT_FALSE(parsed.settings) << c.text;
    // The whole text is compared, so for the first case the error is the file's path followed by
    // ":2: workers needs a number from 0 to 256" and nothing more.
    EXPECT_EQ(parsed.error, file + ":" + c.error) << c.text;
  }
  const ParsedLeagueSettings missing = parse({"--config", (folder.path() / "none.conf").string()});
  EXPECT_EQ(missing.error, "cannot read the configuration file " + (folder.path() / "none.conf").string());
  EXPECT_EQ(parse({"--data", "x", "--config"}).error, "--config needs a file");
  folder.write("league.conf", "data = x\n");
  const std::string file = (folder.path() / "league.conf").string();
  // The file is good and the same both times, so it is the repetition itself that is refused.
  EXPECT_EQ(parse({"--config", file, "--config", file}).error, "--config is given once");
}

// The file sets what the flags would; a flag given beside it wins, wherever
// it stands; builds named on the command line replace the file's.
TEST(LeagueConfiguration, FlagsOverrideTheFile) {
  TestFolder folder;
  // The spacing differs on purpose: blanks after a value, before a key and none around the equals
  // sign must all be ignored. The two verifier lines add up to a list, in the order of the file.
  folder.write("league.conf",
               "# a league of its own\n"
               "data = /srv/league   \n"
               "  workers=3\n"
               "port = 9000\n"
               "no-sandbox = yes\n"
               "no-web = no\n"
               "verifier = /opt/old/quibroll\n"
               "verifier = /opt/new/quibroll\n"
               "lease-seconds = 90\n");
  const std::string file = (folder.path() / "league.conf").string();

  const ParsedLeagueSettings alone = parse({"--config", file});
  ASSERT_TRUE(alone.settings) << alone.error;
  // The file names only a folder; the database is league.sqlite inside it.
  EXPECT_EQ(alone.settings->database, "/srv/league/league.sqlite");
  EXPECT_EQ(alone.settings->workers, 3);
  EXPECT_EQ(alone.settings->port, 9000);
  EXPECT_FALSE(alone.settings->sandbox);
  EXPECT_TRUE(alone.settings->serveWeb) << "no-web = no leaves the page served";
  // The file gives seconds and the setting holds milliseconds: 90 becomes 90,000.
  EXPECT_EQ(alone.settings->leaseMs, 90'000);
  EXPECT_EQ(alone.settings->verifierPrograms,
            (std::vector<std::filesystem::path>{"/opt/old/quibroll", "/opt/new/quibroll"}));

  // The same arguments with --config first and last. The port and the verifiers come from the
  // flags both times, while the 3 workers, which no flag mentions, still come from the file.
  for (const auto& arguments : {std::vector<std::string>{"--config", file, "--port", "9100", "--verifier", "/v"},
                                std::vector<std::string>{"--port", "9100", "--verifier", "/v", "--config", file}}) {
    const ParsedLeagueSettings both = parse(arguments);
    ASSERT_TRUE(both.settings) << both.error;
    EXPECT_EQ(both.settings->port, 9100);
    EXPECT_EQ(both.settings->workers, 3);
    EXPECT_EQ(both.settings->verifierPrograms, std::vector<std::filesystem::path>{"/v"});
  }
}

// Every option --help names, but the commands, has a key of the same name.
TEST(LeagueConfiguration, EveryOptionHasAKey) {
  // A set, because the usage text may name an option more than once.
  std::set<std::string> options;
  const std::string usage = leagueUsage();
  const std::regex option("--([a-z][a-z-]*)");
  // The iterator refers to both the text and the expression, so each is kept in a variable that
  // outlives the loop. Group 1 is the name without its dashes, which is how a key is written.
  for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option); it != std::sregex_iterator(); ++it) {
    options.insert((*it)[1]);
  }
  for (const char* command : {"help", "config", "backup", "restore"}) options.erase(command);
  // Without this, a usage text in which the expression found nothing would leave the loop below
  // empty and the test would pass.
  ASSERT_GT(options.size(), 15u);
  TestFolder folder;
  for (const std::string& name : options) {
    // The value 1 need not suit the setting: an error about the value is accepted here, and only
    // an unknown key fails.
    folder.write("league.conf", "data = x\n" + name + " = 1\n");
    const ParsedLeagueSettings parsed = parse({"--config", (folder.path() / "league.conf").string()});
    EXPECT_EQ(parsed.error.find("no setting is called"), std::string::npos) << name << ": " << parsed.error;
  }
}

TEST(LeagueConfiguration, BackupAndRestoreAreCommandsOfTheirOwn) {
  const ParsedLeagueSettings backup = parse({"--data", "d", "--backup", "copy.sqlite"});
  ASSERT_TRUE(backup.settings) << backup.error;
  EXPECT_EQ(backup.settings->backupTo, "copy.sqlite");
  EXPECT_EQ(parse({"--data", "d", "--backup"}).error, "--backup needs a file");
  // Each command is complete with its own file, so the refusal is for the pair.
  EXPECT_EQ(parse({"--data", "d", "--backup", "a", "--restore", "b"}).error,
            "--backup and --restore are done one at a time");
}

}  // namespace
}  // namespace quib::league
