// The option menu: speed count and snow suppression, in the game and in their files.
#include "menus/option_menu.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "menu_test_support.h"
#include "menus/speed_choices.h"

namespace quib::menus_test {
namespace {

struct OptionMenu : DialogTest {
  std::optional<std::string> fileBytes(const char* name) {
    std::ifstream file(machine.directory / name, std::ios::binary);
    if (!file) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }
  void writeFile(const char* name, const std::string& bytes) {
    std::ofstream(machine.directory / name, std::ios::binary) << bytes;
  }

  // The menu, with the keys typed a minute apart: the screen and the hole
  // clock must come back as they were.
  void runMenu(const char* keys) {
    SCOPED_TRACE(keys);
    const PlayScreen before = pc().playMemory();
    const std::string clockBefore = pc().READCLOCK();
    const Nanos started = pc().now();
    typeSlowly(keys);
    optionMenu(game);
    EXPECT_TRUE(keyboard().queued.empty());
    EXPECT_GE(pc().now() - started, static_cast<Nanos>(std::string(keys).size()) * kMinute);
    EXPECT_EQ(pc().READCLOCK(), clockBefore);
    EXPECT_TRUE(samePicture(pc().playMemory(), before));
  }
};

TEST_F(OptionMenu, ChangesTheSpeedAndStoresIt) {
  const struct {
    std::int16_t from;
    const char* keys;
    std::int16_t to;
    const char* file;
  } cases[] = {
      {85, "11", 331, " 331 \r\n"},
      {85, "12", 155, " 155 \r\n"},
      {85, "13", 48, " 48 \r\n"},  // 47.5 to the even 48
      {85, "14", 28, " 28 \r\n"},  // 28.25
      {3, "13", 6, " 6 \r\n"},     // 6.5 to the even 6
      {5, "13", 8, " 8 \r\n"},     // 7.5 to the even 8
      {2, "14", 8, " 8 \r\n"},     // 7.5
      {6, "14", 8, " 8 \r\n"},     // 8.5 to the even 8
      {-3, "13", 4, " 4 \r\n"},    // 3.5
      {8194, "11", 32767, " 32767 \r\n"},
      {8195, "11", -32765, "-32765 \r\n"},  // 32771 wraps
      {16391, "12", 32767, " 32767 \r\n"},
      {16392, "12", -32767, "-32767 \r\n"},  // 32769 wraps
      {-8190, "11", 32767, " 32767 \r\n"},   // -32769 wraps the other way
      {0, "12", -15, "-15 \r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    game.state.speedCount = c.from;
    runMenu(c.keys);
    EXPECT_EQ(game.state.speedCount, c.to);
    EXPECT_EQ(fileBytes("QUIBSPED.DAT"), c.file);
  }
}

TEST_F(OptionMenu, FasterAgainAndAgainSettlesAtTen) {
  game.state.speedCount = 85;
  // 47.5, 29, 19.5, 15, 12.5, 11, 10.5, 10: the halves go to the even side.
  for (const std::int16_t next : {48, 29, 20, 15, 12, 11, 10, 10}) {
    runMenu("13");
    EXPECT_EQ(game.state.speedCount, next);
  }
  EXPECT_EQ(fileBytes("QUIBSPED.DAT"), " 10 \r\n");
}

// Over every count: faster ends at 10; much faster at 9 or 10, both of which
// stay put (9 / 4 + 7 = 9.25, 10 / 4 + 7 = 9.5 to the even 10).
TEST(SpeedChoices, RepeatedFasterChoicesSettle) {
  std::set<int> muchFasterEnds;
  for (int s = -32768; s <= 32767; ++s) {
    std::int16_t f = static_cast<std::int16_t>(s);
    std::int16_t m = f;
    for (int i = 0; i < 20; ++i) {
      f = faster(f);
      m = muchFaster(m);
    }
    ASSERT_EQ(f, 10) << s;
    muchFasterEnds.insert(m);
  }
  EXPECT_EQ(muchFasterEnds, (std::set<int>{9, 10}));
  EXPECT_EQ(muchFaster(9), 9);
  EXPECT_EQ(muchFaster(10), 10);
  EXPECT_EQ(muchFaster(11), 10);  // 9.75
}

TEST_F(OptionMenu, AbortingTheSpeedPageChangesNothing) {
  for (const char* keys : {"15", "1X", "1\r", "10", "19"}) {
    SCOPED_TRACE(keys);
    game.state.speedCount = 85;
    runMenu(keys);
    EXPECT_EQ(game.state.speedCount, 85);
    EXPECT_EQ(fileBytes("QUIBSPED.DAT"), std::nullopt);
  }
  writeFile("QUIBSPED.DAT", "  85\r\n");
  runMenu("15");
  EXPECT_EQ(fileBytes("QUIBSPED.DAT"), "  85\r\n");
}

// The speed page waits three ticks and flushes, so a key that follows the 1
// at once is lost and the page waits for the next.
TEST_F(OptionMenu, AKeyRightAfterTheOneIsLost) {
  game.state.speedCount = 85;
  typeSlowly("1");
  pressLater('3', 0, 50 * kMillisecond);
  typeSlowly("4");
  optionMenu(game);
  EXPECT_EQ(game.state.speedCount, 28);
}

TEST_F(OptionMenu, SnowSuppressionOnOffOrLeftAlone) {
  const struct {
    std::int16_t flagBefore;
    const char* fileBefore;  // nullptr: no file
    const char* keys;
    std::int16_t flagAfter;
    const char* fileAfter;
  } cases[] = {
      {-1, nullptr, "2Y", 0, "SNOW SUPPRESSION ON\r\n"},
      {-1, nullptr, "2y", 0, "SNOW SUPPRESSION ON\r\n"},
      {0, "old\r\n", "2Y", 0, "SNOW SUPPRESSION ON\r\n"},
      {0, "SNOW SUPPRESSION ON\r\n", "2N", -1, nullptr},
      {0, "", "2n", -1, nullptr},
      {0, nullptr, "2N", -1, nullptr},
      {-1, nullptr, "2N", -1, nullptr},
      {0, "SNOW SUPPRESSION ON\r\n", "2A", 0, "SNOW SUPPRESSION ON\r\n"},
      {-1, nullptr, "2A", -1, nullptr},
      {0, "x", "2X", 0, "x"},
      {-1, nullptr, "2\r", -1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    std::filesystem::remove(machine.directory / "QUIBFLKR.DAT");
    if (c.fileBefore != nullptr) writeFile("QUIBFLKR.DAT", c.fileBefore);
    game.state.snowFlag = c.flagBefore;
    runMenu(c.keys);
    EXPECT_EQ(game.state.snowFlag, c.flagAfter);
    EXPECT_EQ(fileBytes("QUIBFLKR.DAT"),
              c.fileAfter == nullptr ? std::nullopt : std::optional<std::string>(c.fileAfter));
  }
}

// The copy goes back with the flag just chosen: half a second of retrace
// waits once suppression is on, none once it is off.
TEST_F(OptionMenu, TheRestoreFollowsTheNewSnowSetting) {
  game.state.snowFlag = -1;
  typeSlowly("2Y");
  optionMenu(game);
  EXPECT_GE(pc().now() - lastKeyAt, 8000 * kSecond / 15700);

  typeSlowly("2N");
  optionMenu(game);
  EXPECT_EQ(pc().now(), lastKeyAt);
}

TEST_F(OptionMenu, UnknownKeysOnTheMainPageAreIgnored) {
  game.state.speedCount = 85;
  game.state.snowFlag = -1;
  runMenu("9x\r3");
  EXPECT_EQ(game.state.speedCount, 85);
  EXPECT_EQ(game.state.snowFlag, -1);

  typeSlowly("9");
  EXPECT_THROW(optionMenu(game), TestPlatform::RunOut);
}

TEST_F(OptionMenu, DrawsEachPage) {
  EXPECT_THROW(optionMenu(game), TestPlatform::RunOut);
  EXPECT_TRUE(showsText(pc(), "INPUT NUMBER TO CHANGE", 12, 4, 3, 0));
  EXPECT_TRUE(showsText(pc(), "1 = CHANGE SPEED", 14, 10, 3, 0));
  EXPECT_TRUE(showsText(pc(), "2 = SNOW SUPPRESSION", 15, 10, 3, 0));
  EXPECT_TRUE(showsText(pc(), "3 = ABORT BACK TO GAME", 16, 10, 3, 0));

  typeSlowly("1");
  EXPECT_THROW(optionMenu(game), TestPlatform::RunOut);
  EXPECT_TRUE(showsText(pc(), "INPUT NUMBER FOR SPEED", 12, 4, 3, 0));
  EXPECT_TRUE(showsText(pc(), "1=MUCH SLOWER    2=SLOWER", 14, 4, 3, 0));
  EXPECT_TRUE(showsText(pc(), "3=FASTER         4=MUCH FASTER", 15, 4, 3, 0));
  EXPECT_TRUE(showsText(pc(), "5=ABORT TO GAME", 16, 4, 3, 0));

  typeSlowly("2");
  EXPECT_THROW(optionMenu(game), TestPlatform::RunOut);
  EXPECT_TRUE(showsText(pc(), "DO YOU WANT SNOW SUPPRESSION ?", 12, 4, 3, 0));
  EXPECT_TRUE(showsText(pc(), "<Y>ES   <N>O    <A>BORT TO GAME", 14, 3, 3, 0));
}

}  // namespace
}  // namespace quib::menus_test
