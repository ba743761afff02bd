/*
 * Gathers what a race has to show and paints it over a picture it is handed. look() collects the
 * clock, the player's keys and the ghost's movement; holeEnded() adds the split line and the
 * ghost's verdict. Both set changed_, which takeChange() hands out once, so a front end knows when
 * to redraw. drawOver() is const and paints from what was gathered, through a Painter that turns
 * play-screen units into picture pixels.
 */
#include "race/race_overlay.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "app/course_watch.h"
#include "host/glyphs.h"
#include "host/palette.h"
#include "host/pc.h"
#include "host/screen_picture.h"

namespace quib {

namespace {

constexpr int kPlayWidth = 320;
constexpr int kPictureHeight = 200;
// The keys shown: the last this many of the hole.
constexpr std::size_t kKeysKept = 6;
// The verdict against the ghost stays this long after the hole's end.
constexpr Nanos kVerdictShown = 3 * kSecond;
// The keys end above the status row.
constexpr int kKeysBottom = 176;

// Yellow is in neither of the play screen's palettes.
constexpr Rgb kGhostColour = kRgbi[14];
constexpr Rgb kBoxColour = kRgbi[0];
constexpr Rgb kTextColour = kRgbi[15];
constexpr Rgb kGainColour = kRgbi[10];
constexpr Rgb kLossColour = kRgbi[12];

// Paints picture pixels given in play-screen units; the text screen's
// picture has twice as many columns, each half as wide.
class Painter {
 public:
  // A picture 640 wide gives 2, so one unit covers two columns; the lower bound of 1 keeps a
  // narrower picture from scaling everything to nothing.
  explicit Painter(Picture& picture) : picture_(picture), across_(std::max(1, picture.width / kPlayWidth)) {}

  void fill(int x, int y, int width, int height, Rgb colour) {
    // Columns are scaled, rows are not: with across_ at 2, a unit at x = 10 sets columns 20 and
    // 21.
    for (int row = y; row < y + height; ++row) {
      for (int column = x * across_; column < (x + width) * across_; ++column) set(column, row, colour);
    }
  }

  void text(int x, int y, std::string_view line, Rgb colour) {
    for (const char c : line) {
      for (int row = 0; row < 8; ++row) {
        // The high bit is the leftmost pixel. Clear bits are left alone, so a box has to be filled
        // first where the picture should not show through.
        const std::uint8_t bits = glyphRow(static_cast<std::uint8_t>(c), row);
        for (int k = 0; k < 8; ++k) {
          if ((bits & (0x80 >> k)) != 0) fill(x + k, y + row, 1, 1, colour);
        }
      }
      x += 8;
    }
  }

  // The pixels just outside the sprite's own, drawn at (x, y).
  void outline(int x, int y, const Sprite& sprite, Rgb colour) {
    const auto on = [&](int column, int row) {
      return column >= 0 && row >= 0 && column < 8 && row < 8 && sprite.pixel(column, row) != 0;
    };
    // Goes one step past the 8 by 8 sprite on each side, so a sprite that touches its own edge is
    // still ringed. Neighbours on the diagonal do not count.
    for (int row = -1; row <= 8; ++row) {
      for (int column = -1; column <= 8; ++column) {
        if (on(column, row)) continue;
        if (on(column - 1, row) || on(column + 1, row) || on(column, row - 1) || on(column, row + 1))
          fill(x + column, y + row, 1, 1, colour);
      }
    }
  }

 private:
  void set(int x, int y, Rgb colour) {
    // Clips for all the drawing above: an outline at x = 0 asks for column -1, which would
    // otherwise land at the end of the row before.
    if (x < 0 || y < 0 || x >= picture_.width || y >= picture_.height) return;
    const auto at = static_cast<std::size_t>((y * picture_.width + x) * 3);
    picture_.rgb[at] = colour.r;
    picture_.rgb[at + 1] = colour.g;
    picture_.rgb[at + 2] = colour.b;
  }

