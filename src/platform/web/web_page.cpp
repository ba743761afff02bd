/*
 * Joins the game to the page's JavaScript: each function in quib::page turns its values into plain
 * numbers and pointers and calls a small script function, most of which pass on to QuibRollPage.
 * Times cross as doubles, and a negative number stands for "nothing" where a result is optional.
 * In the other direction the page calls quibroll_key_effect() to learn what a key press means.
 */
#include "platform/web/web_page.h"

#include <emscripten.h>

#include "app/controls/keyboard_table.h"

// The page's side of every call lives in web/page.js as QuibRollPage.

// clang-format off
EM_JS(double, quibroll_wall_ms, (), { return performance.now(); });
// Local time, cut down to hundredths of a second: 13:00:00.127 gives 46800120.
EM_JS(double, quibroll_time_of_day_ms, (), {
  const now = new Date();
  return ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 1000 +
         Math.floor(now.getMilliseconds() / 10) * 10;
});
EM_JS(int, quibroll_next_key, (), { return QuibRollPage.nextKey(); });
// The subarrays are views of the game's memory, not copies. The cover holds only the rows from
// coverTop down: at width 640, height 400 and coverTop 300 that is 100 rows, 256000 bytes. A null
// cover reaches the page as null.
EM_JS(void, quibroll_show, (const std::uint8_t* rgba, int width, int height, const std::uint8_t* cover, int coverTop), {
  QuibRollPage.show(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height,
                    cover ? HEAPU8.subarray(cover, cover + width * (height - coverTop) * 4) : null, coverTop);
});
EM_JS(void, quibroll_tone, (int hertz, double delaySeconds, double lengthSeconds, double startNs, double lengthNs), {
  QuibRollPage.tone(hertz, delaySeconds, lengthSeconds, startNs, lengthNs);
});
EM_JS(void, quibroll_hold_sound, (int held), { QuibRollPage.holdSound(held !== 0); });
EM_JS(int, quibroll_stand_still, (), { return QuibRollPage.standStillNow() ? 1 : 0; });
EM_JS(double, quibroll_stepped_limit, (), { return QuibRollPage.steppedLimit(); });
EM_JS(void, quibroll_report_held, (double now), { QuibRollPage.reportHeld(now); });
EM_JS(void, quibroll_report_time, (double now), { QuibRollPage.reportTime(now); });
EM_JS(void, quibroll_show_end, (const char* message), { QuibRollPage.showEnd(UTF8ToString(message)); });
// clang-format on

namespace quib::page {

namespace {
Nanos fromMilliseconds(double ms) { return static_cast<Nanos>(ms * 1e6); }
}  // namespace

Nanos wallNow() { return fromMilliseconds(quibroll_wall_ms()); }

Nanos timeOfDay() { return fromMilliseconds(quibroll_time_of_day_ms()); }

// The page packs the character above the scan code, so 0x611E is character 0x61 with scan code
// 0x1E. A negative number means no key is waiting.
std::optional<KeyPress> nextKey() {
  const int key = quibroll_next_key();
  if (key < 0) return std::nullopt;
  return KeyPress{static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(key & 0xFF), 0};
}

void show(const std::uint8_t* rgba, int width, int height, const std::uint8_t* cover, int coverTop) {
  quibroll_show(rgba, width, height, cover, coverTop);
}

// The length goes over twice: in seconds beside the delay, and in nanoseconds beside the tone's
// start.
void tone(const Tone& tone, Nanos delay) {
  quibroll_tone(tone.hertz, static_cast<double>(delay) / 1e9, static_cast<double>(tone.length) / 1e9,
                static_cast<double>(tone.start), static_cast<double>(tone.length));
}

void holdSound(bool held) { quibroll_hold_sound(held ? 1 : 0); }

bool standStillNow() { return quibroll_stand_still() != 0; }

std::optional<Nanos> steppedLimit() {
  const double limit = quibroll_stepped_limit();
  // Zero is a limit like any other; only a negative number means there is none.
  if (limit < 0) return std::nullopt;
  return static_cast<Nanos>(limit);
}

// A double holds whole nanoseconds exactly up to 2^53, about 104 days.
void reportHeld(Nanos now) { quibroll_report_held(static_cast<double>(now)); }

void reportTime(Nanos now) { quibroll_report_time(static_cast<double>(now)); }

void showEnd(const std::string& message) { quibroll_show_end(message.c_str()); }

}  // namespace quib::page

// The page asks what a key press means, by the table the window uses too:
// the kind of effect, the PC's character and scan code, in one number.
extern "C" EMSCRIPTEN_KEEPALIVE int quibroll_key_effect(const char* place, const char* meaning, int modifiers) {
  // Each modifier has its own bit, so 9 means shift and alt together.
  quib::KeyStroke stroke{place, meaning};
  stroke.shift = (modifiers & 1) != 0;
  stroke.capsLock = (modifiers & 2) != 0;
  stroke.numLock = (modifiers & 4) != 0;
  stroke.alt = (modifiers & 8) != 0;
  stroke.control = (modifiers & 16) != 0;
  const quib::KeyEffect effect = quib::mapKeyStroke(stroke);
  // The kind sits from bit 16 up; the lower 16 bits have the layout that nextKey() unpacks.
  return static_cast<int>(effect.kind) << 16 | effect.key.code << 8 | effect.key.scan;
}
