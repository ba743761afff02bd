#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/pc.h"
#include "host/sprite.h"
#include "state/game.h"
#include "support/test_machine.h"

namespace quib::testing {

// An 8 x 8 image from its picture, one string of colour digits a row.
inline Sprite spriteFrom(const std::array<const char*, 8>& rows) {
  Sprite image;
  image.words[0] = 16;
  image.words[1] = 8;
  for (int r = 0; r < 8; ++r) {
    unsigned low = 0;
    unsigned high = 0;
    for (int c = 0; c < 8; ++c) {
      const auto colour = static_cast<unsigned>(rows[static_cast<unsigned>(r)][c] - '0');
      if (c < 4) {
        low |= colour << (6 - 2 * c);
      } else {
        high |= colour << (6 - 2 * (c - 4));
      }
    }
    image.words[static_cast<unsigned>(2 + r)] = static_cast<std::int16_t>(low | (high << 8));
  }
  return image;
}

inline Sprite holePicture() {
  return spriteFrom({"00000000", "00333300", "03000030", "03033030", "03033030", "03000030", "00333300", "00000000"});
}
inline Sprite pusherPicture() {
  return spriteFrom({"00000000", "02222220", "02300320", "02033020", "02033020", "02300320", "02222220", "00000000"});
}
inline Sprite ballPicture() {
  return spriteFrom({"00000000", "00011000", "00100100", "01033010", "01033010", "00100100", "00011000", "00000000"});
}

// The 64 pixels of one text cell of the play screen.
inline std::array<int, 64> cellPixels(const Pc& pc, int row, int column) {
  std::array<int, 64> pixels{};
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 8; ++i) {
      pixels[static_cast<unsigned>(8 * j + i)] =
          pc.GETPIXEL(static_cast<std::int16_t>(8 * (column - 1) + i), static_cast<std::int16_t>(8 * (row - 1) + j));
    }
  }
  return pixels;
}

// What a cell looks like with one character printed in it.
inline std::array<int, 64> printedCell(char character, int foreground, int background) {
  TestMachine scratch;
  scratch.pc.PLAYSCREEN();
  scratch.pc.GPRINT(std::string(1, character), 1, 1, static_cast<std::int16_t>(foreground),
                    static_cast<std::int16_t>(background), -1);
  return cellPixels(scratch.pc, 1, 1);
}

// A hole in play on an empty screen: the ball, the pusher and the hole well
// apart, snow suppression off so that drawing takes no time.
struct PlayBench {
  explicit PlayBench(Nanos startOfDay = 12 * 3600 * kSecond) : machine(startOfDay), game(machine.pc) {
    pc.PLAYSCREEN();
    s.holeImage = holePicture();
    s.pusherImage = pusherPicture();
    s.ballImage = ballPicture();
    s.snowFlag = -1;
    s.ballDx = -1;
    s.ballDy = -1;
    s.mazeNumber = 1;
    s.ball = {200, 100};
    s.pusher = {250, 40};
    s.pusherStart = {40, 40};
    s.pusherDirection = 1;
    s.hole = {150, 185};  // below anything the ball or the pusher can reach
    s.holeStartTime = pc.READCLOCK();
    s.key = "";
  }

  // The pieces as the hole set-up draws them.
  void drawPieces() {
    pc.PUTSPRITE(s.ball.x, s.ball.y, s.ballImage);
    pc.PUTSPRITE(s.hole.x, s.hole.y, s.holeImage);
    pc.PUTSPRITE(s.pusher.x, s.pusher.y, s.pusherImage);
  }

  void pixel(int x, int y, int colour) { pc.playMemory().setPixel(x, y, colour); }
  void wallCell(int row, int column) {
    pc.GPRINT("\xDB", static_cast<std::int16_t>(row), static_cast<std::int16_t>(column), 2, 0, -1);
  }
  int at(int x, int y) const { return pc.GETPIXEL(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)); }

  TestMachine machine;
  Pc& pc = machine.pc;
  TestPlatform& platform = machine.platform;
  Game game;
  GameState& s = game.state;
};

}  // namespace quib::testing
