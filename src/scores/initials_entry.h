#pragma once

namespace quib {

struct Game;

// "YOU'RE IN TOP 5 !  INITIALS" flashed five times on row 13 with rising
// tones; the keyboard is flushed afterwards.
void announceTopFive(Game& game);

// Takes three letters A-Z into the initials; backspace or a key without a
// character starts the three again.
void enterInitials(Game& game);

}  // namespace quib
