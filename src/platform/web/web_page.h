#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/keyboard.h"
#include "host/platform.h"
#include "host/time.h"

// What the browser's platform asks of the page it runs in (web/page.js): the
// clocks, the keys, the canvas, the speaker and the saved files. Nothing here
// waits; the platform alone yields to the browser.
namespace quib::page {

Nanos wallNow();    // the page's monotonic clock
Nanos timeOfDay();  // the local time of day now, to the hundredth

// The next PC key the page has taken from the keyboard or the touch controls.
std::optional<KeyPress> nextKey();

// Puts the picture (RGBA, width x height) on the canvas, and over its rows
// from `coverTop` on the key picker's (nullptr: the picker is closed). The
// page keeps the two apart: its screenshot is the picture alone.
void show(const std::uint8_t* rgba, int width, int height, const std::uint8_t* cover, int coverTop);

// A tone due `delay` from now on the wall clock; emulated start and length
// go into the page's list of tones.
void tone(const Tone& tone, Nanos delay);
void holdSound(bool held);

// Whether the page is hidden and the player asked the game to stand still then.
bool standStillNow();

// Test mode: emulated time may not pass this moment (nullopt: it follows the
// wall clock). The page is told where the game is held.
std::optional<Nanos> steppedLimit();
void reportHeld(Nanos now);

// Where emulated time stands, for the page's figures.
void reportTime(Nanos now);

// The run is over: with a message in plain words, or normally.
void showEnd(const std::string& message);

}  // namespace quib::page
