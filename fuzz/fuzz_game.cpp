// The whole game, headless from its title screen, in an empty directory,
// driven by an arbitrary stream of keys and waits. The watch checks after
// every host call that the ball and the pusher are on the screen and that
// every data file is of the form the game writes, and after every course
// that the best scores lost nothing; the run ends when the stream does, or
// after two emulated hours.
//
// Input: pairs of bytes, a key (an index into kKeys) and the wait before it
// (an index into kWaits). In play a key comes after its wait; where the game
// waits for a key, the wait passes and then the key comes.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "host/errors.h"
#include "host/key_names.h"
#include "support/watch/watched_game.h"

namespace {

using namespace quib;
using namespace quib::watch;
namespace fs = std::filesystem;

// The play keys come more than once, so that a random stream plays.
constexpr std::array kKeys = {"E",   "D",         "S",   "F",  "E",    "D",    "S",     "F",    "e",     "d",
                              "s",   "f",         "O",   "P",  "H",    "T",    "N",     "B",    "I",     "Q",
                              "+",   "Y",         "C",   "G",  "g",    "1",    "2",     "3",    "4",     "5",
                              "A",   "Z",         "n",   "y",  "q",    "0",    "9",     "-",    "Space", "Enter",
                              "Esc", "Backspace", "Tab", "Up", "Down", "Left", "Right", "PgUp", "PgDn",  "Home",
                              "End", "Ins",       "Del", "F1", "F10",  "#",    ","};

constexpr Nanos kTick = 54'925'494;
constexpr std::array<Nanos, 16> kWaits = {0,
                                          0,
                                          kTick,
                                          kTick,
                                          3 * kTick,
                                          300 * kMillisecond,
                                          kSecond,
                                          kSecond,
                                          2 * kSecond,
                                          5 * kSecond,
                                          10 * kSecond,
                                          20 * kSecond,
                                          60 * kSecond,
                                          3 * 60 * kSecond,
                                          8 * 60 * kSecond + kSecond,
                                          30 * 60 * kSecond};

// With a speed count below 1 a frame takes no emulated time; a key comes
// after this many host calls all the same.
constexpr std::int64_t kStillCallsPerKey = 4000;

class Stream final : public Player {
 public:
  Stream(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  void meanwhile(const Moment& now) override {
    if (now.flow != Flow::Play) return;
    if (!due_) {
      due_ = now.pc.now() + wait();
    }
    if (now.pc.now() >= *due_ || now.pc.callsWithoutTime() >= kStillCallsPerKey) {
      press(now.pc);
      due_.reset();
    }
  }

  void answer(const Moment& now) override {
    now.pc.advanceTo(now.pc.now() + (due_ ? 0 : wait()));
    press(now.pc);
    due_.reset();
  }

 private:
  Nanos wait() {
    if (at_ + 2 > size_) throw RunEnded{0, ""};
    return kWaits[data_[at_ + 1] % kWaits.size()];
  }
  void press(Pc& pc) {
    if (at_ + 2 > size_) throw RunEnded{0, ""};
    auto key = keyFromName(kKeys[data_[at_] % kKeys.size()]);
    at_ += 2;
    key->stamp = pc.now();
    pc.keyBuffer().push(*key);
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  std::optional<Nanos> due_;
};

const fs::path& directory() {
  static const fs::path dir = [] {
    const fs::path root = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    return root / ("quibroll-fuzz-game-" + std::to_string(::getpid()));
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& dir = directory();
  fs::remove_all(dir);
  fs::create_directories(dir);
  Stream stream(data, size);
  try {
    watchedRun(dir, stream, 12 * 3600 * kSecond, 2 * 3600 * kSecond);
  } catch (const Broken& broken) {
    std::fprintf(stderr, "fuzz_game: %s\n", broken.what());
    std::abort();
  } catch (const FatalError& error) {
    std::fprintf(stderr, "fuzz_game: the game ended in an empty directory: %s\n", error.what());
    std::abort();
  }
  return 0;
}
