#include "practice/practice_digest.h"

#include <string_view>

#include "app/script.h"
#include "app/sha256.h"
#include "host/pc.h"

namespace quib {

std::string practiceDigest(const Pc& pc) {
  Sha256 hash;
  hash.update(pc.mode() == ScreenMode::Play ? "play\n" : "text\n");
  const char colours[2] = {static_cast<char>(pc.playBackground()), static_cast<char>(pc.palette())};
  hash.update(std::string_view(colours, 2));
  for (int i = 0; i < TextScreen::kCells; ++i) {
    const TextScreen::Cell cell = pc.textMemory().at(i);
    const char bytes[2] = {static_cast<char>(cell.character), static_cast<char>(cell.attribute)};
    hash.update(std::string_view(bytes, 2));
  }
  const PlayScreen::Memory& play = pc.playMemory().memory();
  hash.update(std::string_view(reinterpret_cast<const char*>(play.data()), play.size()));
  hash.update(clockLine(pc.timeOfDay()));
  hash.update(std::to_string(pc.now()) + "\n" + std::to_string(pc.snapshot().keys.size()) + "\n");
  return hexDigest(hash.finish());
}

}  // namespace quib
