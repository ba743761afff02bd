/*
 * Feeds one SHA-256 with the screens and clock, then two newline-ended numbers, so that 1, 23 and
 * 12, 3 differ.
 */
#include "practice/practice_digest.h"

#include <string>

#include "app/sha256.h"
#include "app/verification.h"
#include "host/pc.h"

namespace quib {

std::string practiceDigest(const Pc& pc) {
  Sha256 hash;
  hashScreensAndClock(hash, pc);
  hash.update(std::to_string(pc.now()) + "\n" + std::to_string(pc.snapshot().keys.size()) + "\n");
  return hexDigest(hash.finish());
}

}  // namespace quib
