#pragma once

#include <SDL.h>

#include "host/screen_picture.h"
#include "host/time.h"

namespace quib {

// The window and what it shows: the PC's picture scaled sharply into a
// letter-boxed 4:3 frame. Throws FatalError when no window can be opened.
class ScreenView {
 public:
  ScreenView();
  ~ScreenView();
  ScreenView(const ScreenView&) = delete;
  ScreenView& operator=(const ScreenView&) = delete;

  void show(const Picture& picture);
  void toggleFullScreen();
  bool fullScreen() const;

  // How often the display shows a new picture, in ns (60 Hz when it does not say).
  Nanos refreshPeriod() const;

 private:
  void fitTextures(const Picture& picture, int scaleX, int scaleY);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* picture_ = nullptr;  // the PC's pixels as they are
  SDL_Texture* sharp_ = nullptr;    // scaled up by whole factors, nearest pixel
  int pictureWidth_ = 0, pictureHeight_ = 0;
  int sharpWidth_ = 0, sharpHeight_ = 0;
  int largestTexture_ = 4096;
};

}  // namespace quib
