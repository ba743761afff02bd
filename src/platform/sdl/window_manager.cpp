#include "platform/sdl/window_manager.h"

#include <SDL_syswm.h>

#ifdef QUIBROLL_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace quib {

bool windowManagerRuns(SDL_Window* window) {
#ifdef QUIBROLL_HAVE_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  // A window manager that follows the desktop's conventions (every one in
  // use) names its own window on the root window.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                        &format, &items, &after, &data);
  const bool found = status == Success && type == XA_WINDOW && items == 1;
  if (data != nullptr) XFree(data);
  return found;
#else
  (void)window;
  return true;
#endif
}

void awaitWindowSize(SDL_Window* window, int width, int height) {
#ifdef QUIBROLL_HAVE_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  for (int tries = 0; tries < 125; ++tries) {
    XSync(info.info.x11.display, False);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) return;
    if (attributes.width == width && attributes.height == height) break;
    SDL_Delay(2);
  }
  // SDL takes the window system's word for the size when it reads its events.
  SDL_PumpEvents();
#else
  (void)window;
  (void)width;
  (void)height;
#endif
}

}  // namespace quib
