// The course length asked at the start of every game.
#include "menus/special_option_menu.h"

#include <gtest/gtest.h>

#include "menu_test_support.h"

namespace quib::menus_test {
namespace {

struct SpecialOptionMenu : DialogTest {
  // The first-hole set-up's screen: the status box and nothing else that
  // matters, drawn over the busy picture.
  SpecialOptionMenu() { game.windows.CWINDOW(24, 2, 24, 39, 1, 1, 0, 0, 0, 0, "", -1); }
};

TEST_F(SpecialOptionMenu, OneKeepsTheCourseTwoMakesItTwelveOthersWait) {
  const struct {
    const char* keys;
    std::int16_t indexBefore;
    std::int16_t indexAfter;
  } cases[] = {
      {"1", 0, 0}, {"2", 0, 13}, {"32", 0, 13}, {"x\r91", 0, 0}, {"1", 7, 7}, {"a2", 7, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    game.state.endOfCourseIndex = c.indexBefore;
    const PlayScreen before = pc().playMemory();
    keyboard().pressAll(c.keys);
    specialOptionMenu(game);
    EXPECT_EQ(game.state.endOfCourseIndex, c.indexAfter);
    EXPECT_TRUE(keyboard().queued.empty());
    EXPECT_TRUE(samePicture(pc().playMemory(), before));
  }
}

// Nothing flushes the keyboard first: a 2 typed ahead still counts.
TEST_F(SpecialOptionMenu, TakesAKeyTypedAhead) {
  pc().keyBuffer().push(KeyPress{'2', 3, 0});
  specialOptionMenu(game);
  EXPECT_EQ(game.state.endOfCourseIndex, 13);
}

TEST_F(SpecialOptionMenu, OffersBothCourses) {
  EXPECT_THROW(specialOptionMenu(game), TestPlatform::RunOut);
  EXPECT_TRUE(showsText(pc(), "INPUT ONE:", 12, 4, 3, 0));
  EXPECT_TRUE(showsText(pc(), " <1>=RANDOM 6 MAZES", 14, 14, 3, 0));
  EXPECT_TRUE(showsText(pc(), " <2>=ALL 12 MAZES", 15, 14, 3, 0));
}

}  // namespace
}  // namespace quib::menus_test
