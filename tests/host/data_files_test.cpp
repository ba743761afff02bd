/*
 * Checks that DataFiles writes, reads, copies, locks and clears files in a real directory, down to
 * the exact bytes and failure messages. The basic fixture gives each test a fresh directory and a
 * DataFiles on it; expected contents are planted and read back with plain streams, so a mistake
 * shared by writer and reader still shows. A second fixture routes a further DataFiles through a
 * recorder of system calls, whose hook lets a test interfere just before a call is made. OPENFILE,
 * the reads or writes and CLOSEFILE must come in that order, because written data reaches its
 * final name at the close.
 */
#include "host/data_files.h"

#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "host/errors.h"
#include "support/test_machine.h"
#include "support/watched_file_calls.h"

namespace quib {
namespace {

namespace fs = std::filesystem;
using Mode = DataFiles::Mode;

// Takes in directories, links and dot files too, so a leftover temporary file makes a comparison
// fail. The set puts the names in order, as a directory is listed in no particular one.
std::set<std::string> namesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// Turns the outcome of an action into text that a test can compare. Another kind of exception than
// FatalError passes through and fails the test by itself.
template <typename Action>
std::string messageOf(Action&& action) {
  try {
    action();
  } catch (const FatalError& e) {
    return e.what();
  }
  // Reached when the action returned normally; the text matches none of the expected messages, so
  // a missing failure shows plainly in the test's output.
  return "no failure";
}

// The browser's file system (the tests also run there, under node) has no
// named pipes, devices or sockets, and one page is one process, whose locks
// meet no other.
#ifdef __EMSCRIPTEN__
#define SKIP_WITHOUT_PIPES_AND_LOCKS() GTEST_SKIP() << "no named pipes, sockets or locks between processes here"
#else
// Expands to a statement without effect, so the call with its semicolon is valid in both builds.
// In the other branch GTEST_SKIP returns from the function it stands in, which is why the macro
// belongs directly in a test body and not in a helper.
#define SKIP_WITHOUT_PIPES_AND_LOCKS() (void)0
#endif

// GoogleTest builds a new fixture for each test, so no test sees another's files.
class DataFilesTest : public ::testing::Test {
 protected:
  DataFilesTest() : dir(testing::TestMachine::freshDirectory()), files(dir) {}
  // Also clears up after a failed ASSERT, which leaves the test body early. Links inside are
  // removed as links; their targets stay.
  ~DataFilesTest() override { fs::remove_all(dir); }

