#pragma once

#include <cstdint>

#include "host/keyboard.h"
#include "host/play_screen.h"
#include "host/random.h"
#include "host/text_screen.h"
#include "host/time.h"

namespace quib {

enum class ScreenMode { Text, Play };

// Everything the emulated PC holds besides its link to the platform and its
// data files: both screens, the keyboard buffer, emulated time, the clock's
// setting, the speaker's last tone and the random generator. It is plain
// data, so a copy of it is a snapshot of the machine that can be put back
// into the same Pc or into another one, and the run goes on from there.
struct PcState {
  PlayScreen play;
  TextScreen text;
  ScreenMode mode = ScreenMode::Text;
  int playBackground = 0;
  int palette = 1;
  int textForeground = 7;
  int textBackground = 0;
  int cursorRow = 1;
  int cursorColumn = 1;
  bool cursorVisible = true;

  KeyBuffer keys;
  RandomGenerator random;

  Nanos now = 0;
  Nanos lastSync = -1;  // the time of the last host call, and how many came in a row at it
  std::int64_t stillCalls = 0;
  std::int64_t frames = 0;  // play frames run so far
  Nanos startOfDay = 0;
  Nanos clockOffset = 0;  // what SETCLOCK has moved the time of day by
  Nanos toneEnd = 0;      // when the speaker's last tone ends
  std::int64_t snowRemainder = 0;
};

}  // namespace quib
