#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/sprite.h"
#include "mazes/maze.h"

namespace quib {

struct BestScore {
  std::string initials;
  std::string time;
  std::int16_t mazes = 0;
};

// Everything one game needs, in one record. A reset is a fresh value: every
// number 0, every string empty. Slots are counted from 1 as the game counts
// them; element 0 of each slot array is unused.
struct GameState {
  // Start-up and settings.
  std::int16_t restartMarker = 0;   // 1 while a game begun by NEW GAME or ANOTHER GAME is set up
  std::int16_t soundFlag = 0;       // 0 sounds on, 1 off
  std::int16_t snowFlag = 0;        // 0 snow suppression on, -1 off
  std::int16_t scoresFileFlag = 0;  // 1 when QUIBROLL.DAT existed when the game was set up
  std::int16_t speedCount = 0;
  std::int16_t firstHoleMarker = 0;
  Sprite holeImage, pusherImage, ballImage, blankImage;

  // The course.
  std::array<std::int16_t, 14> mazeOrder{};  // slots 1-12 a permutation of 1-12, slot 13 stays 0
  std::int16_t holeIndex = 0;
  std::int16_t holeNumber = 0;
  std::int16_t mazeNumber = 0;
  std::int16_t endOfCourseIndex = 0;  // 7 or 13: the number of holes + 1
  std::int16_t forfeitFlag = 0;
  std::string holeReferenceTime;
  std::string courseStartTime;
  std::string holeStartTime;
  std::string lastClockReading;
  std::string courseTotal;
  std::string startKey;

  // Play.
  std::string key;
  std::int16_t frameCounter = 0;
  Point ball, pusher, hole, pusherStart;
  std::int16_t ballDx = 0;
  std::int16_t ballDy = 0;
  std::int16_t pusherDirection = 0;  // 1 up, 2 down, 3 left, 4 right

  // Maze animations.
  std::int16_t maze4Counter = 0;
  std::int16_t maze4Angle = 0;
  std::int16_t maze5Counter = 0;
  std::int16_t maze5Phase = 0;
  std::int16_t maze7Counter = 0;
  std::int16_t gateFlag = 0;

  // Menus.
  std::string savedClockReading;  // the option menu's own hold of the clock
  SaveArea saveArea;

  // Scores.
  std::array<BestScore, 13> bestScores{};  // slots 1-12
  std::int16_t qualifiesFlag = 0;
  std::int16_t scoresWindowFlag = 0;
  std::string initials;
  std::int16_t initialsCount = 0;
};

}  // namespace quib
