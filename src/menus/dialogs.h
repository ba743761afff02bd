#pragma once

namespace quib {

struct Game;
struct Sprite;

// The whole play screen into the game's save area and back.
void saveScreen(Game& game);
void restoreScreen(Game& game);

// Dialogs of the play loop. The caller saves and restores the screen around
// the pause box, the help menu and the forfeit dialog; the sound message and
// the option menu do it themselves.
void pauseBox(Game& game);
void helpMenu(Game& game);
void soundMessage(Game& game);
bool forfeitDialog(Game& game);  // true: forfeited, the hole ends; false: play resumes at the drawing step
void optionMenu(Game& game);

// At the start of every course: six random mazes or all twelve.
void specialOptionMenu(Game& game);

// The scrolling instructions, with the ball, pusher and hole images in its legend.
void instructionsViewer(Game& game, const Sprite& ball, const Sprite& pusher, const Sprite& hole);

}  // namespace quib
