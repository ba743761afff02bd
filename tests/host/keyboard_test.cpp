/*
 * Feeds key presses to a scripted platform and checks what the Pc calls hand back, in order of
 * arrival and with the emulated time they take. POLLKEY returns at once, while GETKEY may advance
 * the clock to the next press; both take the press out of the buffer. The rest covers the buffer
 * alone, upper-casing and the names of keys.
 */
#include <string>

#include <gtest/gtest.h>

#include "host/key_names.h"
#include "support/test_machine.h"

namespace quib {
namespace {

using testing::TestMachine;
using testing::TestPlatform;

TEST(Keyboard, PollkeyGivesOneCharacterOrCodeZeroAndTheScanCode) {
  TestMachine m;
  EXPECT_EQ(m.pc.POLLKEY(), "");
  m.platform.press(std::uint8_t{0}, 72);
  m.platform.press(std::uint8_t{0}, 81);
  m.platform.press(std::uint8_t{'e'}, 18);
  // Built from a list because a string literal would end at the zero character.
  EXPECT_EQ(m.pc.POLLKEY(), std::string({'\0', char(72)}));
  EXPECT_EQ(m.pc.POLLKEY(), std::string({'\0', char(81)}));
  EXPECT_EQ(m.pc.POLLKEY(), "e");
  EXPECT_EQ(m.pc.POLLKEY(), "");
}

TEST(Keyboard, GetkeyDropsTheScanCodeAndWaitsForTheNextKey) {
  TestMachine m;
  m.platform.press(std::uint8_t{0}, 81);
  m.platform.press(std::uint8_t{'x'}, 45, 3 * kSecond);
  EXPECT_EQ(m.pc.GETKEY(), std::string(1, '\0'));
  EXPECT_EQ(m.pc.now(), 0);
  EXPECT_EQ(m.pc.GETKEY(), "x");
  EXPECT_EQ(m.pc.now(), 3 * kSecond);
  // No press is left to wait for, so the platform throws instead of letting the test hang.
  EXPECT_THROW(m.pc.GETKEY(), TestPlatform::RunOut);
}

TEST(Keyboard, WaitkeyGivesBothCodes) {
  TestMachine m;
  m.platform.press(std::uint8_t{'G'}, 34);
  const KeyPress key = m.pc.WAITKEY();
  EXPECT_EQ(key.code, 'G');
  EXPECT_EQ(key.scan, 34);
}

TEST(Keyboard, TheBufferKeepsFifteenPressesAndFlushEmptiesIt) {
  KeyBuffer buffer;
  // Pushes 'a' to 't'; the five from 'p' on find the buffer full and are dropped, not the oldest.
  for (int i = 0; i < 20; ++i) buffer.push(KeyPress{static_cast<std::uint8_t>('a' + i), 0, 0});
  EXPECT_EQ(buffer.size(), 15);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(buffer.pop()->code, 'a' + i);
  EXPECT_FALSE(buffer.pop());

  TestMachine m;
  m.platform.pressAll("abc");
  EXPECT_EQ(m.pc.POLLKEY(), "a");
  m.pc.FLUSHKEYS();
  EXPECT_EQ(m.pc.POLLKEY(), "");
}

TEST(Keyboard, UppercaseChangesOnlyTheLowerCaseLetters) {
  // '`' and '{' sit just outside 'a' to 'z', and 0xE1 is negative where char is signed.
  std::string s = "abc1z{\xE1`";
  Pc::UPPERCASE(s);
  EXPECT_EQ(s, "ABC1Z{\xE1`");
}

TEST(KeyNames, NameAndCodesGoBothWays) {
  struct Case {
    const char* name;
    int code;
    int scan;
  };
  const Case cases[] = {
      {"e", 'e', 18},       {"E", 'E', 18}, {"+", '+', 13},  {"1", '1', 2},   {"Space", 32, 57}, {"Enter", 13, 28},
      {"Esc", 27, 1},       {"Up", 0, 72},  {"PgDn", 0, 81}, {"PgUp", 0, 73}, {"F1", 0, 59},     {"F10", 0, 68},
      {"Backspace", 8, 14}, {"Tab", 9, 15}, {"G", 'G', 34},  {"s", 's', 31},  {"/", '/', 53},    {"?", '?', 53},
  };
  for (const auto& c : cases) {
    const auto key = keyFromName(c.name);
    ASSERT_TRUE(key) << c.name;
    EXPECT_EQ(key->code, c.code) << c.name;
    EXPECT_EQ(key->scan, c.scan) << c.name;
    EXPECT_EQ(keyName(key->code, key->scan), c.name);
  }
  EXPECT_FALSE(keyFromName("F11"));
  EXPECT_FALSE(keyFromName("ee"));
  EXPECT_FALSE(keyFromName(""));
  EXPECT_EQ(keyName('+', 78), "+");  // the keypad's plus is recorded as a plus
}

}  // namespace
}  // namespace quib
