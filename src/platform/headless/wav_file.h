#pragma once

#include <filesystem>
#include <span>

#include "host/platform.h"

namespace quib {

constexpr int kWavRate = 48000;

// Writes what the speaker played from emulated time 0 until `end` (or until
// the last tone has faded, if later) as a WAV file: mono, 16-bit PCM, kWavRate
// samples a second, the tones placed at their emulated times by the same
// synthesis that feeds a window's sound device. `volume` runs from 0 to 100.
// Throws FatalError naming the file when it cannot be written.
void writeWav(const std::filesystem::path& file, std::span<const Tone> tones, Nanos end, int volume);

}  // namespace quib
