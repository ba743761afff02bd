#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/data_files.h"
#include "host/keyboard.h"
#include "host/play_screen.h"
#include "host/random.h"
#include "host/sprite.h"
#include "host/text_screen.h"
#include "host/time.h"

namespace quib {

class Platform;

enum class ScreenMode { Text, Play };

struct PcSettings {
  Nanos startOfDay = 12 * 3600 * kSecond;  // the time of day when the PC starts
  std::filesystem::path dataDirectory = ".";
};

// The emulated PC: its two screens, keyboard buffer, timer, time-of-day
// clock, speaker, random generator and data files, under the names the game
// calls them by. Time moves only through the waits below; at each of them the
// platform catches up (a window sleeps, a headless run does not).
class Pc {
 public:
  Pc(Platform& platform, PcSettings settings);

  // Screens and text.
  void PLAYSCREEN();
  void TEXTSCREEN(std::int16_t columns);
  void SETCOLORS(std::int16_t first, std::int16_t second);
  void CLEARSCREEN();
  void GPRINT(std::string_view text, std::int16_t row, std::int16_t column, std::int16_t foreground,
              std::int16_t background, std::int16_t snow);
  void GPRINTFG(std::string_view text, std::int16_t row, std::int16_t column, std::int16_t colour, std::int16_t snow);
  void TPRINT(std::string_view text, std::int16_t row, std::int16_t column, std::int16_t page, std::int16_t snow);
  void SETCURSOR(std::int16_t row, std::int16_t column);
  void CURSORPRINT(std::string_view text);
  void CURSORPUT(std::string_view text);
  void CURSOROFF() { cursorVisible_ = false; }

  // Pixels, sprites and the screen save.
  std::int16_t GETPIXEL(std::int16_t x, std::int16_t y) const { return static_cast<std::int16_t>(play_.pixel(x, y)); }
  void PUTSPRITE(std::int16_t x, std::int16_t y, const Sprite& image);
  void SAVESCREEN(SaveArea& area, std::int16_t snow);
  void RESTORESCREEN(const SaveArea& area, std::int16_t snow);

  // Keyboard.
  void FLUSHKEYS() { keys_.clear(); }
  std::string GETKEY();
  std::string POLLKEY();
  KeyPress WAITKEY();
  static void UPPERCASE(std::string& text);

  // Timer, speaker and clock.
  void WAITTICKS(std::int16_t n);
  void WAITSECONDS(std::int16_t n);
  void TONE(std::int16_t hertz, double ticks);
  std::string READCLOCK() const;
  void SETCLOCK(std::string_view time);
  void SEEDRANDOM(double value) { random_.seed(value); }
  float RANDOM() { return random_.next(); }

  // The play loop's empty counting loop: speed count x 6.25 microseconds.
  void FRAMEDELAY(std::int16_t speedCount);

  DataFiles& files() { return files_; }

  // Snow suppression: with the flag 0 every unit written waits for a
  // horizontal retrace, one scan line (1/15700 s) each.
  void paceSnow(std::int64_t units, std::int16_t snow);

  // For the windows and the platforms.
  TextScreen& textMemory() { return text_; }
  const TextScreen& textMemory() const { return text_; }
  const PlayScreen& playMemory() const { return play_; }
  PlayScreen& playMemory() { return play_; }
  ScreenMode mode() const { return mode_; }
  int playBackground() const { return playBackground_; }
  int palette() const { return palette_; }
  bool cursorVisible() const { return cursorVisible_; }
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }

  Nanos now() const { return now_; }
  void advanceTo(Nanos t);  // for the platforms only: time never goes back
  Nanos timeOfDay() const;  // nanoseconds since midnight, as the PC's clock shows it
  KeyBuffer& keyBuffer() { return keys_; }
  std::int64_t callsWithoutTime() const { return stillCalls_; }
  // The host calls made at the present emulated time so far, the one under
  // way included; 0 when time has moved on since the last.
  std::int64_t callsAtThisTime() const { return lastSync_ == now_ ? stillCalls_ + 1 : 0; }
  // Play frames run so far: each runs FRAMEDELAY once.
  std::int64_t framesRun() const { return frames_; }

 private:
  void waitUntil(Nanos t);
  void sync();
  void takeKey(KeyPress& key);
  void printCells(std::string_view text, int row, int column, int foreground, int background, int snow);

  Platform& platform_;
  PlayScreen play_;
  TextScreen text_;
  ScreenMode mode_ = ScreenMode::Text;
  int playBackground_ = 0;
  int palette_ = 1;
  int textForeground_ = 7;
  int textBackground_ = 0;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorVisible_ = true;

  KeyBuffer keys_;
  RandomGenerator random_;
  DataFiles files_;

  Nanos now_ = 0;
  Nanos lastSync_ = -1;
  std::int64_t stillCalls_ = 0;
  std::int64_t frames_ = 0;
  Nanos startOfDay_;
  Nanos clockOffset_ = 0;
  Nanos toneEnd_ = 0;
  std::int64_t snowRemainder_ = 0;
};

}  // namespace quib
