#pragma once

#include <optional>
#include <string>

#include "state/game_snapshot.h"

namespace quib {

// Why no line of play can win the hole that starts at `start` (a snapshot
// taken when its set-up has handed over to the play loop), where that can be
// shown: in a maze whose walls stand still, the ball left alone keeps to a
// way that misses the hole for the eight minutes, and the pusher can reach
// no place near any point of that way, so nothing the player does ever
// touches the ball. None when the hole may be won, or when that cannot be
// shown (the walls of mazes 4, 5, 7, 8 and 12 change).
std::optional<std::string> whyNoLineWins(const GameSnapshot& start);

}  // namespace quib
