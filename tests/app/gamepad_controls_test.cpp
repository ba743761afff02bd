/*
 * Tests the path from a gamepad's buttons, stick and triggers to the PC keys a game receives, and
 * the on-screen key picker for keys that have no button. The binding table is checked first,
 * against itself and the documents that print it. GamepadKeys is then fed presses, axis moves and
 * whole polled readings, and the keys it returns are compared by name. While its picker is open,
 * the same calls steer the picker instead of typing. The last tests drive KeyPicker directly and
 * check that what it draws agrees with what a touch chooses.
 */
#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/controls/gamepad_keys.h"
#include "app/controls/gamepad_map.h"
#include "app/controls/key_picker.h"
#include "host/key_names.h"
#include "host/screen_picture.h"

namespace quib {
namespace {

using Step = KeyPicker::Step;

// Gives "-" for no key, so that a silent button can stand in the same list of expected names as
// one that types.
std::string named(const std::optional<KeyPress>& key) {
  if (!key) return "-";
  return keyName(key->code, key->scan);
}

// The name is taken relative to the source tree. A file that can't be opened reads as empty text,
// so the searches made in it fail instead of passing unnoticed.
std::string fileText(const std::string& name) {
  std::ifstream in(std::string(QUIBROLL_SOURCE_DIR) + "/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(GamepadMap, EveryButtonHasOneRowInTheOrderOfTheStandardGamepad) {
  std::set<PadButton> seen;
  for (std::size_t i = 0; i < kPadBindings.size(); ++i) {
    const PadBinding& row = kPadBindings[i];
    EXPECT_TRUE(seen.insert(row.button).second) << row.name;
    // A row's place in the table must equal its standard index, so rows can't be reordered for
    // looks.
    EXPECT_EQ(row.standardIndex, static_cast<int>(i)) << row.name;
    // Compares addresses: the lookup must hand back the table's own row, not an equal copy or a
    // second row for the same button.
    EXPECT_EQ(&padBinding(row.button), &row) << row.name;
    if (row.action == PadAction::Key) {
      EXPECT_TRUE(keyFromName(row.key).has_value()) << row.name << " types " << row.key;
    } else {
      EXPECT_EQ(row.key, "") << row.name;
    }
  }
  // Together with the duplicate check this proves that no button lacks a row, as long as Guide
  // stays the last enumerator and the values run from 0 without gaps.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(PadButton::Guide) + 1);
}

// The searches are for exact text, spaces and line ends included, so a changed name or use in the
// table has to be carried into all three documents in the same form.
TEST(GamepadMap, TheReadmeTheManualPageAndThePageShowTheTableAsItIs) {
  const std::string readme = fileText("README.md");
  const std::string manual = fileText("data/quibroll.6");
  const std::string page = fileText("web/index.html");
  for (const PadBinding& row : kPadBindings) {
    const std::string key(row.use);
    EXPECT_NE(readme.find("| " + std::string(row.name) + " | " + key + " |"), std::string::npos) << row.name;
    EXPECT_NE(manual.find(".B " + std::string(row.name) + "\n" + key + "\n"), std::string::npos) << row.name;
    EXPECT_NE(page.find("<tr><th>" + std::string(row.name) + "</th><td>" + key + "</td></tr>"), std::string::npos)
        << row.name;
  }
}

// What each button types on a pad with no picker open: a row of the table.
TEST(GamepadKeys, EachButtonTypesItsKeyOnceOnTheWayDown) {
  // X, LeftStick and Guide give no key; of these only X has an effect here, opening the picker.
  const std::vector<std::pair<PadButton, std::string>> cases{
      {PadButton::A, "Space"},
      {PadButton::B, "N"},
      {PadButton::X, "-"},
      {PadButton::Y, "Y"},
      {PadButton::LeftShoulder, "1"},
      {PadButton::RightShoulder, "2"},
      {PadButton::Back, "Q"},
      {PadButton::Start, "P"},
      {PadButton::LeftStick, "-"},
      {PadButton::RightStick, "+"},
      {PadButton::DpadUp, "Up"},
      {PadButton::DpadDown, "Down"},
      {PadButton::DpadLeft, "Left"},
      {PadButton::DpadRight, "Right"},
      {PadButton::Guide, "-"},
  };
  for (const auto& [button, key] : cases) {
    // A new object for each button, since the picker that X opens would otherwise swallow the key
    // of the button after it.
    GamepadKeys keys;
    keys.attach(0);
    EXPECT_EQ(named(keys.press(0, button)), key) << padBinding(button).name;
    EXPECT_EQ(keys.picker().isOpen(), button == PadButton::X) << padBinding(button).name;
  }
  GamepadKeys keys;
  // Pad 3 was never attached: a press from an unannounced pad still types.
  const std::optional<KeyPress> space = keys.press(3, PadButton::A);
  ASSERT_TRUE(space);
  EXPECT_EQ(space->code, ' ');
  EXPECT_EQ(space->scan, 57);
  const std::optional<KeyPress> yes = keys.press(3, PadButton::Y);
  ASSERT_TRUE(yes);
  EXPECT_EQ(yes->code, 'Y');
  EXPECT_EQ(yes->scan, 21);
}

// A stick's or a trigger's travel, and the keys typed on the way.
struct Travel {
  const char* what;
  PadAxis axis;
  std::vector<float> values;
  // Holds only the moves that gave a key, in order; a move that typed nothing leaves no mark.
  std::vector<std::string> typed;
};

TEST(GamepadKeys, TheStickAndTheTriggersTypeOncePastTheirDeadZones) {
  // The values bracket two limits for each control, one to type and a lower one to let go. The
  // stick types somewhere above 0.49 and by 0.55, and is let go by 0.3 but not yet at 0.4. So
  // 0.55, 0.45, 0.52, 0.4, 0.6 is one push and types Down once, while 0.55, 0.3, 0.55 types it
  // twice. A trigger is still held at 0.3 and let go at 0.2. Negative Y is up.
  const std::vector<Travel> cases{
      {"a stick within the dead zone", PadAxis::LeftY, {-0.2f, -0.49f, 0.3f, 0.49f, 0}, {}},
      {"pushed up and held", PadAxis::LeftY, {-0.3f, -0.6f, -0.9f, -1.0f, -0.95f, -0.7f}, {"Up"}},
      {"up, back to the middle, up again", PadAxis::LeftY, {-0.8f, 0, -0.8f}, {"Up", "Up"}},
      {"wobbling at the edge of the dead zone", PadAxis::LeftY, {0.55f, 0.45f, 0.52f, 0.4f, 0.6f}, {"Down"}},
      {"let go to within the small circle", PadAxis::LeftY, {0.55f, 0.3f, 0.55f}, {"Down", "Down"}},
      {"down, then straight up", PadAxis::LeftY, {0.9f, -0.9f}, {"Down", "Up"}},
      {"left and right", PadAxis::LeftX, {-1.0f, -0.1f, 1.0f}, {"Left", "Right"}},
      {"a trigger pulled and held", PadAxis::LeftTrigger, {0.1f, 0.5f, 0.9f, 1.0f, 0.6f}, {"H"}},
      {"a trigger half let go and pulled again", PadAxis::RightTrigger, {0.7f, 0.3f, 0.8f}, {"G"}},
      {"a trigger let go and pulled again", PadAxis::RightTrigger, {0.7f, 0.2f, 0.8f, 0}, {"G", "G"}},
      {"a trigger resting lightly", PadAxis::LeftTrigger, {0.2f, 0.45f, 0}, {}},
  };
  for (const Travel& c : cases) {
    GamepadKeys keys;
    std::vector<std::string> typed;
    for (const float value : c.values) {
      if (const auto key = keys.move(1, c.axis, value)) typed.push_back(named(key));
    }
    EXPECT_EQ(typed, c.typed) << c.what;
  }
}

TEST(GamepadKeys, TheStickPointsTheWayItIsPushedFurthest) {
  GamepadKeys keys;
  std::vector<std::string> typed;
  // The axes arrive one at a time, x first, so between the two calls the stick is seen at the new
  // x with the old y.
  const auto to = [&](float x, float y) {
    if (const auto key = keys.move(0, PadAxis::LeftX, x)) typed.push_back(named(key));
    if (const auto key = keys.move(0, PadAxis::LeftY, y)) typed.push_back(named(key));
  };
  to(0.8f, 0.1f);    // right
  to(0.7f, 0.6f);    // towards the diagonal: still right
  to(0.6f, 0.75f);   // on round past it: right is still pushed, it stays
  to(0.3f, 0.9f);    // right let go past the dead zone, down is out: down
  to(-0.2f, 0.9f);   // down
  // The x call still sees y at 0.9, so down stays held and nothing is typed. The y call then lets
  // down go, and left at 0.8 wins over up at 0.6.
  to(-0.8f, -0.6f);  // left and up at once, from down: left, pushed further
  EXPECT_EQ(typed, (std::vector<std::string>{"Right", "Down", "Left"}));
}

TEST(GamepadKeys, EveryPadKeepsItsOwnStick) {
  GamepadKeys keys;
  keys.attach(1);
  keys.attach(2);
  EXPECT_EQ(named(keys.move(1, PadAxis::LeftX, 0.9f)), "Right");
  EXPECT_EQ(named(keys.move(2, PadAxis::LeftX, 0.9f)), "Right");
  // Pad 1 has been held right since before pad 2 moved, so going from 0.9 to 0.95 is no new push.
  EXPECT_EQ(named(keys.move(1, PadAxis::LeftX, 0.95f)), "-");
  keys.detach(2);  // taken away with its stick held: forgotten
  keys.attach(2);
  EXPECT_EQ(named(keys.move(2, PadAxis::LeftX, 0.9f)), "Right");
  EXPECT_EQ(named(keys.move(1, PadAxis::LeftX, 0)), "-");
}

// The browser's pads are read, not heard: each reading against the last.
TEST(GamepadKeys, APolledPadTypesWhatChangedSinceItsLastReading) {
  // The indices are those of the standard gamepad. The left trigger is index 6 and takes a value
  // of its own because it can be part way down.
  const auto reading = [](const std::vector<int>& down, float x = 0, float y = 0, float leftTrigger = 0) {
    PadReading r;
    for (const int index : down) r.buttons[static_cast<std::size_t>(index)] = 1;
    r.buttons[6] = leftTrigger;
    r.leftX = x;
    r.leftY = y;
    return r;
  };
  // The order of the rows matters, as each is read against the one above it. Keys changed in one
  // reading come out with the buttons in index order and the stick last: P (9) before Down (13),
  // and H from the trigger before Right. The last three rows open the picker on A, move to B with
  // the D-pad's right (15) and type it.
  const struct {
    const char* what;
    PadReading reading;
    std::vector<std::string> typed;
  } cases[] = {
      {"nothing held", reading({}), {}},
      {"A down", reading({0}), {"Space"}},
      {"A still down", reading({0}), {}},
      {"A up, Start and the D-pad's down at once", reading({9, 13}), {"P", "Down"}},
      {"all up", reading({}), {}},
      {"the stick right and LT", reading({}, 0.8f, 0, 0.9f), {"H", "Right"}},
      {"both held", reading({}, 0.9f, 0.1f, 1.0f), {}},
      {"X, then the D-pad in the picker", reading({2}), {}},
      {"", reading({15}), {}},
      {"A types the choice", reading({0}), {"B"}},
  };
  // One object for all the rows, and for the half-pressed button after them, since it holds the
  // last reading.
  GamepadKeys keys;
  for (const auto& c : cases) {
    std::vector<std::string> typed;
    for (const KeyPress& key : keys.read(0, c.reading)) typed.push_back(named(key));
    EXPECT_EQ(typed, c.typed) << c.what;
  }
  // Choosing B closed the picker in the last row, so button 1 types its own key here instead of
  // closing it.
  PadReading light;  // a button half pressed: down from half way
  light.buttons[1] = 0.4f;
  EXPECT_TRUE(keys.read(0, light).empty());
  light.buttons[1] = 0.6f;
  ASSERT_EQ(keys.read(0, light).size(), 1u);
}

// The picker's moves and choices, from any pad, as keys reach the game.
TEST(KeyPickerOnPads, ChoosesAKeyWithTheArrowsAndClosesItself) {
  GamepadKeys keys;
  keys.attach(0);
  keys.attach(1);
  // Taking the change also clears it: one opening answers true once, then false. Attaching pads is
  // no change.
  EXPECT_FALSE(keys.takePickerChange());
  EXPECT_EQ(named(keys.press(0, PadButton::X)), "-");
  EXPECT_TRUE(keys.picker().isOpen());
  EXPECT_TRUE(keys.takePickerChange());
  EXPECT_FALSE(keys.takePickerChange());
  // While it is open the arrows move its choice and no key reaches the game.
  EXPECT_EQ(named(keys.press(0, PadButton::DpadRight)), "-");
  EXPECT_EQ(named(keys.move(1, PadAxis::LeftX, 0.9f)), "-");  // the other pad's stick
  EXPECT_EQ(named(keys.press(1, PadButton::DpadDown)), "-");
  EXPECT_EQ(named(keys.press(0, PadButton::Start)), "-");  // waits
  EXPECT_EQ(named(keys.press(0, PadButton::Y)), "-");
  // Moving the choice counts as a change, just as opening and closing do.
  EXPECT_TRUE(keys.takePickerChange());
  // Two steps right, one from each pad, and one down from A at 0,0. The second row starts at N, so
  // column 2 is P.
  EXPECT_EQ(keys.picker().row(), 1);
  EXPECT_EQ(keys.picker().column(), 2);
  EXPECT_EQ(named(keys.press(1, PadButton::A)), "P");
  EXPECT_FALSE(keys.picker().isOpen());
  EXPECT_TRUE(keys.takePickerChange());
  // Closed again, the buttons type their own keys; the choice is remembered.
  EXPECT_EQ(named(keys.press(0, PadButton::A)), "Space");
  keys.press(0, PadButton::X);
  // No arrow was pressed since the picker opened again, so P comes from the remembered place.
  EXPECT_EQ(named(keys.press(0, PadButton::A)), "P");
  // B and X close it without a key.
  for (const PadButton closer : {PadButton::B, PadButton::X}) {
    keys.press(0, PadButton::X);
    EXPECT_EQ(named(keys.press(0, closer)), "-");
    EXPECT_FALSE(keys.picker().isOpen());
  }
}

TEST(KeyPickerOnPads, ClosesWhenTheLastPadIsTakenAway) {
  GamepadKeys keys;
  keys.attach(4);
  keys.attach(5);
  keys.press(4, PadButton::X);
  keys.detach(4);
  EXPECT_TRUE(keys.picker().isOpen());  // the other pad can still close it
  // Clears the change left by the opening, so that the one taken at the end can only come from the
  // closing.
  keys.takePickerChange();
  keys.detach(5);
  EXPECT_FALSE(keys.picker().isOpen());
  EXPECT_TRUE(keys.takePickerChange());
}

TEST(KeyPicker, HoldsEveryKeyThatTheGamesPromptsTake) {
  std::set<std::string> names;
  for (int row = 0; row < KeyPicker::kRows; ++row) {
    for (int column = 0; column < KeyPicker::kColumns; ++column) {
      const KeyPress key = KeyPicker::keyAt(row, column);
      // A scan code of 0 would mean an empty place in the grid; every slot has to hold a key.
      EXPECT_NE(key.scan, 0) << row << "," << column;
      names.insert(keyName(key.code, key.scan));
      EXPECT_FALSE(KeyPicker::labelAt(row, column).empty());
      EXPECT_LE(KeyPicker::labelAt(row, column).size(), 2u);
    }
  }
  // These four names, 26 letters and 9 digits make 39, as many as the 3 rows of 13 slots. A key
  // put in twice would therefore push one of them out.
  for (const char* name : {"Space", "Backspace", "+", "0"}) EXPECT_TRUE(names.contains(name)) << name;
  for (char c = 'A'; c <= 'Z'; ++c) EXPECT_TRUE(names.contains(std::string(1, c))) << c;
  for (char c = '1'; c <= '9'; ++c) EXPECT_TRUE(names.contains(std::string(1, c))) << c;
}

// The choice moves even while the picker is closed; only choosing needs it open. The last step
// ends at row 1, column 1, which is slot 1 * 13 + 1 = 14 counted from 0: the letter O.
TEST(KeyPicker, MovesRoundFromEveryEdge) {
  KeyPicker picker;
  const struct {
    Step step;
    int row, column;
  } moves[] = {{Step::Up, 2, 0},    {Step::Left, 2, 12}, {Step::Down, 0, 12},
               {Step::Right, 0, 0}, {Step::Right, 0, 1}, {Step::Down, 1, 1}};
  for (const auto& m : moves) {
    picker.move(m.step);
    EXPECT_EQ(picker.row(), m.row);
    EXPECT_EQ(picker.column(), m.column);
  }
  EXPECT_EQ(picker.choose(), std::nullopt);  // closed: nothing
  picker.open();
  const std::optional<KeyPress> o = picker.choose();
  ASSERT_TRUE(o);
  EXPECT_EQ(o->code, 'O');
  EXPECT_FALSE(picker.isOpen());
}

// Fills all 200 rows with one grey, three bytes a pixel, so any pixel of it can serve as the
// reference for any other.
Picture plainPicture(int width) {
  Picture picture{width, 200, {}};
  picture.rgb.assign(static_cast<std::size_t>(width * 200 * 3), 0x55);
  return picture;
}

TEST(KeyPicker, DrawsOverTheBottomRowsOnlyAndOnlyWhileOpen) {
  for (const int width : {320, 640}) {
    SCOPED_TRACE(width);
    KeyPicker picker;
    Picture picture = plainPicture(width);
    picker.drawOver(picture);
    EXPECT_EQ(picture.rgb, plainPicture(width).rgb);

    picker.open();
    picker.move(Step::Right);  // B is chosen
    picker.drawOver(picture);
    const Picture plain = plainPicture(width);
    const auto at = [&](int x, int y) { return static_cast<std::size_t>((y * width + x) * 3); };
    // Each row above the picker is compared with the first row of the plain picture, which is
    // enough because all its rows are alike.
    for (int y = 0; y < KeyPicker::kTop; ++y) {
      EXPECT_TRUE(std::equal(picture.rgb.begin() + static_cast<long>(at(0, y)),
                             picture.rgb.begin() + static_cast<long>(at(0, y + 1)), plain.rgb.begin()))
          << "row " << y;
    }
    int changed = 0;
    for (int y = KeyPicker::kTop; y < 200; ++y) {
      for (int x = 0; x < width; ++x) {
        const auto p = picture.rgb.begin() + static_cast<long>(at(x, y));
        changed += std::equal(p, p + 3, plain.rgb.begin()) ? 0 : 1;
      }
    }
    // No grey may show through: the picker paints every pixel from kTop down, across the full
    // width.
    EXPECT_EQ(changed, width * (200 - KeyPicker::kTop));
    // The chosen key is white, its letter in the game's blue; the others are not.
    const int across = width / 320;
    EXPECT_EQ(picture.rgb[at((29 + 1) * across, 162)], 0xFF);
    EXPECT_EQ(picture.rgb[at(6 * across, 162)], 0x00);
    int blue = 0;
    for (int y = 163; y < 171; ++y) {
      // White has 0xFF in its blue byte, so 0xAA there picks out the letter from the key around
      // it.
      for (int x = 33 * across; x < 41 * across; ++x) blue += picture.rgb[at(x, y) + 2] == 0xAA ? 1 : 0;
    }
    EXPECT_GT(blue, 10 * across) << "the B's pixels";
  }
}

// A touch chooses the key drawn under it: every pixel of the open picker's
// rows, touched, either lands inside the slot that is then drawn white, or
// lies between the keys (drawn in the box's own colours) and chooses nothing.
TEST(KeyPicker, ATouchChoosesTheKeyDrawnUnderIt) {
  constexpr int kWidth = 320;
  const auto at = [](int x, int y) { return static_cast<std::size_t>((y * kWidth + x) * 3); };
  // The white box of each choice, as drawn.
  std::map<std::pair<int, int>, std::array<int, 4>> whiteBoxes;
  // Finds the smallest box around the white pixels. The result is kept for each choice, so the
  // picture is drawn once for each slot and not for each touched pixel.
  const auto whiteBox = [&](const KeyPicker& picker) {
    const auto place = std::make_pair(picker.row(), picker.column());
    if (const auto known = whiteBoxes.find(place); known != whiteBoxes.end()) return known->second;
    Picture picture = plainPicture(kWidth);
    picker.drawOver(picture);
    // Starts inside out: if nothing white were drawn, no point could lie in the box and the check
    // would fail.
    std::array<int, 4> box{kWidth, 200, -1, -1};
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const auto p = at(x, y);
        if (picture.rgb[p] != 0xFF || picture.rgb[p + 1] != 0xFF || picture.rgb[p + 2] != 0xFF) continue;
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
      }
    }
    return whiteBoxes[place] = box;
  };
  KeyPicker closed;
  EXPECT_FALSE(closed.pointAt(0.1, 0.9));
  KeyPicker picker;
  picker.open();
  Picture drawn = plainPicture(kWidth);
  picker.drawOver(drawn);  // where the keys are not: the box and its line
  const auto between = [&](int x, int y) {
    const auto p = at(x, y);
    return (drawn.rgb[p] == 0x00 && drawn.rgb[p + 1] == 0x00 && drawn.rgb[p + 2] == 0x00) ||
           (drawn.rgb[p] == 0x00 && drawn.rgb[p + 1] == 0xAA && drawn.rgb[p + 2] == 0xAA);
  };
  int hits = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Noted before the touch, to show that a miss leaves the choice where it was.
      const int row = picker.row();
      const int column = picker.column();
      // Touches are given as fractions of the picture; the added half aims at the middle of the
      // pixel, away from its edges.
      const bool hit = picker.pointAt((x + 0.5) / kWidth, (y + 0.5) / 200);
      if (y < KeyPicker::kTop) {
        ASSERT_FALSE(hit) << x << "," << y << " is above the picker";
        continue;
      }
      if (!hit) {
        ASSERT_TRUE(between(x, y)) << x << "," << y << " is on a key but chose none";
        ASSERT_EQ(picker.row(), row);
        ASSERT_EQ(picker.column(), column);
        continue;
      }
      ++hits;
      const std::array<int, 4> box = whiteBox(picker);
      ASSERT_TRUE(x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3])
          << x << "," << y << " chose " << picker.row() << "," << picker.column();
    }
  }
  // The map gains an entry only when a touch chooses a slot, so its size shows that each one can
  // be reached.
  EXPECT_EQ(whiteBoxes.size(), static_cast<std::size_t>(KeyPicker::kRows * KeyPicker::kColumns));
  // Each slot takes touches over 22 by 12 pixels, 39 * 264 = 10296 in all. With the box check this
  // rules out slots that are too small as well as too large.
  EXPECT_EQ(hits, KeyPicker::kRows * KeyPicker::kColumns * 22 * 12);

  // Through the pads' keys: the touched key is typed and the picker closes;
  // a touch between keys types nothing and leaves it open.
  GamepadKeys keys;
  EXPECT_EQ(named(keys.touchPicker(0.5, 0.9)), "-");  // closed
  keys.togglePicker();
  EXPECT_TRUE(keys.takePickerChange());
  // Slots start at x = 5, so pixel 4 just misses. The height, 0.9 * 200 = 180, is within the
  // second row.
  EXPECT_EQ(named(keys.touchPicker(4.0 / kWidth, 0.9)), "-");  // left of the first column
  EXPECT_TRUE(keys.picker().isOpen());
  EXPECT_FALSE(keys.takePickerChange());
  // The middle of row 1, column 2: x = 5 + 48 + 11 = 64 and y = 161 + 13 + 6 = 180. The width is
  // made a double because 64 / 320 in integers would be 0.
  EXPECT_EQ(named(keys.touchPicker((5 + 24 * 2 + 11) / double(kWidth), (161 + 13 + 6) / 200.0)), "P");
  EXPECT_FALSE(keys.picker().isOpen());
  EXPECT_TRUE(keys.takePickerChange());
  keys.togglePicker();
  keys.togglePicker();
  EXPECT_FALSE(keys.picker().isOpen());
}

}  // namespace
}  // namespace quib