  // Binary mode keeps the CR LF pairs as they are on the disk. A missing file gives an empty
  // string just as an empty one does, so a test that must tell them apart asks for existence as
  // well.
  std::string bytesOf(const std::string& name) const {
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Goes round DataFiles on purpose, so malformed contents can be planted. The stream is a
  // temporary that closes at the end of the statement, so the bytes are in the file when this
  // returns.
  void plant(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }

  // Must stay declared before files: members are initialised in this order, and files is built
  // from dir.
  fs::path dir;
  DataFiles files;
};

// A number that is not negative gets a blank where the minus sign would stand, so 85 becomes
// blank, 85, blank, CR LF, while -1 starts with its sign. The cases include both ends of the
// 16-bit range.
TEST_F(DataFilesTest, NumbersAreWrittenWithASignPlaceAndATrailingBlank) {
  struct Case {
    std::int16_t value;
    const char* bytes;
  };
  for (const Case c : {Case{0, " 0 \r\n"}, Case{85, " 85 \r\n"}, Case{-1, "-1 \r\n"}, Case{2280, " 2280 \r\n"},
                       Case{-32768, "-32768 \r\n"}, Case{32767, " 32767 \r\n"}}) {
    files.OPENFILE("QUIBSPED.DAT", Mode::Output);
    files.WRITEINTLINE(c.value);
    files.CLOSEFILE();
    EXPECT_EQ(bytesOf("QUIBSPED.DAT"), c.bytes);
    files.OPENFILE("QUIBSPED.DAT", Mode::Input);
    EXPECT_EQ(files.READINT(), c.value);
    // Reading the number must also use up the blank and the line end behind it, or a loop that
    // runs until ENDOFFILE would try for one record too many.
    EXPECT_TRUE(files.ENDOFFILE());
    files.CLOSEFILE();
  }
}

// WRITEITEM adds nothing of its own, so the commas are written as items; WRITEINTLINE ends the
// record. The second pass writes the placeholder record with dashes and zeros.
TEST_F(DataFilesTest, ARecordLineReadsBackFieldByField) {
  files.OPENFILE("QUIBROLL.DAT", Mode::Append);
  for (const char* initials : {"ABC", "---"}) {
    files.WRITEITEM(initials);
    files.WRITEITEM(",");
    files.WRITEITEM(initials[0] == 'A' ? "0:12:34" : "0:00:00");
    files.WRITEITEM(",");
    files.WRITEINTLINE(initials[0] == 'A' ? 6 : 0);
  }
  files.CLOSEFILE();
  EXPECT_EQ(bytesOf("QUIBROLL.DAT"), "ABC,0:12:34, 6 \r\n---,0:00:00, 0 \r\n");

  files.OPENFILE("QUIBROLL.DAT", Mode::Input);
  EXPECT_EQ(files.READSTRING(), "ABC");
  EXPECT_EQ(files.READSTRING(), "0:12:34");
  EXPECT_EQ(files.READINT(), 6);
  // The first record is used up to its line end, and the second is still ahead.
  EXPECT_FALSE(files.ENDOFFILE());
  EXPECT_EQ(files.READSTRING(), "---");
  EXPECT_EQ(files.READSTRING(), "0:00:00");
  EXPECT_EQ(files.READINT(), 0);
  EXPECT_TRUE(files.ENDOFFILE());
  files.CLOSEFILE();
}

// One planted text holds the awkward cases in turn: a comma inside quotes, blanks on both sides of
// a separator, a line end followed by an empty line, and a last number with no line end behind it.
TEST_F(DataFilesTest, FieldReadingSkipsBlanksAndTakesQuotedStrings) {
  plant("X.DAT", "  \"A,B\" ,  -12  ,x\r\n\n 7");
  files.OPENFILE("X.DAT", Mode::Input);
  EXPECT_EQ(files.READSTRING(), "A,B");
  EXPECT_EQ(files.READINT(), 0 - 12);
  EXPECT_EQ(files.READSTRING(), "x");
  EXPECT_EQ(files.READINT(), 7);
  EXPECT_TRUE(files.ENDOFFILE());
  files.CLOSEFILE();
}

TEST_F(DataFilesTest, OutputEmptiesAnOldFileAndAppendCreatesAMissingOne) {
  plant("QUIBSPED.DAT", std::string(100, 'x'));
  files.OPENFILE("QUIBSPED.DAT", Mode::Output);
  files.CLOSEFILE();
  // Asked separately, since an empty result from bytesOf would also fit a file that was never
  // made.
  EXPECT_TRUE(fs::exists(dir / "QUIBSPED.DAT"));
  EXPECT_EQ(fs::file_size(dir / "QUIBSPED.DAT"), 0u);

  files.OPENFILE("NEW.DAT", Mode::Append);
  files.WRITELINE("one");
  files.CLOSEFILE();
  files.OPENFILE("NEW.DAT", Mode::Append);
  files.WRITELINE("two");
  files.CLOSEFILE();
  EXPECT_EQ(bytesOf("NEW.DAT"), "one\r\ntwo\r\n");
  // Nothing is left beside the files.
  int entries = 0;
  // Two entries are the two data files; a temporary file left by any of the three closes would
  // make it three.
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 2);
}

// Output collects in a temporary file that takes the real name at CLOSEFILE. A game that dies
// while writing therefore leaves the old contents readable.
TEST_F(DataFilesTest, TheOldFileStaysWhole_UntilTheNewOneIsClosed) {
  plant("QUIBROLL.DAT", "old\r\n");
  files.OPENFILE("QUIBROLL.DAT", Mode::Output);
  files.WRITELINE("new");
  EXPECT_EQ(bytesOf("QUIBROLL.DAT"), "old\r\n");
  files.CLOSEFILE();
  EXPECT_EQ(bytesOf("QUIBROLL.DAT"), "new\r\n");
}

TEST_F(DataFilesTest, AFileAbandonedOpenLeavesTheOldFileAndNoLitter) {
  plant("QUIBROLL.DAT", "old\r\n");
  {
    // Lives only in this block: its destructor runs with the file still open and must drop the
    // temporary file without renaming it.
    DataFiles abandoned(dir);
    abandoned.OPENFILE("QUIBROLL.DAT", Mode::Output);
    abandoned.WRITELINE("half");
  }
  EXPECT_EQ(bytesOf("QUIBROLL.DAT"), "old\r\n");
  EXPECT_EQ(namesIn(dir), std::set<std::string>{"QUIBROLL.DAT"});
}

TEST_F(DataFilesTest, FileexistsAsksForAReadableFileOnly) {
  EXPECT_FALSE(files.FILEEXISTS(""));
  EXPECT_FALSE(files.FILEEXISTS("QUIBFLKR.DAT"));
  plant("QUIBFLKR.DAT", "");
  EXPECT_TRUE(files.FILEEXISTS("QUIBFLKR.DAT"));
  // The 17 characters are the 12 of the name, a zero and "junk". The name counts up to the zero,
  // as it does for the system calls.
  EXPECT_TRUE(files.FILEEXISTS(std::string("QUIBFLKR.DAT\0junk", 17)));
  fs::create_directory(dir / "QUIBROLL.DAT");
  EXPECT_FALSE(files.FILEEXISTS("QUIBROLL.DAT"));
  files.DELETEFILE("QUIBFLKR.DAT");
  EXPECT_FALSE(files.FILEEXISTS("QUIBFLKR.DAT"));
}

TEST_F(DataFilesTest, FailuresEndTheGameWithAMessageNamingTheFile) {
  EXPECT_EQ(messageOf([&] { files.OPENFILE("NONE.DAT", Mode::Input); }),
            "NONE.DAT: cannot open: No such file or directory");
  EXPECT_EQ(messageOf([&] { files.DELETEFILE("NONE.DAT"); }), "NONE.DAT: cannot delete: No such file or directory");

  plant("QUIBSPED.DAT", "");
  // The failed read leaves the file without a CLOSEFILE, and the next OPENFILE on the same object
  // has to work all the same.
  EXPECT_EQ(messageOf([&] {
              files.OPENFILE("QUIBSPED.DAT", Mode::Input);
              files.READINT();
            }),
            "QUIBSPED.DAT: cannot read: the file ends too early");
  // 99999 is above 32767, the largest value a 16-bit number holds; it must be refused and not
  // wrapped round.
  plant("TEMPQUIB.DAT", " 99999 \r\n");
  EXPECT_EQ(messageOf([&] {
              files.OPENFILE("TEMPQUIB.DAT", Mode::Input);
              files.READINT();
            }),
            "TEMPQUIB.DAT: cannot read: a number in it is out of range");

  // Constructing on a missing directory raises nothing; the failure comes with the first opening,
  // not as late as the close.
  DataFiles nowhere(dir / "missing-directory");
  EXPECT_EQ(messageOf([&] { nowhere.OPENFILE("QUIBROLL.DAT", Mode::Output); }),
            "QUIBROLL.DAT: cannot write: No such file or directory");
}

// The data files' calls as they are made, with the folder of the test.
class WatchedDataFilesTest : public DataFilesTest {
 protected:
  // The base class has already made dir when these two are built.
  WatchedDataFilesTest() : calls(dir), watched(dir, calls) {}

