#include "platform/sdl/message_box.h"

#include <SDL.h>

namespace quib {

void showFatalMessage(const std::string& text) {
  // A box can be shown with or without SDL started; without a display it
  // fails, and the message on the standard error stream is all there is.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "QuibRoll", text.c_str(), nullptr);
}

}  // namespace quib
