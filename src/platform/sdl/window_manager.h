#pragma once

#include <SDL.h>

namespace quib {

// Whether a window manager looks after the window. Full screen on X11 is a
// request to the window manager; with none (a bare X server, a kiosk) nobody
// answers it, and the window would keep its size while SDL lays the picture
// out for the whole screen. True wherever the question does not arise
// (Wayland, Windows, macOS).
bool windowManagerRuns(SDL_Window* window);

// Waits (a quarter second at most) until the window system has given the
// window the size SDL was asked for, so that SDL lays out its pixels for
// the size the window really has.
void awaitWindowSize(SDL_Window* window, int width, int height);

}  // namespace quib
