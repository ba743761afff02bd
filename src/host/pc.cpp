// The emulated PC's keyboard, timer, clock and speaker, and the one place
// where emulated time moves on.
#include "host/pc.h"

#include "host/platform.h"

namespace quib {

namespace {

constexpr Nanos kDelayPass = 6250;  // one pass of the frame delay loop, in ns
constexpr std::int64_t kScanLinesPerSecond = 15700;

std::string keyString(const KeyPress& key) { return std::string(1, static_cast<char>(key.code)); }

int digitPair(std::string_view s, std::size_t at) { return 10 * (s[at] - '0') + (s[at + 1] - '0'); }

}  // namespace

Pc::Pc(Platform& platform, PcSettings settings)
    : platform_(platform), files_(std::move(settings.dataDirectory)), startOfDay_(settings.startOfDay) {
  text_.fill(TextScreen::Cell{' ', 7});
}

void Pc::sync() {
  if (now_ == lastSync_) {
    ++stillCalls_;
  } else {
    stillCalls_ = 0;
    lastSync_ = now_;
  }
  platform_.sync(*this);
}

void Pc::advanceTo(Nanos t) {
  if (t > now_) now_ = t;
}

void Pc::waitUntil(Nanos t) {
  advanceTo(t);
  sync();
}

std::string Pc::POLLKEY() {
  sync();
  const auto key = keys_.pop();
  if (!key) return {};
  if (key->code == 0) return std::string{'\0', static_cast<char>(key->scan)};
  return keyString(*key);
}

KeyPress Pc::WAITKEY() {
  sync();
  while (keys_.empty()) platform_.waitForKey(*this);
  return *keys_.pop();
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
  const auto count = static_cast<std::uint16_t>(n);
  if (count == 0) return;
  waitUntil(tickBoundary(tickIndex(now_) + count));
}

void Pc::WAITSECONDS(std::int16_t n) {
  const std::uint32_t count = 18u * static_cast<std::uint16_t>(n);
  if (count == 0) return;
  waitUntil(tickBoundary(tickIndex(now_) + count));
}

void Pc::FRAMEDELAY(std::int16_t speedCount) {
  ++frames_;
  if (speedCount < 1) {
    sync();
    return;
  }
  waitUntil(now_ + speedCount * kDelayPass);
}

void Pc::paceSnow(std::int64_t units, std::int16_t snow) {
  if (snow != 0 || units <= 0) return;
  const std::int64_t total = units * kSecond + snowRemainder_;
  snowRemainder_ = total % kScanLinesPerSecond;
  waitUntil(now_ + total / kScanLinesPerSecond);
}

void Pc::TONE(std::int16_t hertz, double ticks) {
  if (toneEnd_ > now_) waitUntil(toneEnd_);
  const Nanos length = ticksToNanos(ticks);
  platform_.tone(Tone{hertz, now_, length});
  toneEnd_ = now_ + length;
}

Nanos Pc::timeOfDay() const {
  const Nanos t = (startOfDay_ + now_ + clockOffset_) % kDay;
  return t < 0 ? t + kDay : t;
}

std::string Pc::READCLOCK() const {
  const Nanos hundredths = timeOfDay() / (10 * kMillisecond);
  std::int64_t seconds = hundredths / 100 + (hundredths % 100 >= 50 ? 1 : 0);
  seconds %= 24 * 3600;
  const auto two = [](std::int64_t v) {
    return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
  };
  return two(seconds / 3600) + ":" + two(seconds / 60 % 60) + ":" + two(seconds % 60);
}

void Pc::SETCLOCK(std::string_view time) {
  if (time.size() < 8) return;
  const Nanos wanted = (digitPair(time, 0) * 3600 + digitPair(time, 3) * 60 + digitPair(time, 6)) * kSecond;
  clockOffset_ = (wanted - startOfDay_ - now_) % kDay;
}

}  // namespace quib
