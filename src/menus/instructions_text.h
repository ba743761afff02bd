#pragma once

#include <array>
#include <string_view>

namespace quib {

// The instructions, 93 lines of exactly 38 characters; line n is element n - 1.
inline constexpr int kInstructionLines = 93;
inline constexpr int kInstructionWidth = 38;
extern const std::array<std::string_view, kInstructionLines> kInstructions;

}  // namespace quib
