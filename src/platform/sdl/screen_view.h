#pragma once

#include <SDL.h>

#include <optional>
#include <string>

#include "app/window_scaling.h"
#include "host/screen_picture.h"
#include "host/time.h"
#include "platform/sdl/frame_layout.h"
#include "platform/sdl/window_painter.h"

namespace quib {

struct ViewOptions {
  std::optional<int> scale;  // the first window is scale x (320 x 240); else the largest that fits
  bool fullScreen = false;
  Scaling scaling = Scaling::Sharp;
  bool vsync = true;  // a renderer waits for the display's refresh, where it can
};

// The window and what it shows: the PC's picture scaled into a letter-boxed
// 4:3 frame (sharply, unless asked otherwise). Its size is counted in the
// desktop's units, so that on a screen of high density it opens as large as
// anywhere else and draws on every pixel it has. Throws FatalError when no
// window can be opened.
class ScreenView {
 public:
  explicit ScreenView(const ViewOptions& options = {});
  ~ScreenView();
  ScreenView(const ScreenView&) = delete;
  ScreenView& operator=(const ScreenView&) = delete;

  // `whole` shows the whole window again, as after it was uncovered; a
  // window without a graphics card paints only what changed either way.
  void show(const Picture& picture, bool whole = true);
  void toggleFullScreen();
  void setTitle(const std::string& title);
  bool fullScreen() const;

  // How often the display shows a new picture, in millihertz (60 Hz when it does not say).
  int refreshMillihertz() const;
  // Whether showing a picture waits for the display's refresh.
  bool waitsForRefresh() const { return vsync_; }
  // How the view is driven, in a few words: "the renderer opengl, vsync".
  std::string description() const;

  void showPointer(bool shown);

 private:
  void fitTextures(const Picture& picture, const FrameLayout& frame);
  void paintWindow(const Picture& picture, bool whole);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;      // with a graphics card
  std::optional<WindowPainter> painter_;  // without one: the window's own pixels
  SDL_Texture* picture_ = nullptr;        // the PC's pixels as they are
  SDL_Texture* sharp_ = nullptr;          // scaled up by whole factors, nearest pixel
  int pictureWidth_ = 0, pictureHeight_ = 0;
  int sharpWidth_ = 0, sharpHeight_ = 0;
  int largestTexture_ = 4096;
  Scaling scaling_;
  bool vsync_ = false;
  // Full screen without a window manager: the window covers the display,
  // and goes back to this place and size.
  bool coveringScreen_ = false;
  SDL_Rect windowed_{};
  bool pointerShown_ = true;
};

}  // namespace quib
