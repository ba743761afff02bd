#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quib {

// result = later - earlier as hh:mm:ss, modulo 24 hours; "ERROR   " when a
// reading is shorter than eight characters.
void ELAPSED(const std::string& earlier, const std::string& later, std::string& result);
void TIMEDIFF(std::string_view earlier, std::string_view later, std::string& result);

// Drops blanks and control characters (codes 0-32) from both ends; a string
// of fewer than two characters is left as it is.
void STRIP(std::string& text);
// flags bit 0: the leading end, bit 1: the trailing end. The kept characters
// move to the front of text, whose length stays; kept is their number.
void TRIMENDS(std::string& text, std::int16_t flags, std::int16_t& kept);

}  // namespace quib
