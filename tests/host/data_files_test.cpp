#include "host/data_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "host/errors.h"
#include "support/test_machine.h"

namespace quib {
namespace {

namespace fs = std::filesystem;
using Mode = DataFiles::Mode;

class DataFilesTest : public ::testing::Test {
 protected:
  DataFilesTest() : dir(testing::TestMachine::freshDirectory()), files(dir) {}
  ~DataFilesTest() override { fs::remove_all(dir); }

  std::string bytesOf(const std::string& name) const {
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void plant(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }

  fs::path dir;
  DataFiles files;
};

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
    EXPECT_TRUE(files.ENDOFFILE());
    files.CLOSEFILE();
  }
}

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
  EXPECT_FALSE(files.ENDOFFILE());
  EXPECT_EQ(files.READSTRING(), "---");
  EXPECT_EQ(files.READSTRING(), "0:00:00");
  EXPECT_EQ(files.READINT(), 0);
  EXPECT_TRUE(files.ENDOFFILE());
  files.CLOSEFILE();
}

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
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 2);
}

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
    DataFiles abandoned(dir);
    abandoned.OPENFILE("QUIBROLL.DAT", Mode::Output);
    abandoned.WRITELINE("half");
  }
  EXPECT_EQ(bytesOf("QUIBROLL.DAT"), "old\r\n");
  EXPECT_FALSE(fs::exists(dir / ".QUIBROLL.DAT.tmp"));
}

TEST_F(DataFilesTest, FileexistsAsksForAReadableFileOnly) {
  EXPECT_FALSE(files.FILEEXISTS(""));
  EXPECT_FALSE(files.FILEEXISTS("QUIBFLKR.DAT"));
  plant("QUIBFLKR.DAT", "");
  EXPECT_TRUE(files.FILEEXISTS("QUIBFLKR.DAT"));
  EXPECT_TRUE(files.FILEEXISTS(std::string("QUIBFLKR.DAT\0junk", 17)));
  fs::create_directory(dir / "QUIBROLL.DAT");
  EXPECT_FALSE(files.FILEEXISTS("QUIBROLL.DAT"));
  files.DELETEFILE("QUIBFLKR.DAT");
  EXPECT_FALSE(files.FILEEXISTS("QUIBFLKR.DAT"));
}

TEST_F(DataFilesTest, FailuresEndTheGameWithAMessageNamingTheFile) {
  auto messageOf = [](auto&& action) -> std::string {
    try {
      action();
    } catch (const FatalError& e) {
      return e.what();
    }
    return "no failure";
  };
  EXPECT_EQ(messageOf([&] { files.OPENFILE("NONE.DAT", Mode::Input); }),
            "NONE.DAT: cannot open: No such file or directory");
  EXPECT_EQ(messageOf([&] { files.DELETEFILE("NONE.DAT"); }), "NONE.DAT: cannot delete: No such file or directory");

  plant("QUIBSPED.DAT", "");
  EXPECT_EQ(messageOf([&] {
              files.OPENFILE("QUIBSPED.DAT", Mode::Input);
              files.READINT();
            }),
            "QUIBSPED.DAT: cannot read: the file ends too early");
  plant("TEMPQUIB.DAT", " 99999 \r\n");
  EXPECT_EQ(messageOf([&] {
              files.OPENFILE("TEMPQUIB.DAT", Mode::Input);
              files.READINT();
            }),
            "TEMPQUIB.DAT: cannot read: a number in it is out of range");

  DataFiles nowhere(dir / "missing-directory");
  EXPECT_EQ(messageOf([&] { nowhere.OPENFILE("QUIBROLL.DAT", Mode::Output); }),
            "QUIBROLL.DAT: cannot write: No such file or directory");
}

}  // namespace
}  // namespace quib
