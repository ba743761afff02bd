#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/keyboard.h"
#include "host/pc_state.h"
#include "host/play_screen.h"
#include "host/sprite.h"
#include "host/text_screen.h"
#include "host/time.h"

namespace quib {

class DataFiles;
class Platform;
struct PcSettings;

// The emulated PC: its two screens, keyboard buffer, timer, time-of-day
// clock, speaker, random generator and data files, under the names the game
// calls them by. Time moves only through the waits below; at each of them the
// platform catches up (a window sleeps, a headless run does not).
// Its whole state but the platform link and the files is one PcState, which
// snapshot and restore copy: a run can be branched at any host call and
// continued from any copy, in this Pc or in another.
class Pc {
 public:
  Pc(Platform& platform, PcSettings settings);
  ~Pc();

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
  void CURSOROFF() { m_.cursorVisible = false; }

  // Pixels, sprites and the screen save.
  std::int16_t GETPIXEL(std::int16_t x, std::int16_t y) const { return static_cast<std::int16_t>(m_.play.pixel(x, y)); }
  void PUTSPRITE(std::int16_t x, std::int16_t y, const Sprite& image);
  void SAVESCREEN(SaveArea& area, std::int16_t snow);
  void RESTORESCREEN(const SaveArea& area, std::int16_t snow);

  // Keyboard.
  void FLUSHKEYS() { m_.keys.clear(); }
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
  void SEEDRANDOM(double value) { m_.random.seed(value); }
  float RANDOM() { return m_.random.next(); }

  // The play loop's empty counting loop: speed count x 6.25 microseconds.
  void FRAMEDELAY(std::int16_t speedCount);

  // Held apart, so that what includes the PC does not see the files' calls.
  DataFiles& files() { return *files_; }

  // Snow suppression: with the flag 0 every unit written waits for a
  // horizontal retrace, one scan line (1/15700 s) each.
  void paceSnow(std::int64_t units, std::int16_t snow);

  // For the windows and the platforms.
  TextScreen& textMemory() { return m_.text; }
  const TextScreen& textMemory() const { return m_.text; }
  const PlayScreen& playMemory() const { return m_.play; }
  PlayScreen& playMemory() { return m_.play; }
  ScreenMode mode() const { return m_.mode; }
  int playBackground() const { return m_.playBackground; }
  int palette() const { return m_.palette; }
  bool cursorVisible() const { return m_.cursorVisible; }
  int cursorRow() const { return m_.cursorRow; }
  int cursorColumn() const { return m_.cursorColumn; }

  Nanos now() const { return m_.now; }
  void advanceTo(Nanos t);  // for the platforms only: time never goes back
  Nanos timeOfDay() const;  // nanoseconds since midnight, as the PC's clock shows it
  KeyBuffer& keyBuffer() { return m_.keys; }
  const RandomGenerator& randomGenerator() const { return m_.random; }
  std::int64_t callsWithoutTime() const { return m_.stillCalls; }

  // The machine's state as a copy, and a copy put back. Neither touches the
  // platform or the data files: a snapshot is meant to be taken between two
  // file operations, where the game never holds a file open.
  const PcState& snapshot() const { return m_; }
  void restore(const PcState& state) { m_ = state; }
  // The host calls made at the present emulated time so far, the one under
  // way included; 0 when time has moved on since the last.
  std::int64_t callsAtThisTime() const { return m_.lastSync == m_.now ? m_.stillCalls + 1 : 0; }
  // Play frames run so far: each runs FRAMEDELAY once.
  std::int64_t framesRun() const { return m_.frames; }

 private:
  void waitUntil(Nanos t);
  void sync();
  void takeKey(KeyPress& key);
  void printCells(std::string_view text, int row, int column, int foreground, int background, int snow);

  Platform& platform_;
  std::unique_ptr<DataFiles> files_;
  PcState m_;
};

}  // namespace quib
