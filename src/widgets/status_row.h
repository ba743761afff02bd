#pragma once

#include <cstdint>

namespace quib {

class Windows;

// The empty, framed status row at the foot of the play screen.
void drawStatusRow(Windows& windows, std::int16_t snow);

}  // namespace quib
