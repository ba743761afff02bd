#include "platform/sdl/screen_view.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_icon.h"
#include "host/errors.h"
#include "platform/sdl/frame_layout.h"
#include "platform/sdl/present_schedule.h"
#include "platform/sdl/window_manager.h"

namespace quib {

namespace {

[[noreturn]] void noDisplay() { throw FatalError(std::string("quibroll: no display: ") + SDL_GetError()); }

// The first window is the asked multiple of 320 x 240, or else the largest
// whole multiple that leaves a margin on the desktop.
SDL_Point firstWindowSize(std::optional<int> scale) {
  SDL_Rect usable;
  int times = scale.value_or(3);
  if (!scale && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    times = std::clamp(std::min(usable.w * 9 / 10 / 320, usable.h * 9 / 10 / 240), 1, 6);
  }
  return SDL_Point{320 * times, 240 * times};
}

// Whether the machine has a graphics card to draw with. Without one (a
// virtual machine, a server, a bare X server) a renderer still comes up, but
// it draws every pixel of the window with the processor for each picture,
// on all its cores: more than one whole core for a game that changes a few
// hundred pixels a frame. The player can still ask SDL for a renderer by name.
bool graphicsCardPresent() {
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr) return true;
#ifdef __linux__
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().starts_with("renderD")) return true;
  }
  return false;
#else
  return true;
#endif
}

// Window pixels the painter can write: 32 bits, 8 bits a colour.
bool paintable(Uint32 format) {
  SDL_PixelFormat* f = SDL_AllocFormat(format);
  if (f == nullptr) return false;
  const bool ok = f->BytesPerPixel == 4 && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0;
  SDL_FreeFormat(f);
  return ok;
}

// The game's icon, drawn from its sprite images, for the window system to
// show with the window.
void setIcon(SDL_Window* window) {
  Picture icon = drawGameIcon(64);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.rgb.data(), icon.width, icon.height, 24,
                                                            icon.width * 3, SDL_PIXELFORMAT_RGB24);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

}  // namespace

ScreenView::ScreenView(const ViewOptions& options) : scaling_(options.scaling) {
  const SDL_Point size = firstWindowSize(options.scale);
  window_ = SDL_CreateWindow("QuibRoll", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) noDisplay();
  SDL_SetWindowMinimumSize(window_, 320, 240);
  setIcon(window_);
  if (options.fullScreen) toggleFullScreen();
  if (!graphicsCardPresent() && paintable(SDL_GetWindowPixelFormat(window_))) {
    // The window's pixels themselves, sent to the window system as they are,
    // not through a renderer of its own. Where SDL cannot give the window
    // such a surface, the renderer draws it after all.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_GetWindowSurface(window_) != nullptr) {
      painter_.emplace();
      return;
    }
  }
  const Uint32 vsync = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | vsync);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | vsync);
  if (renderer_ == nullptr) {
    SDL_DestroyWindow(window_);
    noDisplay();
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0 && info.max_texture_height > 0) {
    largestTexture_ = std::min(info.max_texture_width, info.max_texture_height);
  }
  vsync_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

ScreenView::~ScreenView() {
  if (sharp_ != nullptr) SDL_DestroyTexture(sharp_);
  if (picture_ != nullptr) SDL_DestroyTexture(picture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
}

void ScreenView::fitTextures(const Picture& picture, const FrameLayout& frame) {
  if (picture_ == nullptr || picture.width != pictureWidth_ || picture.height != pictureHeight_) {
    if (picture_ != nullptr) SDL_DestroyTexture(picture_);
    picture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, picture.width, picture.height);
    pictureWidth_ = picture.width;
    pictureHeight_ = picture.height;
    if (picture_ != nullptr) SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
  }
  if (frame.scaling != Scaling::Sharp) return;
  const int width = picture.width * frame.scaleX;
  const int height = picture.height * frame.scaleY;
  if (sharp_ == nullptr || width != sharpWidth_ || height != sharpHeight_) {
    if (sharp_ != nullptr) SDL_DestroyTexture(sharp_);
    sharp_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, width, height);
    sharpWidth_ = width;
    sharpHeight_ = height;
    if (sharp_ != nullptr) SDL_SetTextureScaleMode(sharp_, SDL_ScaleModeLinear);
  }
}

