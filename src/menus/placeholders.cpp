// Temporary: lets the tree link until the dialogs land. Delete with them.
#include "menus/dialogs.h"

namespace quib {
void pauseBox(Game&) {}
void helpMenu(Game&) {}
void soundMessage(Game&) {}
bool forfeitDialog(Game&) { return false; }
void optionMenu(Game&) {}
void instructionsViewer(Game&, const Sprite&, const Sprite&, const Sprite&) {}
}  // namespace quib