  // Each call as "what file", the temporary file's fresh name as "*".
  std::vector<std::string> callsSeen() const {
    std::vector<std::string> seen;
    for (const auto& call : calls.calls) {
      std::string file = call.file;
      // Replaces the eight characters before ".tmp", which differ from run to run. The text
      // shrinks by seven, so the ".tmp" just handled now starts at at - 7 and ends before at + 2,
      // where the search goes on; it cannot be found twice.
      for (auto at = file.find(".tmp"); at != std::string::npos; at = file.find(".tmp", at + 2)) {
        file.replace(at - 8, 8, "*");
      }
      seen.push_back(call.what + " " + file);
    }
    return seen;
  }

  // Declared before watched, which works through it and so must be destroyed first.
  testing::WatchedFileCalls calls;
  DataFiles watched;
};

// Syncing the file before the rename keeps the real name from ever pointing at data that has not
// reached the disk. Syncing the folder afterwards makes the rename itself last.
TEST_F(WatchedDataFilesTest, AWriteIsSyncedBeforeItsRenameAndTheFolderAfterIt) {
  int createFlags = 0;
  // The test for O_CREAT keeps the later opening of the folder from overwriting the flags noted
  // for the temporary file.
  calls.before = [&](const testing::WatchedFileCalls::Call& call) {
    if (call.what == "open" && (call.flags & O_CREAT) != 0) createFlags = call.flags;
  };
  watched.OPENFILE("QUIBSPED.DAT", Mode::Output);
  watched.WRITEINTLINE(2280);
  watched.CLOSEFILE();
  EXPECT_EQ(callsSeen(), (std::vector<std::string>{
                             "open .QUIBSPED.DAT.*.tmp",
                             "write .QUIBSPED.DAT.*.tmp",
                             "fsync .QUIBSPED.DAT.*.tmp",
                             "close .QUIBSPED.DAT.*.tmp",
                             "rename .QUIBSPED.DAT.*.tmp>QUIBSPED.DAT",
                             "open .",
                             "fsync .",
                             "close .",
                         }));
  // A name of its own, made here: never one that is there, never through a link.
  EXPECT_EQ(createFlags & (O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC), O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC);
  EXPECT_EQ(bytesOf("QUIBSPED.DAT"), " 2280 \r\n");
  EXPECT_EQ(namesIn(dir), std::set<std::string>{"QUIBSPED.DAT"});
}

TEST_F(WatchedDataFilesTest, ALinkPlantedAtTheTemporaryNameIsPassedByAndItsTargetUntouched) {
  const fs::path outside = testing::TestMachine::freshDirectory();
  std::ofstream(outside / "target", std::ios::binary) << "precious";
  // Each time a temporary file is about to be made, a link is put at its
  // name first, as a hostile neighbour would; and so at the old fixed name.
  fs::create_symlink(outside / "target", dir / ".QUIBROLL.DAT.tmp");
  int planted = 0;
  // Occupies the first three names tried, each just before its opening, so each attempt meets an
  // existing entry and a new name must be picked. The fourth attempt is left alone and succeeds.
  calls.before = [&](const testing::WatchedFileCalls::Call& call) {
    if (call.what == "open" && call.file.ends_with(".tmp") && planted < 3) {
      ++planted;
      // The first two links lead to a file that exists, the third to nothing, since an opening
      // that followed a dangling link would create its target.
      fs::create_symlink(outside / (planted == 3 ? "missing" : "target"), dir / call.file);
    }
  };
  watched.OPENFILE("QUIBROLL.DAT", Mode::Output);
  watched.WRITELINE("new");
  watched.CLOSEFILE();
  EXPECT_EQ(planted, 3);
  EXPECT_EQ(bytesOf("QUIBROLL.DAT"), "new\r\n");
  // Had a link been taken for the temporary file, the rename would have put the link itself at
  // this name.
  EXPECT_FALSE(fs::is_symlink(dir / "QUIBROLL.DAT"));
  std::ifstream in(outside / "target", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
  EXPECT_FALSE(fs::exists(outside / "missing")) << "a dangling link made its target";
  // This directory lies outside dir, so the fixture does not remove it.
  fs::remove_all(outside);
}

// Both files are open at once, so a shared temporary name would mix the two numbers. With names of
// their own, the game that closes last wins whole: first 85 stands there, then 2280.
TEST_F(DataFilesTest, TwoGamesWritingOneFileAtOnceEachWriteTheirOwnTemporaryFile) {
  DataFiles other(dir);
  files.OPENFILE("QUIBSPED.DAT", Mode::Output);
  files.WRITEINTLINE(85);
  other.OPENFILE("QUIBSPED.DAT", Mode::Output);
  other.WRITEINTLINE(2280);
  files.CLOSEFILE();
  EXPECT_EQ(bytesOf("QUIBSPED.DAT"), " 85 \r\n");
  other.CLOSEFILE();
  EXPECT_EQ(bytesOf("QUIBSPED.DAT"), " 2280 \r\n");
  EXPECT_EQ(namesIn(dir), std::set<std::string>{"QUIBSPED.DAT"});
}

// The first three planted names are the ones to go. The others each miss one condition: lower-case
// hexadecimal digits, eight of them, a listed file name, the leading dot, or being a plain file
// rather than a directory or a link.
TEST_F(WatchedDataFilesTest, LeftoversOfKilledWritesGoOnceOld_NothingElseDoes) {
  for (const char* name :
       {".QUIBROLL.DAT.0123abcd.tmp", ".QUIBSPED.DAT.tmp", ".QUIBROLL.BAK.ffffffff.tmp", ".QUIBROLL.DAT.0123ABCD.tmp",
        ".QUIBROLL.DAT.0123abc.tmp", ".OTHER.DAT.0123abcd.tmp", "QUIBROLL.DAT.0123abcd.tmp", "notes.txt"}) {
    plant(name, "left");
  }
  fs::create_directory(dir / ".QUIBFLKR.DAT.89abcdef.tmp");
  fs::create_symlink(dir / "notes.txt", dir / ".TEMPQUIB.DAT.89abcdef.tmp");
  const auto everything = namesIn(dir);
  const auto removeAt = [&](std::int64_t secondsLater) {
    // Moves the clock forward instead of changing file times. The files were made a moment ago, so
    // their age comes out close to secondsLater; the 60 seconds on either side of the limit absorb
    // the time the test itself takes.
    calls.clock = [secondsLater] { return systemFileCalls().secondsNow() + secondsLater; };
    watched.removeLeftovers({"QUIBROLL.DAT", "QUIBSPED.DAT", "QUIBROLL.BAK", "QUIBFLKR.DAT", "TEMPQUIB.DAT"});
  };
  // Another game may be writing them now.
  removeAt(DataFiles::kLeftoverAgeSeconds - 60);
  EXPECT_EQ(namesIn(dir), everything);
  removeAt(DataFiles::kLeftoverAgeSeconds + 60);
  EXPECT_EQ(namesIn(dir), (std::set<std::string>{".QUIBROLL.DAT.0123ABCD.tmp", ".QUIBROLL.DAT.0123abc.tmp",
                                                 ".OTHER.DAT.0123abcd.tmp", "QUIBROLL.DAT.0123abcd.tmp", "notes.txt",
                                                 ".QUIBFLKR.DAT.89abcdef.tmp", ".TEMPQUIB.DAT.89abcdef.tmp"}));
}

TEST_F(DataFilesTest, WhatIsNotAFileIsNeverWaitedOnAndIsToldAsWhatIsInTheWay) {
  SKIP_WITHOUT_PIPES_AND_LOCKS();
  ASSERT_EQ(::mkfifo((dir / "QUIBSPED.DAT").c_str(), 0666), 0);
  // Reached through a link, so the kind that counts is that of the link's target, here a device.
  fs::create_symlink("/dev/zero", dir / "QUIBROLL.DAT");
  fs::create_directory(dir / "QUIBFLKR.DAT");
  // The description adds "the speed setting" to the messages. Its advice to delete is not used
  // where something else is in the way: the player is told to move that away. QUIBROLL.DAT has no
  // description and gets the short form.
  files.describe("QUIBSPED.DAT", {"the speed setting", "delete the file"});
  // A named pipe would hold up an opening for reading until a writer came.
  EXPECT_FALSE(files.FILEEXISTS("QUIBSPED.DAT"));
  EXPECT_FALSE(files.FILEEXISTS("QUIBROLL.DAT"));
  EXPECT_EQ(messageOf([&] { files.readableIfThere("QUIBSPED.DAT"); }),
            "QUIBSPED.DAT: cannot read the speed setting: a named pipe of that name is in the way; move it away and "
            "start the game again");
  EXPECT_EQ(messageOf([&] { files.OPENFILE("QUIBSPED.DAT", Mode::Input); }),
            "QUIBSPED.DAT: cannot read the speed setting: a named pipe of that name is in the way; move it away and "
            "start the game again");
  EXPECT_EQ(messageOf([&] { files.OPENFILE("QUIBROLL.DAT", Mode::Input); }),
            "QUIBROLL.DAT: cannot read: a device of that name is in the way");
  EXPECT_EQ(messageOf([&] { files.OPENFILE("QUIBROLL.DAT", Mode::Append); }),
            "QUIBROLL.DAT: cannot read: a device of that name is in the way");
  // With true as second argument a directory counts as no file; without it, the same directory is
  // a failure.
  EXPECT_FALSE(files.readableIfThere("QUIBFLKR.DAT", true));
  EXPECT_EQ(messageOf([&] { files.readableIfThere("QUIBFLKR.DAT"); }),
            "QUIBFLKR.DAT: cannot read: a directory of that name is in the way");
  EXPECT_FALSE(files.readableIfThere("TEMPQUIB.DAT"));
  fs::create_symlink(dir / "nowhere", dir / "TEMPQUIB.DAT");
  EXPECT_FALSE(files.readableIfThere("TEMPQUIB.DAT")) << "a link to nothing is no file";
  plant("QUIBFLKR.BAK", "x");
  EXPECT_TRUE(files.readableIfThere("QUIBFLKR.BAK"));

  const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (dir / "SOCKET.DAT").string();
  // The strict comparison leaves room for the closing zero, which string::copy does not write; it
  // comes from the zeroed address.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  // Binding is what creates the socket's entry in the directory; nothing needs to listen on it.
  ASSERT_EQ(::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  EXPECT_FALSE(files.FILEEXISTS("SOCKET.DAT"));
  EXPECT_EQ(messageOf([&] { files.readableIfThere("SOCKET.DAT"); }),
            "SOCKET.DAT: cannot read: a socket of that name is in the way");
  ::close(socketFd);
}

TEST_F(DataFilesTest, AFileLargerThanAnyTheGameWritesIsDamagedAndNotReadToItsEnd) {
  // The number and its line end take 6 bytes, so this file has exactly the largest size allowed
  // and B.DAT is one byte over.
  plant("A.DAT", " 12 \r\n" + std::string(DataFiles::kLargestFile - 6, ' '));
  files.OPENFILE("A.DAT", Mode::Input);
  EXPECT_EQ(files.READINT(), 12);
  files.CLOSEFILE();
  plant("B.DAT", " 12 \r\n" + std::string(DataFiles::kLargestFile - 5, ' '));
  files.OPENFILE("B.DAT", Mode::Input);
  // The two readers differ on the same file: this one gives the 12 it found, while READINT below
  // refuses the oversized file although the number lies at its very start.
  EXPECT_EQ(files.readIntIfAny(), 12) << "read as far as it goes";
  EXPECT_FALSE(files.ENDOFFILE()) << "there is more than was read";
  files.CLOSEFILE();
  EXPECT_EQ(messageOf([&] {
              files.OPENFILE("B.DAT", Mode::Input);
              files.READINT();
            }),
            "B.DAT: cannot read: the file is larger than any the game writes");
  // A copy is made of a file of any size.
  plant("BIG.DAT", std::string(100000, 'x'));
  files.copyFile("BIG.DAT", "BIG.BAK");
  EXPECT_EQ(bytesOf("BIG.BAK"), std::string(100000, 'x'));
}

TEST_F(WatchedDataFilesTest, ALockHeldByAnotherGameIsWaitedForAndTheWaitCanBeEnded) {
  SKIP_WITHOUT_PIPES_AND_LOCKS();
  // A flock lock belongs to the opening, not to the process, so this second descriptor can stand
  // for another game.
  const int other = ::open((dir / "QUIBROLL.LCK").c_str(), O_RDWR | O_CREAT, 0666);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  int waits = 0;
  // Runs at each wait for the lock. The third run frees it, so lock must then succeed without a
  // fourth.
  watched.whileWaiting([&] {
    if (++waits == 3) ::flock(other, LOCK_UN);
  });
  {
    const DataFiles::Lock held = watched.lock("QUIBROLL.LCK", "QUIBROLL.DAT");
    EXPECT_EQ(waits, 3);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "the game holds the lock";
  }
  // Besides checking, this takes the lock again for the other game, which the second half of the
  // test relies on.
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0) << "and lets it go";

  // A stop asked for while the game waits ends the wait, and the lock file
  // is closed again.
  struct Stopped {};
  watched.whileWaiting([] { throw Stopped{}; });
  // Compared below to show that the close seen last was recorded by this attempt and not by the
  // earlier one.
  const std::size_t before = calls.calls.size();
  EXPECT_THROW((void)watched.lock("QUIBROLL.LCK", "QUIBROLL.DAT"), Stopped);
  EXPECT_EQ(callsSeen().back(), "close QUIBROLL.LCK");
  EXPECT_GT(calls.calls.size(), before);
  ::close(other);
}

// Games that cannot see the folder's locks (the browser's tabs) take their
// turn once the lock is held, bringing in the file it guards, and give it
// back before the lock goes; a lock that fails takes no turn.
TEST_F(WatchedDataFilesTest, ALockTakesTheFoldersTurnWhileItIsHeld) {
  // Records its turns in the same list as the system calls, so their order against flock and close
  // can be compared.
  struct Turns final : FolderTurns {
    explicit Turns(testing::WatchedFileCalls& calls) : calls(calls) {}
    void take(const std::string& folder, const std::string& reread) override {
      calls.calls.push_back({"take", folder + " " + reread});
    }
    void give(const std::string& folder) override { calls.calls.push_back({"give", folder}); }
    testing::WatchedFileCalls& calls;
  } turns(calls);
  // Only a pointer is handed over, so turns has to outlive the locks taken through watched.
  watched.takeTurnsWith(&turns);
  {
    DataFiles::Lock held = watched.lock("QUIBROLL.LCK", "QUIBROLL.DAT");
    const DataFiles::Lock moved = std::move(held);  // given back once, by the Lock that has it
    watched.OPENFILE("QUIBROLL.DAT", Mode::Output);
    watched.WRITELINE("ABC");
    watched.CLOSEFILE();
  }
  std::vector<std::string> seen;
  for (const std::string& call : callsSeen()) {
    // Drops the calls that have no bearing on the order of lock, turn and rename.
    if (!call.starts_with("fstat") && !call.starts_with("write") && !call.starts_with("fsync")) seen.push_back(call);
  }
  const std::string folder = dir.string();
  // The turn lies inside the lock at both ends: taken after flock, given back before the lock file
  // is closed. A single "give" shows that the Lock moved from does nothing when it is destroyed.
  EXPECT_EQ(seen,
            (std::vector<std::string>{
                "open QUIBROLL.LCK", "flock QUIBROLL.LCK", "take " + folder + " " + (dir / "QUIBROLL.DAT").string(),
                "open .QUIBROLL.DAT.*.tmp", "close .QUIBROLL.DAT.*.tmp", "rename .QUIBROLL.DAT.*.tmp>QUIBROLL.DAT",
                "open .", "close .", "give " + folder, "close QUIBROLL.LCK"}));

  calls.calls.clear();
  // Without the folder the lock file cannot be opened, so neither "take" nor "give" may appear.
  fs::remove_all(dir);
  EXPECT_THROW((void)watched.lock("QUIBROLL.LCK", "QUIBROLL.DAT"), FatalError);
  EXPECT_EQ(callsSeen(), std::vector<std::string>{"open QUIBROLL.LCK"});
  fs::create_directory(dir);
}

TEST_F(DataFilesTest, ALinkOrAPipeAtTheLockFileIsToldAndNotFollowed) {
  SKIP_WITHOUT_PIPES_AND_LOCKS();
  files.describe("QUIBROLL.DAT", {"the best-scores table", "delete the file"});
  fs::create_symlink(dir / "elsewhere", dir / "QUIBROLL.LCK");
  // The words for ELOOP differ between platforms, so they are asked for here. The description of
  // QUIBROLL.DAT does not appear, as the trouble is with the lock file.
  EXPECT_EQ(messageOf([&] { (void)files.lock("QUIBROLL.LCK", "QUIBROLL.DAT"); }),
            "QUIBROLL.LCK: cannot write: " + std::string(std::strerror(ELOOP)));
  // The link leads to nothing; following it while creating the lock file would have made this
  // entry.
  EXPECT_FALSE(fs::exists(dir / "elsewhere"));
  fs::remove(dir / "QUIBROLL.LCK");
  ASSERT_EQ(::mkfifo((dir / "QUIBROLL.LCK").c_str(), 0666), 0);
  EXPECT_EQ(messageOf([&] { (void)files.lock("QUIBROLL.LCK", "QUIBROLL.DAT"); }),
            "QUIBROLL.LCK: cannot write: a named pipe of that name is in the way");
}

}  // namespace
}  // namespace quib