void ScreenView::paintWindow(const Picture& picture, bool whole) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || !paintable(surface->format->format)) return;
  const SDL_PixelFormat& format = *surface->format;
  const WindowPixels pixels{static_cast<std::uint32_t*>(surface->pixels),
                            surface->w,
                            surface->h,
                            surface->pitch / 4,
                            format.Rshift,
                            format.Gshift,
                            format.Bshift,
                            format.Amask};
  const FrameLayout frame =
      layoutFrame(scaling_, surface->w, surface->h, picture.width, picture.height, largestTexture_);
  std::vector<SDL_Rect> rects;
  for (const PaintedRect& r : painter_->paint(picture, frame, frame.scaling, pixels, whole)) {
    rects.push_back(SDL_Rect{r.x, r.y, r.width, r.height});
  }
  if (!rects.empty()) SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

void ScreenView::show(const Picture& picture, bool whole) {
  if (painter_) {
    paintWindow(picture, whole);
    return;
  }
  int width = 0;
  int height = 0;
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return;
  const FrameLayout frame = layoutFrame(scaling_, width, height, picture.width, picture.height, largestTexture_);
  fitTextures(picture, frame);
  if (picture_ == nullptr) return;
  SDL_UpdateTexture(picture_, nullptr, picture.rgb.data(), picture.width * 3);

  // Without a texture to draw into, the picture goes to the frame in one
  // step, still with sharp pixels; so it does when not asked to be sharp.
  SDL_Texture* shown = picture_;
  if (frame.scaling == Scaling::Sharp && sharp_ != nullptr && SDL_SetRenderTarget(renderer_, sharp_) == 0) {
    SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    shown = sharp_;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect target{frame.x, frame.y, frame.width, frame.height};
  SDL_RenderCopy(renderer_, shown, nullptr, &target);
  SDL_RenderPresent(renderer_);
}

void ScreenView::setTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void ScreenView::toggleFullScreen() {
  if (coveringScreen_) {
    // Back to the window as it was.
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    awaitWindowSize(window_, windowed_.w, windowed_.h);
    coveringScreen_ = false;
    return;
  }
  if (fullScreen()) {
    SDL_SetWindowFullscreen(window_, 0);
    return;
  }
  if (windowManagerRuns(window_)) {
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  // No window manager to ask: the window itself covers its display, and the
  // picture is laid out for its real size. (With no window manager there is
  // no border to take away; doing so would unmap and map the window again.)
  SDL_Rect screen;
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  if (SDL_GetDisplayBounds(display, &screen) != 0) return;
  SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
  SDL_SetWindowPosition(window_, screen.x, screen.y);
  SDL_SetWindowSize(window_, screen.w, screen.h);
  awaitWindowSize(window_, screen.w, screen.h);
  SDL_RaiseWindow(window_);
  coveringScreen_ = true;
}

bool ScreenView::fullScreen() const {
  return coveringScreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

int ScreenView::refreshMillihertz() const {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) return quib::refreshMillihertz(mode.refresh_rate);
  return quib::refreshMillihertz(0);
}

std::string ScreenView::description() const {
  if (painter_)
    return "the window's own pixels, painted by the processor (" + std::string(SDL_GetCurrentVideoDriver()) + ")";
  SDL_RendererInfo info;
  const std::string name = SDL_GetRendererInfo(renderer_, &info) == 0 ? info.name : "?";
  return "the renderer " + name + (vsync_ ? ", waiting for the refresh" : "");
}

void ScreenView::showPointer(bool shown) {
  if (shown == pointerShown_) return;
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
  pointerShown_ = shown;
}

}  // namespace quib
