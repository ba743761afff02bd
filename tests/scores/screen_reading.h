#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "host/glyphs.h"
#include "host/pc.h"
#include "support/test_machine.h"

namespace quib::testing::scores {

// The character painted into a play-screen cell in exactly these colours, or
// '?' when the cell holds no glyph in them. Blank cells read as blanks.
inline char playCell(const Pc& pc, int row, int column, int foreground, int background) {
  for (int n = 0; n < 256; ++n) {
    const int code = (n + 32) % 256;
    bool same = true;
    for (int g = 0; g < 8 && same; ++g) {
      const std::uint8_t bits = glyphRow(static_cast<std::uint8_t>(code), g);
      for (int k = 0; k < 8 && same; ++k) {
        const int wanted = (bits & (0x80 >> k)) != 0 ? foreground : background;
        same = pc.GETPIXEL(static_cast<std::int16_t>(8 * (column - 1) + k),
                           static_cast<std::int16_t>(8 * (row - 1) + g)) == wanted;
      }
    }
    if (same) return static_cast<char>(code);
  }
  return '?';
}

inline std::string playText(const Pc& pc, int row, int column, int length, int foreground, int background) {
  std::string text;
  for (int i = 0; i < length; ++i) text += playCell(pc, row, column + i, foreground, background);
  return text;
}

// The characters of a text-screen row, whatever their colours.
inline std::string textRow(const TextScreen& screen, int row, int column, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += static_cast<char>(screen.at(row, column + i).character);
  return text;
}

// A TestPlatform that lets a test look at the machine whenever the game
// reaches a waiting point or waits for a key.
class WatchingPlatform : public TestPlatform {
 public:
  void sync(Pc& pc) override {
    if (onSync) onSync(pc);
    TestPlatform::sync(pc);
  }
  void waitForKey(Pc& pc) override {
    if (onKeyWait) onKeyWait(pc);
    TestPlatform::waitForKey(pc);
  }

  std::function<void(Pc&)> onSync;
  std::function<void(Pc&)> onKeyWait;
};

struct WatchedMachine {
  WatchedMachine()
      : directory(TestMachine::freshDirectory()), pc(platform, PcSettings{12 * 3600 * kSecond, directory}) {}
  ~WatchedMachine() {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }

  WatchingPlatform platform;
  std::filesystem::path directory;
  Pc pc;
};

inline std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void plantFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace quib::testing::scores
