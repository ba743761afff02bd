/*
 * Checks how reference recordings with known final states decide which verifier builds may serve.
 * The tests follow that decision step by step: an archive is read from a folder, one verifier run
 * is compared with one recording, whole builds are refused, and at last the league process itself
 * stops or starts on the result. The first two tests need no verifier, only small folders and
 * made-up answers. The later two share a fixture that reads the reference folder of the source
 * tree and writes a shell script to stand as a second build, so they need the real verifier
 * program and the league binary.
 */
#include "league/admission.h"

#include <fstream>

#include <gtest/gtest.h>

#include "league_support.h"

namespace quib::league {
namespace {

// The fixture reads this folder directly, and the last test hands the same path to the league, so
// both judge builds by the same recordings.
const std::filesystem::path kReference = std::filesystem::path(QUIBROLL_SOURCE_DIR) / "tests/league/reference";

using Folder = testing::TestFolder;

// Has only the form of a final digest, 64 lowercase hexadecimal characters. It is not worked out
// from any recording here, and the archive of the `fine` folder below is accepted with it: reading
// an archive checks the digest's form, and only a replay can show whether it is the right one.
const std::string kDigest(64, 'a');

TEST(ReferenceArchive, AnArchiveThatCannotBeReadWholeIsRefused) {
  struct Case {
    std::string finalStates;  // none: no final-states file at all
    std::string problem;
  };
  const std::string good = "one.txt finished 6 0:40:07 " + kDigest + "\n";
  // Each case spoils one thing. `kDigest.substr(1)` has 63 characters, one too few, while the row
  // of G has the right length and the wrong characters. Files are told apart too: two.txt does not
  // exist, empty.txt exists without content, and sub is a folder.
  const std::vector<Case> cases{
      {"", "final-states lists no recordings"},
      {"\n\n", "final-states lists no recordings"},
      {"one.txt finished 6 0:40:07\n",
       "line 1: not a recording, a result, a course length, a total and a final digest"},
      {good + "one.txt finished 6 0:40:07 " + kDigest + " more\n", "line 2: not a recording, a result"},
      {"one.txt finished 7 0:40:07 " + kDigest + "\n", "line 1: the course is neither 6 nor 12 holes"},
      {"one.txt finished 6 0:40:07 " + kDigest.substr(1) + "\n", "line 1: the final digest is not 64 hexadecimal"},
      {"one.txt finished 6 0:40:07 " + std::string(64, 'G') + "\n", "line 1: the final digest is not 64 hexadecimal"},
      {"../one.txt finished 6 0:40:07 " + kDigest + "\n", "line 1: ../one.txt is not the name of a file in the folder"},
      {good + "two.txt finished 12 0:47:14 " + kDigest + "\n", "two.txt cannot be read"},
      {"empty.txt finished 6 0:40:07 " + kDigest + "\n", "empty.txt is empty"},
      {"sub finished 6 0:40:07 " + kDigest + "\n", "sub cannot be read"},
  };
  for (const Case& c : cases) {
    Folder folder;
    // These three are there in every case, so that a case fails for the fault in its list and not
    // for a file that happens to be absent.
    folder.write("one.txt", "# quibroll 1.0.0\nclock 08:00:02.00\n");
    folder.write("empty.txt", "");
    std::filesystem::create_directory(folder.path() / "sub");
    folder.write("final-states", c.finalStates);
    const ReferenceArchive archive = readReferenceArchive(folder.path());
    // One bad line empties the whole archive: even where the line for one.txt is good, as with
    // two.txt after it, no recording is handed on.
    EXPECT_TRUE(archive.recordings.empty()) << c.finalStates;
    EXPECT_NE(archive.problem.find(c.problem), std::string::npos) << c.finalStates << " gave: " << archive.problem;
    // With a start position of 0, `rfind` can match only at the beginning, so this asks for a
    // prefix and not for the path anywhere in the message.
    EXPECT_EQ(archive.problem.rfind(folder.path().string() + ": ", 0), 0u) << "the problem names the folder";
  }

  // A folder that exists without a final-states file and a folder that does not exist are
  // different mistakes, each with its own message.
  Folder listless;
  EXPECT_NE(readReferenceArchive(listless.path()).problem.find("no list of final states"), std::string::npos);
  EXPECT_NE(readReferenceArchive(listless.path() / "gone").problem.find("no such folder"), std::string::npos);

  Folder fine;
  fine.write("one.txt", "# quibroll 1.0.0\nclock 08:00:02.00\n");
  // The leading empty line must be skipped, not refused or counted as a recording.
  fine.write("final-states", "\n" + good);
  const ReferenceArchive archive = readReferenceArchive(fine.path());
  ASSERT_EQ(archive.recordings.size(), 1u) << archive.problem;
  EXPECT_EQ(archive.recordings[0].recording, "# quibroll 1.0.0\nclock 08:00:02.00\n");
  EXPECT_EQ(archive.recordings[0].course, 6);
  EXPECT_EQ(archive.recordings[0].total, "0:40:07");
}

// `replayDifference` returns an empty string when the run agrees with the reference, so the first
// case is the only one that admits. The rest fix the exact wording, since the text is compared
// whole.
TEST(Admission, EachWayAReplayCanDepartFromItsFinalStateIsNamed) {
  ReferenceRecording reference;
  reference.name = "six.txt";
  reference.result = "finished";
  reference.course = 6;
  reference.total = "0:40:07";
  reference.finalDigest = kDigest;
  const std::string agreeing =
      R"({"version":"1.0.0","result":"finished","course":6,"total":"0:40:07","finalDigest":")" + kDigest + "\"}\n";
  // `from` must occur in the agreeing answer: if it did not, `find` would give npos and `replace`
  // would throw.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = agreeing;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  const std::string otherDigest(64, 'b');
  struct Case {
    VerifierRun run;
    std::string difference;
  };
  // A run holds its ending, a status or signal number, its answer and its errors. An answer that
  // can be read is compared field by field even at exit status 1, and several differences are
  // joined into one sentence. A failure with status 127 quotes just the first line of the errors,
  // so "more" is dropped. A run that timed out is refused although its answer agrees.
  const std::vector<Case> cases{
      {{VerifierRun::Ending::Exited, 0, agreeing, ""}, ""},
      {{VerifierRun::Ending::Exited, 0, replaced(kDigest, otherDigest), ""},
       "replays to final digest " + otherDigest + " instead of " + kDigest},
      {{VerifierRun::Ending::Exited, 0, replaced("0:40:07", "0:40:08"), ""},
       "replays to total 0:40:08 instead of 0:40:07"},
      {{VerifierRun::Ending::Exited, 1,
        replaced(R"("finished","course":6,"total":"0:40:07")", R"("incomplete","course":12,"total":"")"), ""},
       "replays to result incomplete instead of finished, a course of 12 holes instead of 6 and total nothing "
       "instead of 0:40:07"},
      {{VerifierRun::Ending::Exited, 0, "{\"result\":", ""},
       "does not replay: the verifier's answer could not be read"},
      {{VerifierRun::Ending::Exited, 0, "", ""}, "does not replay: the verifier's answer could not be read"},
      {{VerifierRun::Ending::Exited, 127, "", "no such file\nmore"},
       "does not replay: the verifier failed with status 127: no such file"},
      {{VerifierRun::Ending::Killed, 9, "", ""}, "does not replay: the verifier was ended by signal 9"},
      {{VerifierRun::Ending::TimedOut, 0, agreeing, ""},
       "does not replay: the verifier ran past its time and was stopped"},
      {{VerifierRun::Ending::NotStarted, 0, "", "no pipes"}, "does not replay: the verifier could not start: no pipes"},
  };
  for (const Case& c : cases) EXPECT_EQ(replayDifference(reference, c.run), c.difference) << c.run.answer;
}

// The build itself and a forged one: a script in front of the build that
// calls itself another version and, for the recording that starts at the
// clock given, puts another final digest in the build's answer. They run
// without the sandbox: its private /tmp hides all but the verifier program
// itself, and the build the script calls may lie under /tmp (a clone there).
// The sandbox has tests of its own.
class AdmissionOfBuilds : public ::testing::Test {
 protected:
  void SetUp() override {
    archive = readReferenceArchive(kReference);
    // A fatal failure here keeps the test body from running, and the bodies need that: they take
    // recordings[0] and recordings[1] without checking the size again.
    ASSERT_TRUE(archive.problem.empty()) << archive.problem;
    ASSERT_GE(archive.recordings.size(), 2u);
  }

