// Arbitrary bytes as QUIBROLL.DAT, QUIBSPED.DAT and TEMPQUIB.DAT at the start
// of a game that follows a NEW GAME (so that all three are read), then a
// course that enters the best scores.
//
// Input: one byte of which files exist (bit 0 QUIBROLL.DAT, bit 1
// QUIBSPED.DAT, bit 2 TEMPQUIB.DAT, bit 3 QUIBFLKR.DAT), two bytes (little
// end first) for the length of QUIBROLL.DAT, two for QUIBSPED.DAT, and the
// rest for TEMPQUIB.DAT.
//
// What must hold: the start-up either reads what it can or ends with a
// one-line message that names the file, says what is wrong and what to do;
// it changes no file but writing the default speed where none was; the
// best-scores step leaves a table that reads back as the five records it
// wrote, and keeps the old file as QUIBROLL.BAK when it could not read it whole.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "flow/startup.h"
#include "host/data_files.h"
#include "host/errors.h"
#include "host/pc.h"
#include "host/pc_settings.h"
#include "host/platform.h"
#include "scores/best_scores_file.h"
#include "scores/best_scores_step.h"
#include "state/game.h"

namespace {

using namespace quib;
namespace fs = std::filesystem;

constexpr const char* kNames[] = {"QUIBROLL.DAT", "QUIBSPED.DAT", "TEMPQUIB.DAT", "QUIBFLKR.DAT"};

[[noreturn]] void broken(const std::string& what) {
  std::fprintf(stderr, "fuzz_data_files: %s\n", what.c_str());
  std::abort();
}

std::optional<std::string> bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Initials come from the keyboard: each key wait gets the next letter.
class Typist final : public Platform {
 public:
  void sync(Pc&) override {}
  void waitForKey(Pc& pc) override {
    if (++keys_ > 100) throw RunEnded{0, ""};
    pc.keyBuffer().push(KeyPress{static_cast<std::uint8_t>('A' + keys_ % 26), 30, pc.now()});
  }
  void tone(const Tone&) override {}

 private:
  int keys_ = 0;
};

const fs::path& directory() {
  static const fs::path dir = [] {
    const fs::path root = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path d = root / ("quibroll-fuzz-files-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

std::map<std::string, std::string> filesNow() {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(directory())) {
    files[entry.path().filename().string()] = bytesOf(entry.path()).value_or("(unreadable)");
  }
  return files;
}

// A table as the game writes it: it reads back whole, five records, and
// writing those records again gives the same bytes.
void checkTable(const std::string& bytes) {
  Typist platform;
  Pc pc(platform, PcSettings{12 * 3600 * kSecond, directory()});
  DataFiles& files = pc.files();
  std::array<BestScore, 13> table{};
  files.OPENFILE(kBestScoresFile, DataFiles::Mode::Input);
  const RecordsRead read = readBestScores(files, table, kBestScoreSlots);
  files.CLOSEFILE();
  if (!read.whole || read.count != 5) broken("the rewritten table does not read back as five records: " + bytes);
  std::string again;
  for (int k = 1; k <= 5; ++k) {
    const BestScore& r = table[static_cast<std::size_t>(k)];
    again += r.initials + "," + r.time + "," + DataFiles::numberForm(r.mazes) + "\r\n";
  }
  if (again != bytes) broken("the rewritten table reads back as another table: " + bytes + " / " + again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const fs::path& dir = directory();
  for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());

  const std::uint8_t present = data[0];
  const std::string rest(reinterpret_cast<const char*>(data) + 5, size - 5);
  const std::size_t scoresLength = std::min<std::size_t>(data[1] | data[2] << 8, rest.size());
  const std::size_t speedLength = std::min<std::size_t>(data[3] | data[4] << 8, rest.size() - scoresLength);
  const std::string contents[] = {rest.substr(0, scoresLength), rest.substr(scoresLength, speedLength),
                                  rest.substr(scoresLength + speedLength), "SNOW SUPPRESSION ON\r\n"};
  for (int f = 0; f < 4; ++f) {
    if (present & (1 << f)) std::ofstream(dir / kNames[f], std::ios::binary) << contents[f];
  }
  const std::map<std::string, std::string> before = filesNow();

  Typist platform;
  Pc pc(platform, PcSettings{12 * 3600 * kSecond, dir});
  Game game(pc);
  game.state.restartMarker = 1;
  try {
    restartEntry(game);
  } catch (const FatalError& error) {
    const std::string message = error.what();
    const bool named = message.starts_with("QUIBSPED.DAT: ") || message.starts_with("TEMPQUIB.DAT: ");
    if (!named || message.find('\n') != std::string::npos || message.find("; ") == std::string::npos) {
      broken("start-up ended with a message that does not name a settings file and a remedy: " + message);
    }
    if (filesNow() != before) broken("start-up that failed changed the files");
    return 0;
  }

  // Start-up changes nothing but a missing speed file.
  std::map<std::string, std::string> expected = before;
  if (!(present & 2)) expected["QUIBSPED.DAT"] = " 2280 \r\n";
  if (filesNow() != expected) broken("start-up changed the files");
  if (game.state.scoresFileFlag != ((present & 1) ? 1 : 0)) broken("the scores-file flag is wrong");

  // A course of one second, better than any table the game could have written.
  game.state.courseTotal = "00:00:01";
  game.state.endOfCourseIndex = 7;
  try {
    bestScoresStep(game);
  } catch (const RunEnded&) {
    broken("the initials entry took more than a hundred keys");
  }
  const std::optional<std::string> table = bytesOf(dir / kBestScoresFile);
  if (!table) broken("the best-scores step left no table");
  const std::optional<std::string> copy = bytesOf(dir / kBestScoresCopy);
  if (copy && copy != before.at("QUIBROLL.DAT")) broken("QUIBROLL.BAK is not the old table");
  const bool rewritten = (present & 1) && table != before.at("QUIBROLL.DAT");
  if (rewritten || !(present & 1)) checkTable(*table);
  if ((present & 1) && !copy && rewritten) {
    // Without a copy the old file must have been read whole: a table of at
    // most five records that the rewrite kept.
    std::array<BestScore, 13> old{};
    DataFiles reader(dir);
    std::ofstream(dir / "OLD.DAT", std::ios::binary) << before.at("QUIBROLL.DAT");
    reader.OPENFILE("OLD.DAT", DataFiles::Mode::Input);
    const RecordsRead read = readBestScores(reader, old, kBestScoreSlots);
    reader.CLOSEFILE();
    if (!read.whole || read.count > 5) broken("a table that was not read whole was rewritten without a copy");
  }
  return 0;
}