  Picture& picture_;
  int across_;
};

// "12.34 D": a key at its time into the hole.
std::string keyText(const ShownKey& key) {
  char text[48];
  std::snprintf(text, sizeof text, "%3lld.%02lld %s", static_cast<long long>(key.at / kSecond),
                static_cast<long long>(key.at % kSecond / (10 * kMillisecond)), key.name.c_str());
  return text;
}

// The value of `name=` in a split line; "-" when it has none.
std::string field(const std::string& line, const std::string& name) {
  // The blank before the name keeps "maze" from matching inside "best_maze=" or "delta_maze=".
  const std::size_t at = line.find(" " + name + "=");
  if (at == std::string::npos) return "-";
  const std::size_t from = at + name.size() + 2;
  return line.substr(from, line.find(' ', from) - from);
}

// Minutes are not carried into hours: 125 gives 2:05 and 3725 gives 62:05.
std::string clockText(const std::string& seconds) {
  if (seconds == "-") return "-";
  const int s = std::stoi(seconds);
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d", s / 60, s % 60);
  return text;
}

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

}  // namespace

RaceOverlay::RaceOverlay(std::optional<GhostRace> ghost, bool keysShown)
    : ghost_(std::move(ghost)), keysShown_(keysShown) {}

void RaceOverlay::look(const Pc& pc) {
  if (watch_ == nullptr) return;
  now_ = pc.now();
  // Taking the verdict away counts as a change too, or it could stay on the screen until something
  // else moved.
  if (!verdict_.empty() && now_ - verdictAt_ >= kVerdictShown) {
    verdict_.clear();
    changed_ = true;
  }
  const bool newFrame = mine_.look(*watch_, pc);
  // The ghost moves at each frame of a hole it played.
  if (ghost_ && ghost_->look(*watch_, pc) && ghost_->hole() != nullptr) changed_ = true;
  if (!newFrame) return;
  // Cleared before this frame's key is added, so a key read at frame 0 is kept as the first of the
  // new list.
  if (mine_.frame() == 0) keys_.clear();
  intoHole_ = mine_.intoHole(pc);
  const std::string& key = watch_->gameState().key;
  if (!key.empty()) {
    keys_.push_back(ShownKey{intoHole_, key});
    if (keys_.size() > kKeysKept) keys_.pop_front();
    // Keys are gathered while hidden too, so toggleKeys() can show them at once; a redraw is asked
    // for when they are visible.
    if (keysShown_) changed_ = true;
  }
}

bool RaceOverlay::takeChange() { return std::exchange(changed_, false); }

void RaceOverlay::toggleSplits() {
  splitsShown_ = !splitsShown_;
  changed_ = true;
}

void RaceOverlay::toggleKeys() {
  keysShown_ = !keysShown_;
  changed_ = true;
}

std::string RaceOverlay::holeEnded(const CourseRecord& course, const std::string& split) {
  // A different number of courses means another course is being played: its splits must not follow
  // the lines of the one before.
  if (watch_ != nullptr && watch_->courses().size() != static_cast<std::size_t>(courses_)) {
    courses_ = static_cast<int>(watch_->courses().size());
    splits_.clear();
  }
  if (!split.empty()) splits_.push_back(split);
  changed_ = true;
  if (!ghost_) return "";
  std::string line = ghost_->holeEnded(course);
  verdict_ = ghost_->verdict();
  verdictAt_ = now_;
  return line;
}

void RaceOverlay::drawOver(Picture& picture) const {
  if (picture.height != kPictureHeight || picture.width < kPlayWidth) return;
  // The ghost's positions belong to the play screen, so the wider text picture goes without it.
  // What is drawn later covers what came before, with the verdict on top.
  if (picture.width == kPlayWidth) drawGhost(picture);
  if (keysShown_) drawKeys(picture);
  if (splitsShown_) drawSplits(picture);
  if (!verdict_.empty()) {
    Painter paint(picture);
    const int width = 8 * static_cast<int>(verdict_.size());
    const int x = (kPlayWidth - width) / 2;
    paint.fill(x - 2, 90, width + 4, 12, kBoxColour);
    paint.text(x, 92, verdict_, kGhostColour);
  }
}

void RaceOverlay::drawGhost(Picture& picture) const {
  if (!ghost_) return;
  const std::optional<HolePose> pose = ghost_->pose();
  if (!pose) return;
  Painter paint(picture);
  paint.outline(pose->ball.x, pose->ball.y, ghost_->trace().ball, kGhostColour);
  paint.outline(pose->pusher.x, pose->pusher.y, ghost_->trace().pusher, kGhostColour);
}

void RaceOverlay::drawKeys(Picture& picture) const {
  Painter paint(picture);
  // The player's keys at the right edge; the ghost's beside them.
  constexpr int kColumn = 11 * 8;
  const auto column = [&](const std::vector<ShownKey>& keys, int x, Rgb colour) {
    // The column grows upwards from its fixed bottom: one key starts at 167, six at 122.
    const int y = kKeysBottom - 9 * static_cast<int>(keys.size());
    if (keys.empty()) return;
    paint.fill(x - 2, y - 2, kColumn, 9 * static_cast<int>(keys.size()) + 3, kBoxColour);
    for (std::size_t i = 0; i < keys.size(); ++i) paint.text(x, y + 9 * static_cast<int>(i), keyText(keys[i]), colour);
  };
  column(std::vector<ShownKey>(keys_.begin(), keys_.end()), kPlayWidth - kColumn, kTextColour);
  if (const GhostHole* hole = ghost_ ? ghost_->hole() : nullptr) {
    std::vector<ShownKey> shown;
    for (const ShownKey& key : hole->keys) {
      // Shows the ghost's keys up to the player's own time into the hole; stopping at the first
      // later one relies on the keys being in order of time.
      if (key.at > intoHole_) break;
      shown.push_back(key);
    }
    if (shown.size() > kKeysKept) shown.erase(shown.begin(), shown.end() - kKeysKept);
    column(shown, kPlayWidth - 2 * kColumn - 4, kGhostColour);
  }
}

void RaceOverlay::drawSplits(Picture& picture) const {
  Painter paint(picture);
  const int rows = static_cast<int>(splits_.size()) + 2;
  paint.fill(0, 10, kPlayWidth, 9 * rows + 4, kBoxColour);
  paint.text(4, 12, "HOLE MAZE TIME  MAZE+ BEST+ PACE", kTextColour);
  int y = 21;
  for (const std::string& line : splits_) {
    const std::string pace = field(line, "pace");
    // The widths match the heading: 4, 5, 5, 7 and 6 characters, then a blank and the pace.
    std::string row = padded(field(line, "hole"), 4) + padded(field(line, "maze"), 5) +
                      padded(clockText(field(line, "time")), 5) + padded(field(line, "delta_maze"), 7) +
                      padded(field(line, "delta_course"), 6) + " " + (pace == "-" ? "" : pace);
    for (char& c : row) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    paint.text(4, y, row, pace == "gain" ? kGainColour : pace == "loss" ? kLossColour : kTextColour);
    y += 9;
  }
  const std::string sum = splits_.empty() ? "-" : field(splits_.back(), "sum_of_best");
  paint.text(4, y, "SUM OF BEST " + clockText(sum), kTextColour);
}

}  // namespace quib
