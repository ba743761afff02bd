#include "platform/web/web_gamepads.h"

#include <emscripten.h>

#include <algorithm>
#include <vector>

namespace quib::page {

GamepadKeys& gamepadKeys() {
  static GamepadKeys keys;
  return keys;
}

}  // namespace quib::page

namespace {

// A PC key as the page queues it: its character and scan code in one number.
int packed(const quib::KeyPress& key) { return key.code << 8 | key.scan; }

}  // namespace

// One standard gamepad's reading: its 17 buttons' values (0 to 1, in the
// standard layout's order), then the left stick's x and y. The keys it types
// go into `keys`, at most `room` of them; the number written is returned.
extern "C" EMSCRIPTEN_KEEPALIVE int quibroll_pad_read(int pad, const float* values, int* keys, int room) {
  quib::PadReading reading;
  std::copy(values, values + quib::kPadButtons, reading.buttons.begin());
  reading.leftX = values[quib::kPadButtons];
  reading.leftY = values[quib::kPadButtons + 1];
  const std::vector<quib::KeyPress> typed = quib::page::gamepadKeys().read(pad, reading);
  const int count = std::min(room, static_cast<int>(typed.size()));
  for (int i = 0; i < count; ++i) keys[i] = packed(typed[static_cast<std::size_t>(i)]);
  return count;
}

// A pad the browser no longer lists: unplugged, or the page lost it.
extern "C" EMSCRIPTEN_KEEPALIVE void quibroll_pad_gone(int pad) { quib::page::gamepadKeys().detach(pad); }

// The touch keys' letters type a key while a gamepad has the picker open,
// and the picker then closes as it does when it types one itself.
extern "C" EMSCRIPTEN_KEEPALIVE void quibroll_picker_close() {
  if (quib::page::gamepadKeys().picker().isOpen()) quib::page::gamepadKeys().togglePicker();
}

extern "C" EMSCRIPTEN_KEEPALIVE int quibroll_picker_open() {
  return quib::page::gamepadKeys().picker().isOpen() ? 1 : 0;
}

// A touch on the picture at fractions of its width and height: the key of
// the picker there, or -1.
extern "C" EMSCRIPTEN_KEEPALIVE int quibroll_picker_touch(double across, double down) {
  const std::optional<quib::KeyPress> key = quib::page::gamepadKeys().touchPicker(across, down);
  return key ? packed(*key) : -1;
}