  std::filesystem::path forger(const ReferenceRecording& forged) const {
    // Finds the line by which the script knows its recording. The search includes the newline
    // before "clock" and the + 1 steps over it: in "# quibroll 1.0.0\nclock 08:00:02.00\n" the
    // match is at 16, the text is taken from 17, and the cut at the next newline below leaves
    // "clock 08:00:02.00". The recording must therefore have a clock line after its first line.
    const std::string clock = forged.recording.substr(forged.recording.find("\nclock ") + 1);
    std::filesystem::path script = folder.path() / "forged-quibroll";
    // The script saves its input to a file because it is needed twice, once by grep and once by
    // the real verifier. grep compares whole lines as plain text, so the dots of the clock match
    // only dots. The stream is a temporary, closed at the end of this statement, so the script is
    // complete on disk before anything runs it.
    std::ofstream(script) << "#!/bin/sh\n"
                             "real='"
                          << testing::verifierProgram()
                          << "'\n"
                             "if [ \"$1\" = --version ]; then echo 'quibroll 1.0.0-forged'; exit 0; fi\n"
                             "cat >recording\n"
                             "if grep -qxF '"
                          << clock.substr(0, clock.find('\n'))
                          << "' recording; then\n"
                             "  \"$real\" \"$@\" <recording | sed 's/\"finalDigest\":\"[0-9a-f]*\"/\"finalDigest\":\""
                          << forgedDigest
                          << "\"/'\n"
                             "else\n"
                             "  \"$real\" \"$@\" <recording\n"
                             "fi\n";
    // A file written through a stream is not executable, and the script has to be started as a
    // program.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
  }

