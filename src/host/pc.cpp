// The emulated PC's keyboard, timer, clock and speaker, and the one place
// where emulated time moves on.
#include "host/pc.h"

#include "host/data_files.h"
#include "host/pc_settings.h"
#include "host/platform.h"

namespace quib {

namespace {

constexpr Nanos kDelayPass = 6250;  // one pass of the frame delay loop, in ns
constexpr std::int64_t kScanLinesPerSecond = 15700;

std::string keyString(const KeyPress& key) { return std::string(1, static_cast<char>(key.code)); }

// The caller must make sure that both positions lie within the string; neither is checked to be a
// digit.
int digitPair(std::string_view s, std::size_t at) { return 10 * (s[at] - '0') + (s[at + 1] - '0'); }

}  // namespace

Pc::Pc(Platform& platform, PcSettings settings)
    : platform_(platform),
      files_(std::make_unique<DataFiles>(std::move(settings.dataDirectory),
                                         settings.fileCalls ? *settings.fileCalls : systemFileCalls())) {
  m_.startOfDay = settings.startOfDay;
  m_.text.fill(TextScreen::Cell{' ', 7});
  files_->whileWaiting([this] { platform_.waitingOnAFile(*this); });
}

Pc::~Pc() = default;

// stillCalls is 0 at the first call at a new time, 1 at the second, and so on. It is updated
// before the platform is called, so the platform sees the count with this call in it.
void Pc::sync() {
  if (m_.now == m_.lastSync) {
    ++m_.stillCalls;
  } else {
    m_.stillCalls = 0;
    m_.lastSync = m_.now;
  }
  platform_.sync(*this);
}

void Pc::advanceTo(Nanos t) {
  if (t > m_.now) m_.now = t;
}

void Pc::waitUntil(Nanos t) {
  advanceTo(t);
  sync();
}

std::string Pc::POLLKEY() {
  sync();
  const auto key = m_.keys.pop();
  if (!key) return {};
  // Up, without a character and with scan code 72, gives a null followed by "H".
  if (key->code == 0) return std::string{'\0', static_cast<char>(key->scan)};
  return keyString(*key);
}

KeyPress Pc::WAITKEY() {
  sync();
  while (m_.keys.empty()) platform_.waitForKey(*this);
  return *m_.keys.pop();
}

std::string Pc::GETKEY() {
  // A key without a character gives the string of code 0; its scan code is lost.
  return keyString(WAITKEY());
}

void Pc::UPPERCASE(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
}

void Pc::WAITTICKS(std::int16_t n) {
  // A negative count is read as unsigned: -1 waits 65535 ticks.
  const auto count = static_cast<std::uint16_t>(n);
  if (count == 0) return;
  waitUntil(tickBoundary(tickIndex(m_.now) + count));
}

void Pc::WAITSECONDS(std::int16_t n) {
  // A second counts as 18 whole ticks, so 10 seconds are 180.
  const std::uint32_t count = 18u * static_cast<std::uint16_t>(n);
  if (count == 0) return;
  waitUntil(tickBoundary(tickIndex(m_.now) + count));
}

void Pc::FRAMEDELAY(std::int16_t speedCount) {
  ++m_.frames;
  // Even without a delay the platform gets its turn in each frame.
  if (speedCount < 1) {
    sync();
    return;
  }
  waitUntil(m_.now + speedCount * kDelayPass);
}

void Pc::paceSnow(std::int64_t units, std::int16_t snow) {
  if (snow != 0 || units <= 0) return;
  // The remainder is carried over so that rounding down does not add up over many short writes: 8
  // units take 509554 ns and leave 2200 for the next call.
  const std::int64_t total = units * kSecond + m_.snowRemainder;
  m_.snowRemainder = total % kScanLinesPerSecond;
  waitUntil(m_.now + total / kScanLinesPerSecond);
}

// Waits for the previous tone to end, not for its own: the game runs on while this one sounds.
void Pc::TONE(std::int16_t hertz, double ticks) {
  if (m_.toneEnd > m_.now) waitUntil(m_.toneEnd);
  const Nanos length = ticksToNanos(ticks);
  platform_.tone(Tone{hertz, m_.now, length});
  m_.toneEnd = m_.now + length;
}

Nanos Pc::timeOfDay() const {
  const Nanos t = (m_.startOfDay + m_.now + m_.clockOffset) % kDay;
  // The clock offset can be negative, and % keeps the sign, so a sum below zero is moved up by a
  // day.
  return t < 0 ? t + kDay : t;
}

std::string Pc::READCLOCK() const {
  const Nanos hundredths = timeOfDay() / (10 * kMillisecond);
  // Rounds to the nearest second, so half a second before midnight shows 24:00:00 unless the hours
  // are wrapped below.
  std::int64_t seconds = hundredths / 100 + (hundredths % 100 >= 50 ? 1 : 0);
  seconds %= 24 * 3600;
  const auto two = [](std::int64_t v) {
    return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
  };
  return two(seconds / 3600) + ":" + two(seconds / 60 % 60) + ":" + two(seconds % 60);
}

void Pc::SETCLOCK(std::string_view time) {
  // Expects HH:MM:SS; anything shorter leaves the clock as it was.
  if (time.size() < 8) return;
  const Nanos wanted = (digitPair(time, 0) * 3600 + digitPair(time, 3) * 60 + digitPair(time, 6)) * kSecond;
  // Only the offset changes, never emulated time, so waits and tones under way are not disturbed.
  m_.clockOffset = (wanted - m_.startOfDay - m_.now) % kDay;
}

}  // namespace quib