  // Holds the forged script and also serves as scratch folder for the replays, which is why the
  // first test can count what is left in it.
  Folder folder;
  const bool sandbox = false;
  ReferenceArchive archive;
  // The replays' limits are not what is tested here: a busy machine must not refuse a build.
  VerifierLimits limits = testing::unreachedLimits();
  const std::string forgedDigest = std::string(64, '0');
};

TEST_F(AdmissionOfBuilds, TheBuildItselfIsAdmittedAndAForgedOneRefusedForTheRecordingItForges) {
  const ReferenceRecording& forged = archive.recordings[1];
  // The script answers --version with a name of its own, so the two programs are found as two
  // builds instead of one hiding the other.
  const FoundVerifiers found = findVerifiers({testing::verifierProgram(), forger(forged)}, sandbox, limits);
  ASSERT_TRUE(found.error.empty()) << found.error;
  ASSERT_EQ(found.verifiers.size(), 2u);

  // A set with the real build alone, to show that it passes every recording before the forged one
  // is put beside it. The size check above comes first because the result of `find` is
  // dereferenced unchecked.
  Verifiers itself{*found.verifiers.find(testing::kBuild)};
  EXPECT_EQ(refusedBuilds(itself, archive, limits, folder.path()), std::vector<std::string>{});

  const std::vector<std::string> refused = refusedBuilds(found.verifiers, archive, limits, folder.path());
  ASSERT_EQ(refused.size(), 1u) << "only the forged recording of the forged build differs";
  // Calling `forger` again writes the same script once more and returns the same path, so the
  // message can be built from it without changing what was tested.
  EXPECT_EQ(refused[0], "build 1.0.0-forged (" + forger(forged).string() + ") is refused: " + forged.name +
                            " replays to final digest " + forgedDigest + " instead of " + forged.finalDigest);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1)
      << "the replays leave nothing behind in the scratch folder but the script";
}

// quibroll-league itself, to its exit: its status and what it said. Its
// replays at start have the limits of leagueArguments.
VerifierRun leagueThatStops(std::vector<std::string> arguments, const std::filesystem::path& scratch) {
  // The league is run through `runVerifier` as if it were a verifier, which gives its ending, exit
  // status and errors in one value. A league that went on serving would come back as timed out,
  // and the checks for `Exited` would fail.
  VerifierLimits limits = testing::unreachedLimits();
  limits.addressSpace = 0;
  limits.wallTime *= 2;  // a league that serves instead is stopped here
  return runVerifier(Verifier{QUIBROLL_LEAGUE_BINARY, std::move(arguments), false}, "", limits, scratch);
}

TEST_F(AdmissionOfBuilds, TheLeagueDoesNotStartWithABuildRefusedOrWithoutItsArchive) {
  const testing::FreshDatabase db("sqlite");
  // The first recording this time, where the test above forges the second: a difference must be
  // caught wherever it stands in the archive.
  const ReferenceRecording& forged = archive.recordings[0];
  const VerifierRun refused = leagueThatStops(
      testing::leagueArguments(db, {"--verifier", forger(forged).string(), "--no-sandbox"}), folder.path());
  EXPECT_EQ(refused.ending, VerifierRun::Ending::Exited);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.errors.find("quibroll-league: build 1.0.0-forged (" + forger(forged).string() +
                                ") is refused: " + forged.name + " replays to final digest " + forgedDigest),
            std::string::npos)
      << refused.errors;
  EXPECT_NE(refused.errors.find("The league does not start"), std::string::npos) << refused.errors;
  // The parenthesis matters: "build 1.0.0 (" cannot match inside "build 1.0.0-forged (", which is
  // in these same errors.
  EXPECT_EQ(refused.errors.find("build 1.0.0 ("), std::string::npos) << "the build itself is admitted";

  // Never created, so the league meets a path that does not exist.
  const std::filesystem::path gone = folder.path() / "no-reference";
  const VerifierRun missing =
      leagueThatStops(testing::leagueArguments(db, {"--reference", gone.string()}), folder.path());
  EXPECT_EQ(missing.ending, VerifierRun::Ending::Exited);
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.errors.find(gone.string() + ": no such folder of reference recordings"), std::string::npos)
      << missing.errors;
  EXPECT_NE(missing.errors.find("no build is admitted"), std::string::npos) << missing.errors;

  // Given the archive by name, the build itself is admitted and the league serves.
  const testing::LeagueProcess league(testing::leagueArguments(db, {"--reference", kReference.string()}));
  EXPECT_GT(league.port(), 0);
}

}  // namespace
}  // namespace quib::league
